#!/usr/bin/env bash
# Each program's --help lists the options its manual page lists under OPTIONS, --version names
# the version of the page's title line, and an unknown -- option is one line on standard error
# with exit status 2.
# Usage: options.sh path/to/zemra path/to/zemraconf path/to/man
set -u
status=0
fail() { echo "FAIL: $*"; status=1; }

# The option names of --help: the lines indented by two spaces, up to the first double blank.
help_options() {
    "$1" --help | sed -n 's/^  \([^ ].*\)$/\1/p' | sed 's/   *.*$//' | tr ',' '\n' | tr -d ' ' | grep -v '^$' | sort
}

# The option names of a page: the first line after each .TP of its OPTIONS section.
page_options() {
    awk '/^\.SH /{inside = ($2 == "OPTIONS"); tp = 0; next} inside && tp {print; tp = 0} /^\.TP/{tp = 1}' "$1" |
        sed -e 's/^\.[A-Z]* *//' -e 's/\\-/-/g' -e 's/"[^"]*"/ /g' | tr ' ' '\n' | grep -v '^$' | sort
}

for prog in "$1" "$2"; do
    name=$(basename "$prog")
    page="$3/$name.1"
    out=$("$prog" --help) || fail "$name --help exits with $?"
    [ -n "$out" ] || fail "$name --help writes nothing"
    h=$(help_options "$prog")
    p=$(page_options "$page")
    [ -n "$p" ] || fail "$page lists no options"
    [ "$h" = "$p" ] || fail "$name --help and $page list other options:
--help: $(echo $h)
page:   $(echo $p)"
    for short in -h; do
        [ "$("$prog" $short)" = "$out" ] || fail "$name $short differs from --help"
    done

    version=$("$prog" --version) || fail "$name --version exits with $?"
    [ "$("$prog" -V)" = "$version" ] || fail "$name -V differs from --version"
    page_version=$(sed -n 's/^\.TH .*"Zemra \([0-9.]*\)".*/\1/p' "$page")
    [ "$version" = "$name $page_version" ] || fail "$name --version says '$version', the page $page_version"

    err=$("$prog" --no-such-option 2>&1 >/dev/null)
    code=$?
    [ $code = 2 ] || fail "$name --no-such-option exits with $code"
    [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || fail "$name --no-such-option writes '$err'"
    [ -z "$("$prog" --no-such-option 2>/dev/null)" ] || fail "$name --no-such-option writes to standard output"
done
[ $status = 0 ] && echo "PASS: --help, --version and the manual pages agree"
exit $status
