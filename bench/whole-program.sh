#!/usr/bin/env bash
# bench/whole-program.sh - the whole-program analysis (vantor -w) beside vantor -a.
#
# usage: bench/whole-program.sh [--seed S] [--build DIR] [--vantor PROGRAM] [--timeout SEC]
#                               [--no-context] [--out FILE] [SIZE_MB...]  (default sizes: 10 100)
#
# Generates one archive per size with --pointer-code (cached under build-bench/data/),
# runs `vantor -w --stats FILE` and `vantor -a FILE` on it through vantor_bench_measure and
# writes a Markdown table (also to build-bench/whole-program.md, or --out): size, units,
# objects, constraints, indirect calls, collect and solve seconds (from the --stats line),
# microseconds per constraint (solve time), peak memory of -w, wall time of -w and of -a
# and their ratio. A 1000 MB archive needs 1 GB in build-bench/data/; mind `df -h`.
# --vantor runs another program in place of the built vantor (a stub, for testing this
# script). --no-context runs -w without its per-call-site copies, for comparing the two.
# A run that fails or prints no --stats line fails the script.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

seed=1
timeout=3600
out=$BENCH_HOME/whole-program.md
program=""
context=()
sizes=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seed) seed=$2; shift 2;;
    --build) BENCH_BUILD=$(realpath -m "$2"); shift 2;;
    --vantor) program=$(realpath "$2"); shift 2;;
    --timeout) timeout=$2; shift 2;;
    --out) out=$(realpath -m "$2"); shift 2;;
    --no-context) context=(--no-context); shift;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0;;
    -*) bench_die "unknown argument $1 (see --help)";;
    *) [[ $1 =~ ^[0-9]+$ ]] || bench_die "a size is a whole number of MB, not '$1'"
       sizes+=("$1"); shift;;
  esac
done
[ ${#sizes[@]} -gt 0 ] || sizes=(10 100)
mkdir -p "$BENCH_HOME"
if [ -n "$program" ]; then
  bench_build
  VANTOR=$program
else
  bench_build --need-vantor
fi
work=$BENCH_HOME/whole-program
mkdir -p "$work"

# stats_field FILE NAME: the value of NAME=... on the --stats line of FILE.
stats_field() {
  sed -n "s/^whole-program:.* $2=\([^ ]*\).*/\1/p" "$1" | tail -1
}

rows=()
for size in "${sizes[@]}"; do
  file=$(bench_generate "pointers-$size-s$seed" --size-mb "$size" --seed "$seed" --pointer-code)
  bench_say "== $size MB: vantor -w --stats, vantor -a"
  cat "$file" >/dev/null  # into the page cache before either run

  bench_measure "$work/w.report" "$work/w.out" "$work/w.err" "$timeout" \
    "$VANTOR" -w --stats "${context[@]}" "$file" ||
    { tail -5 "$work/w.err" >&2; bench_die "vantor -w failed on $file ($M_STATUS)"; }
  w_wall=$M_WALL
  w_rss=$M_RSS
  grep -q '^whole-program: ' "$work/w.err" ||
    bench_die "vantor -w --stats printed no 'whole-program:' line on standard error"
  units=$(stats_field "$work/w.err" units)
  objects=$(stats_field "$work/w.err" objects)
  constraints=$(stats_field "$work/w.err" constraints)
  calls=$(stats_field "$work/w.err" indirect-calls)
  collect=$(stats_field "$work/w.err" collect-seconds)
  solve=$(stats_field "$work/w.err" solve-seconds)

  bench_measure "$work/a.report" "$work/a.out" "$work/a.err" "$timeout" "$VANTOR" -a "$file" ||
    { tail -5 "$work/a.err" >&2; bench_die "vantor -a failed on $file ($M_STATUS)"; }
  a_wall=$M_WALL

  bytes=$(stat -c %s "$file")
  us_per=$(awk -v s="$solve" -v c="$constraints" \
    'BEGIN { if (c + 0 == 0) print "-"; else printf "%.3f\n", s * 1e6 / c }')
  rows+=("| $(bench_fixed "$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')" 1) | $units | $objects \
| $constraints | $calls | $(bench_fixed "$collect") | $(bench_fixed "$solve") | $us_per \
| $(bench_fixed "$(awk -v k="$w_rss" 'BEGIN { print k / 1024 }')" 1) | $(bench_fixed "$w_wall") \
| $(bench_fixed "$a_wall") | $(bench_ratio "$w_wall" "$a_wall") |")
done

{
  echo "One run each; wall-clock seconds of the whole process; MB = 10^6 bytes; collect and"
  echo "solve seconds and the counts from vantor -w --stats; µs/constraint = solve seconds per"
  echo "constraint; peak RSS of vantor -w."
  echo
  echo "| size MB | units | objects | constraints | indirect calls | collect s | solve s \
| µs/constraint | -w peak RSS MB | -w wall s | -a wall s | ratio -w/-a |"
  echo "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
  printf '%s\n' "${rows[@]}"
} | tee "$out"
