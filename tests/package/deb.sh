#!/usr/bin/env bash
# The Debian package of this build: made with CPack, without an error from lintian, holding
# exactly what the install rules install, its dependencies resolvable by apt; installed into a
# throw-away root with dpkg, where the three programs give their version, and removed again,
# leaving nothing. With ZM_PACKAGE_SYSTEM_INSTALL=1 (CI) it is also installed on the machine with
# apt-get, the programs run from /usr/bin, and removed.
# Usage: deb.sh BUILD_DIR VERSION. Exit 77 (skipped) when not root or a tool is missing.
set -u
build=$1
version=$2
skip() {
    echo "skipped: $*"
    exit 77
}
[[ $(id -u) -eq 0 ]] || skip "installing a package needs root"
for t in cpack dpkg dpkg-deb dpkg-shlibdeps apt-get; do
    command -v "$t" >/dev/null || skip "$t is not installed"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/zemra_*.deb 2>/dev/null | head -n 1)
[[ -f $deb ]] || fail "no zemra_*.deb made"
echo "package: $(basename "$deb")"
[[ $(dpkg-deb -f "$deb" Package) == zemra ]] || fail "the package is not named zemra"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "version $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libc6* ]] || fail "Depends lacks what the binaries link: '$depends'"
[[ $(dpkg-deb -f "$deb" Recommends) == *libcups2* ]] || fail "libcups is not recommended"

if command -v lintian >/dev/null; then
    lintian "$deb" >"$work/lintian.log" 2>&1
    grep -v 'running with root privileges' "$work/lintian.log"
    ! grep -q '^E:' "$work/lintian.log" || fail "lintian reports errors"
else
    echo "lintian is not installed: not run"
fi

# The package holds what the install rules install, every file of them.
cmake --install "$build" --prefix "$work/stage/usr" >/dev/null || fail "cmake --install"
(cd "$work/stage" && find . -type f -o -type l | sed 's|^\./|/|' | sort) >"$work/installed"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | sort >"$work/packaged"
diff "$work/installed" "$work/packaged" || fail "the package and the install rules differ"
for p in zemra zemraconf zemra-tool; do
    grep -qx "/usr/bin/$p" "$work/packaged" || fail "/usr/bin/$p is not in the package"
    grep -qx "/usr/share/man/man1/$p.1.gz" "$work/packaged" || fail "the manual page of $p is not in the package"
    grep -qx "/usr/share/bash-completion/completions/$p" "$work/packaged" || fail "no completion for $p"
done
grep -qx /usr/share/doc/zemra/README.md "$work/packaged" || fail "the README is not in the package"

# apt takes it: its dependencies resolve on this machine.
apt-get install -s -q "$deb" >"$work/apt-s.log" 2>&1 || { cat "$work/apt-s.log"; fail "apt-get install -s"; }

versions() {
    local root=$1 p
    for p in zemra zemraconf zemra-tool; do
        local got
        got=$("$root/usr/bin/$p" --version) || fail "$root/usr/bin/$p --version"
        [[ $got == "$p $version" ]] || fail "$p --version says '$got'"
    done
}

# A throw-away root of its own (its own dpkg database).
root=$work/root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-script-chrootless -i "$deb" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log"; fail "dpkg -i into a throw-away root"; }
[[ $(dpkg --root="$root" -s zemra 2>/dev/null | sed -n 's/^Status: //p') == "install ok installed" ]] ||
    fail "not installed in the throw-away root"
versions "$root"
dpkg --root="$root" --force-depends --force-script-chrootless --purge zemra >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log"; fail "dpkg --purge in the throw-away root"; }
left=$(cd "$root" && find usr -type f 2>/dev/null)
[[ -z $left ]] || fail "left after the removal: $left"

if [[ ${ZM_PACKAGE_SYSTEM_INSTALL:-} == 1 ]]; then
    if dpkg -s zemra >/dev/null 2>&1; then
        echo "zemra is installed on this machine already: not installed over it"
    else
        export DEBIAN_FRONTEND=noninteractive
        cp "$deb" "$work/zemra_test.deb"
        (cd "$work" && apt-get install -y -q -o DPkg::Lock::Timeout=120 ./zemra_test.deb) >"$work/apt.log" 2>&1 ||
            { cat "$work/apt.log"; fail "apt-get install ./zemra_*.deb"; }
        versions ""
        apt-get purge -y -q -o DPkg::Lock::Timeout=120 zemra >"$work/apt.log" 2>&1 ||
            { cat "$work/apt.log"; fail "apt-get purge zemra"; }
        [[ ! -e /usr/bin/zemra ]] || fail "/usr/bin/zemra left after the removal"
        echo "installed on this machine with apt-get, run and removed"
    fi
fi
echo "deb: built, checked, installed, run and removed"
