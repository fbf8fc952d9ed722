#!/bin/sh
# Writes the small seed corpus of fuzz_logfile into the directory given: a header-only log, a
# log and a pick list of a few scenes, an old version, a cut reel block and a trailing piece.
set -e
out=${1:?usage: logfile_seeds.sh DIR}
mkdir -p "$out"
header() { printf "\\$(printf %03o "$1")\\$(printf %03o "$2")\\$(printf %03o "$3")\\$(printf %03o "$4")\\000"; head -c 15 /dev/zero; }
reel() { printf 'R1\000\000CAM-A\000\000'; head -c 127 /dev/zero; }
scene() {  # in 01:02:03:04, out 01:02:13:04, duration 00:00:10:00, flags $1, description $2
    printf '\001\002\003\004\001\002\015\004\000\000\012\000'
    printf "\\$(printf %03o "$1")\\000"
    printf '%s' "$2"; head -c $((58 - ${#2})) /dev/zero
    printf 'ID\000\000TAG\000\000\000\000'
}
{ header 3 1 26 0; reel; } > "$out/empty.log"
{ header 3 1 26 3; reel; scene 28 one; scene 29 two; scene 30 three; } > "$out/three.log"
{ header 3 1 53 2; reel; scene 29 picked; scene 4 other; } > "$out/two.pik"
{ header 2 0 26 1; reel; scene 28 old; } > "$out/old.log"
{ header 3 1 26 0; printf 'R1\000'; } > "$out/cut.log"
{ header 3 1 26 9; reel; scene 28 whole; printf 'part'; } > "$out/piece.log"
