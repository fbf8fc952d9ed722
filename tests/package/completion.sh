#!/usr/bin/env bash
# The bash completion of zemra, zemraconf and zemra-tool: the completion functions called as
# bash calls them (COMP_WORDS, COMP_CWORD), on a directory of logs, pick lists, CSV and ALE files.
# Usage: completion.sh COMPLETION_FILE [ZEMRA_TOOL]
set -u
export LC_ALL=C
file=$1
tool=${2:-}
[[ -n $tool ]] && tool=$(realpath "$tool")
source "$file" || { echo "can not source $file"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
mkdir ARCHIVE
touch REEL01.LOG reel02.log PICKS.PIK notes.txt tape.csv tape.ale
[[ -n $tool ]] && PATH="$(dirname "$tool"):$PATH"

fails=0
# check FUNCTION WANT WORD...: completes the last word; WANT is the sorted replies, one blank apart.
check() {
    local fn=$1 want=$2
    shift 2
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    "$fn"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//')
    if [[ $got != "$want" ]]; then
        echo "FAIL: ${COMP_WORDS[*]}<TAB>: got '$got', want '$want'"
        fails=$((fails + 1))
    fi
}

check _zemra_tool "export" zemra-tool ex
check _zemra_tool "--help --version export help import report search show" zemra-tool ""
check _zemra_tool "search" zemra-tool se
check _zemra_tool "--help --version" zemra-tool --
check _zemra_tool "ale csv edl otio" zemra-tool export REEL01.LOG --format ""
check _zemra_tool "ale csv" zemra-tool import tape.csv --format ""
check _zemra_tool "csv pik" zemra-tool search ARCHIVE --format ""
check _zemra_tool "24 25 29.97df 30" zemra-tool import tape.csv --rate ""
check _zemra_tool "23.976 24" zemra-tool export REEL01.LOG --film-rate ""
check _zemra_tool "after: before: ignore: match:" zemra-tool search ARCHIVE --date ""
check _zemra_tool "and ignore not or" zemra-tool search ARCHIVE --logic ""
check _zemra_tool "--film-rate --format" zemra-tool export REEL01.LOG --f
check _zemra_tool "--string1 --string2" zemra-tool search ARCHIVE --str
check _zemra_tool "ARCHIVE PICKS.PIK REEL01.LOG reel02.log" zemra-tool show ""
check _zemra_tool "ARCHIVE tape.ale tape.csv" zemra-tool import ""
check _zemra_tool "ARCHIVE" zemra-tool search ""
check _zemra_tool "PICKS.PIK" zemra-tool import tape.csv -o P
check _zemra_tool "ARCHIVE" zemra-tool import tape.csv -o A
check _zemra "MONO" zemra mo
check _zemra "LFOFF LP1 LP2 LP3" zemra L
check _zemra "REEL01.LOG" zemra RE
check _zemra "ARCHIVE HELP LFOFF LP1 LP2 LP3 MONO PICKS.PIK REEL01.LOG SNO_OFF SNO_ON reel02.log" zemra ""
check _zemra "--help" zemra --h
check _zemraconf "--help --version" zemraconf --
# The programs complete by their names once the file is loaded.
for p in zemra zemraconf zemra-tool; do
    complete -p "$p" >/dev/null 2>&1 || { echo "FAIL: no completion for $p"; fails=$((fails + 1)); }
done
# The export options the tool's own help names are offered too.
if [[ -n $tool ]]; then
    for o in $("$tool" export --help | grep -o -- '--[a-z0-9][a-z0-9-]*' | sort -u); do
        COMP_WORDS=(zemra-tool export A.LOG "$o")
        COMP_CWORD=3
        _zemra_tool
        [[ " ${COMPREPLY[*]} " == *" $o "* ]] || { echo "FAIL: export $o is not offered"; fails=$((fails + 1)); }
    done
fi
[[ $fails -eq 0 ]] && echo "completion: every case as wanted"
exit $((fails > 0))
