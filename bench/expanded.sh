#!/usr/bin/env bash
# bench/expanded.sh - vantor -w as written, vantor -w --expanded and the compiler, side by side.
#
# usage: bench/expanded.sh [--vantor PROGRAM] [--clang PROGRAM] [-j N] [--out FILE]
#                          FILE... [-- COMPILER-FLAGS]
#
# Runs `vantor -w --stats` on the files as written, `vantor -w --expanded --stats` and
# `clang -fsyntax-only` (one process per file, N at a time) with the same flags, each under
# /usr/bin/time -v, and writes a Markdown table: wall seconds, peak memory (MB; for clang
# the largest of its processes), and for vantor the objects and constraints of the --stats
# line. PROGRAM defaults to the vantor of build/ (vantor-mark must stand beside it); clang to
# the clang of the vantor build's LLVM or `clang`. A run that fails fails the script.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
vantor=$root/build/tools/vantor
clang=$(command -v clang-14 || command -v clang || true)
jobs=1
out=/dev/null
files=()
flags=()
while [ $# -gt 0 ]; do
  case "$1" in
    --vantor) vantor=$(realpath "$2"); shift 2;;
    --clang) clang=$2; shift 2;;
    -j) jobs=$2; shift 2;;
    --out) out=$2; shift 2;;
    --) shift; flags=("$@"); break;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0;;
    *) files+=("$1"); shift;;
  esac
done
[ ${#files[@]} -gt 0 ] || { echo "expanded.sh: no files (see --help)" >&2; exit 2; }
[ -x "$vantor" ] || { echo "expanded.sh: no vantor at $vantor" >&2; exit 1; }
[ -n "$clang" ] || { echo "expanded.sh: no clang found (--clang)" >&2; exit 1; }
log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT

# field NAME FILE: the value of a `/usr/bin/time -v` line.
field() { sed -n "s/^[[:space:]]*$1: //p" "$2" | tail -1; }
wall() { field 'Elapsed (wall clock) time (h:mm:ss or m:ss)' "$1" |
  awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.2f", s }'; }
peak() { field 'Maximum resident set size (kbytes)' "$1" | awk '{ printf "%.0f", $1 / 1024 }'; }
stat() { sed -n "s/.* $1=\([0-9]*\).*/\1/p" "$2" | tail -1; }

run_vantor() {  # NAME OPTION...
  local name=$1; shift
  /usr/bin/time -v -o "$log/$name.time" "$vantor" -w --stats --no-progress -j "$jobs" "$@" \
    "${files[@]}" -- "${flags[@]}" >"$log/$name.out" 2>"$log/$name.err" ||
    { cat "$log/$name.err" >&2; echo "expanded.sh: vantor $name failed" >&2; exit 1; }
  printf '| vantor -w (%s) | %s | %s | %s | %s |\n' "$name" "$(wall "$log/$name.time")" \
    "$(peak "$log/$name.time")" "$(stat objects "$log/$name.err")" \
    "$(stat constraints "$log/$name.err")"
}

{
  echo "| run | wall s | peak MB | objects | constraints |"
  echo "|---|---|---|---|---|"
  run_vantor literal
  run_vantor expanded --expanded
  export clang log
  printf '%s\0' "${files[@]}" | /usr/bin/time -v -o "$log/clang.time" xargs -0 -P "$jobs" -I{} \
    sh -c '/usr/bin/time -v -o "$log/clang-$(printf %s "$0" | tr / _).time" \
      "$clang" -fsyntax-only "$@" "$0"' \
    {} "${flags[@]}" 2>"$log/clang.err" ||
    { cat "$log/clang.err" >&2; echo "expanded.sh: clang failed" >&2; exit 1; }
  clangpeak=0
  for f in "${files[@]}"; do
    p=$(peak "$log/clang-$(printf %s "$f" | tr / _).time")
    [ "$p" -le "$clangpeak" ] || clangpeak=$p
  done
  printf '| clang -fsyntax-only | %s | %s | | |\n' "$(wall "$log/clang.time")" "$clangpeak"
} | tee "$out"
