# bash completion for zemra, zemraconf and zemra-tool.
# Installed once under each program's name in bash-completion's directory, so whichever is
# completed first loads all three.

# Words of the list that begin with the current word, compared without regard to case (zemra
# reads its words in any case), into COMPREPLY.
_zemra_words() {
    local cur=$1 w
    shift
    COMPREPLY=()
    for w in "$@"; do
        [[ ${w,,} == "${cur,,}"* ]] && COMPREPLY+=("$w")
    done
}

# Directories and the files whose extensions are among the given ones (either case), into
# COMPREPLY, as file names.
_zemra_files() {
    local cur=$1 f ext lower
    shift
    COMPREPLY=()
    compopt -o filenames 2>/dev/null
    while IFS= read -r f; do
        if [[ -d $f ]]; then
            COMPREPLY+=("$f")
            continue
        fi
        [[ $# -eq 0 ]] && { COMPREPLY+=("$f"); continue; }
        lower=${f,,}
        for ext in "$@"; do
            [[ $lower == *."${ext,,}" ]] && { COMPREPLY+=("$f"); break; }
        done
    done < <(compgen -f -- "$cur")
}

_zemra_dirs() {
    COMPREPLY=()
    compopt -o filenames 2>/dev/null
    local d
    while IFS= read -r d; do COMPREPLY+=("$d"); done < <(compgen -d -- "$1")
}

_zemra() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    if [[ $cur == -* ]]; then
        _zemra_words "$cur" --help --version -h -V --
        return
    fi
    # The words, then the logs and pick lists (and directories on the way to them).
    _zemra_words "$cur" HELP MONO SNO_ON SNO_OFF LP1 LP2 LP3 LFOFF
    local words=("${COMPREPLY[@]}")
    _zemra_files "$cur" LOG PIK
    COMPREPLY=("${words[@]}" "${COMPREPLY[@]}")
}

_zemraconf() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    _zemra_words "$cur" --help --version -h -V
}

# zemra-tool's options of each command; the value an option takes follows in _zemra_tool.
_zemra_tool_options() {
    case $1 in
    show) echo "-o --help" ;;
    export) echo "--format --marked --split --raw --film-rate -o --help" ;;
    import) echo "--format --rate --raw -o --help" ;;
    search) echo "--string1 --logic --string2 --case --words --mask --id --code --project --producer" \
        "--location --client --date --find --rate --format -o --help" ;;
    report) echo "--mask --id --code --project --producer --location --client --date --find --case" \
        "--words -o --help" ;;
    esac
}

_zemra_tool() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    local commands="show export import search report help"
    # The command: the first word after the program's name.
    local cmd= i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
        -*) ;;
        *) cmd=${COMP_WORDS[i]} && break ;;
        esac
    done
    if [[ -z $cmd ]]; then
        # shellcheck disable=SC2086
        _zemra_words "$cur" $commands --help --version
        return
    fi
    case $prev in
    --format)
        case $cmd in
        export) _zemra_words "$cur" csv ale edl otio ;;
        import) _zemra_words "$cur" csv ale ;;
        search) _zemra_words "$cur" pik csv ;;
        esac
        return
        ;;
    --film-rate) _zemra_words "$cur" 24 23.976 && return ;;
    --rate) _zemra_words "$cur" 30 25 24 29.97df && return ;;
    --logic) _zemra_words "$cur" ignore and or not && return ;;
    --case) _zemra_words "$cur" match ignore && return ;;
    --words) _zemra_words "$cur" yes no && return ;;
    --find) _zemra_words "$cur" on off && return ;;
    --date)
        compopt -o nospace 2>/dev/null
        _zemra_words "$cur" ignore: match: before: after:
        return
        ;;
    --string1 | --string2 | --mask | --id | --code | --project | --producer | --location | --client)
        COMPREPLY=()
        return
        ;;
    -o)
        case $cmd in
        import) _zemra_files "$cur" LOG PIK ;;
        search) _zemra_files "$cur" PIK csv ;;
        *) _zemra_files "$cur" ;;
        esac
        return
        ;;
    esac
    if [[ $cur == -* ]]; then
        # The options this build's help names too (a newer zemra-tool may have more).
        local opts
        opts="$(_zemra_tool_options "$cmd") $("${COMP_WORDS[0]}" "$cmd" --help 2>/dev/null |
            grep -o -- '--[a-z0-9][a-z0-9-]*' | sort -u | tr '\n' ' ')"
        # shellcheck disable=SC2086
        _zemra_words "$cur" $(printf '%s\n' $opts | sort -u)
        return
    fi
    case $cmd in
    show | export) _zemra_files "$cur" LOG PIK ;;
    import) _zemra_files "$cur" csv ale ;;
    search | report) _zemra_dirs "$cur" ;;
    *) COMPREPLY=() ;;
    esac
}

complete -F _zemra zemra
complete -F _zemraconf zemraconf
complete -F _zemra_tool zemra-tool
