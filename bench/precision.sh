#!/usr/bin/env bash
# bench/precision.sh - how large the sets of `vantor -w` are, and what it costs to get them.
#
# usage: bench/precision.sh [--vantor PROGRAM] [--label TEXT] [--timeout SEC] [--header]
#                           [--files-from LIST] [FILE...] [-- VANTOR-OPTIONS...]
#
# Runs `vantor -w --stats --callgraph FILE... VANTOR-OPTIONS` once under /usr/bin/time and
# prints one Markdown table row (with --header, the header first):
#   label | files | constraints | objects | pointers with targets | median | p90 | p99 | max
#   | indirect sites with targets | mean targets per indirect site | seconds | peak MB
# Set sizes count the targets of every reported pointer that has any. An indirect site is a
# (file, line) of the call graph's `(indirect)` edges; its targets are the distinct callees
# listed there. --files-from reads one path per line (added to the FILEs). A run that fails
# or passes the timeout (default 600 s) prints its row with the time and "failed"/"timeout".
# VANTOR-OPTIONS may end in `-- COMPILER-FLAGS` for source files. PROGRAM defaults to
# the Release build's vantor (build-bench/release/tools/vantor).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program=$BENCH_BUILD/tools/vantor
label=""
timeout=600
header=0
files=()
options=()
while [ $# -gt 0 ]; do
  case "$1" in
    --vantor) program=$(realpath "$2"); shift 2;;
    --label) label=$2; shift 2;;
    --timeout) timeout=$2; shift 2;;
    --header) header=1; shift;;
    --files-from) mapfile -t -O "${#files[@]}" files < "$2"; shift 2;;
    --) shift; options=("$@"); break;;
    -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0;;
    -*) bench_die "unknown argument $1 (see --help)";;
    *) files+=("$1"); shift;;
  esac
done
[ ${#files[@]} -gt 0 ] || bench_die "no input files (see --help)"
[ -x "$program" ] || bench_die "no vantor at $program (build it, or give --vantor)"
[ -n "$label" ] || label="${#files[@]} files"

if [ $header -eq 1 ]; then
  echo "| input | files | constraints | objects | pointers | median | p90 | p99 | max |" \
       "indirect sites | targets per site | s | peak MB |"
  echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
/usr/bin/time -f '%e %M' -o "$work/time" timeout "$timeout" \
  "$program" -w --stats --callgraph "${files[@]}" "${options[@]}" \
  >"$work/out" 2>"$work/err" || status=$?
read -r seconds peak_kb < <(tail -n 1 "$work/time")
peak_mb=$(( peak_kb / 1024 ))
if [ $status -ne 0 ]; then
  outcome=failed
  [ $status -eq 124 ] && outcome="timeout"
  echo "| $label | ${#files[@]} | | | | | | | | | | $outcome after $seconds | $peak_mb |"
  exit 0
fi

stats=$(grep -E '^whole-program:' "$work/err" | tail -n 1 || true)
field() { sed -n "s/.* $1=\\([0-9]*\\).*/\\1/p" <<<" $stats"; }

# Pointer lines come before the call graph; each is "NAME -> A, B, C" or "-> (nothing)".
sizes=$(awk -F' -> ' '/^call graph:$/ { exit } NF == 2 && $2 != "(nothing)" {
          print split($2, targets, ", ") }' "$work/out" | sort -n)
read -r pointers median p90 p99 largest < <(awk '{ a[NR] = $1 } END {
  if (NR == 0) { print 0, "-", "-", "-", "-"; exit }
  print NR, a[int((NR + 1) / 2)], a[int(NR * 0.9 + 0.999999)], a[int(NR * 0.99 + 0.999999)], a[NR]
}' <<<"$sizes")
read -r sites mean < <(awk '/^call graph:$/ { graph = 1; next }
  graph && / \(indirect\)$/ {
    site = $0; sub(/ \(indirect\)$/, "", site); sub(/.* at /, "", site)
    callee = $3
    if (!((site, callee) in seen)) { seen[site, callee] = 1; count[site]++ }
  }
  END { n = 0; total = 0; for (s in count) { n++; total += count[s] }
        if (n == 0) print 0, "-"; else printf "%d %.1f\n", n, total / n }' "$work/out")

echo "| $label | ${#files[@]} | $(field constraints) | $(field objects) | $pointers | $median |" \
     "$p90 | $p99 | $largest | $sites | $mean | $seconds | $peak_mb |"
