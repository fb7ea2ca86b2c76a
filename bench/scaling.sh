#!/usr/bin/env bash
# bench/scaling.sh - vantor -a with 1, 2, 4, ... reader threads against one bare SAX2 pass.
#
# usage: bench/scaling.sh [--reps N] [--threads "1 2 4 8 16"] [--seed S] [--build DIR]
#                         [--timeout SEC] [--out FILE] [SIZE_MB ...]   (default size: 100)
#
# Builds like bench/run.sh, generates one archive per size (cached under build-bench/data/)
# and runs, per repetition and in this order: the floor, then `vantor -a -j N` for every N.
# Prints medians as a Markdown table (also written to build-bench/scaling.md or --out
# FILE): wall and CPU seconds, the ratio to the floor, peak resident memory, and whether
# the report equals the one of -j 1 byte for byte (a difference fails the script). Thread
# counts above the machine's cores are still run; the table says how many cores there are.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

reps=3
threads="1 2 4 8 16"
seed=1
timeout=3600
out=""
sizes=()
while [ $# -gt 0 ]; do
  case "$1" in
    --reps) reps=$2; shift 2;;
    --threads) threads=$2; shift 2;;
    --seed) seed=$2; shift 2;;
    --build) BENCH_BUILD=$(realpath -m "$2"); shift 2;;
    --timeout) timeout=$2; shift 2;;
    --out) out=$2; shift 2;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0;;
    -*) bench_die "unknown option $1 (see --help)";;
    *) sizes+=("$1"); shift;;
  esac
done
[ ${#sizes[@]} -gt 0 ] || sizes=(100)
for n in $threads; do
  [[ "$n" =~ ^[1-9][0-9]*$ ]] || bench_die "thread count '$n' is not a positive whole number"
done
[ -n "$out" ] || out=$BENCH_HOME/scaling.md
mkdir -p "$BENCH_HOME"
bench_build --need-vantor

work=$BENCH_HOME/scaling
mkdir -p "$work"

# measure NAME COMMAND...: one measured run; appends wall, CPU and RSS to NAME's arrays.
measure() {
  local name=$1
  shift
  local rc=0
  bench_measure "$work/$name.report" "$work/$name.out" "$work/$name.err" "$timeout" "$@" || rc=$?
  if [ "$rc" != 0 ]; then
    bench_say "FAILED: $* ($M_STATUS)"
    head -c 2000 "$work/$name.err" >&2 || true
    exit 1
  fi
  eval "${name}_wall+=(\"$M_WALL\"); ${name}_cpu+=(\"$M_CPU\"); ${name}_rss+=(\"$M_RSS\")"
}

rows=()
for size in "${sizes[@]}"; do
  [[ "$size" =~ ^[0-9]+$ ]] || bench_die "size '$size' is not a whole number of MB"
  file=$(bench_generate "archive-${size}mb-seed$seed" --size-mb "$size" --seed "$seed")
  mb=$(bench_ratio "$(stat -c %s "$file")" 1000000 %.1f)
  bench_say "== $mb MB ($file), $reps repetitions, threads: $threads"

  floor_wall=(); floor_cpu=(); floor_rss=()
  for n in $threads; do eval "j${n}_wall=(); j${n}_cpu=(); j${n}_rss=(); j${n}_same=yes"; done
  "$FLOOR" "$file" || bench_die "the floor program failed on $file"
  reference=""
  for ((r = 1; r <= reps; r++)); do
    measure floor "$FLOOR" "$file"
    for n in $threads; do
      measure "j$n" "$VANTOR" -a -j "$n" "$file"
      sum=$(sha256sum <"$work/j$n.out" | cut -d' ' -f1)
      [ -n "$reference" ] || reference=$sum
      [ "$sum" = "$reference" ] || eval "j${n}_same=no"
    done
    bench_say "   repetition $r/$reps done"
  done

  floor_s=$(bench_median "${floor_wall[@]}")
  rows+=("| $mb | floor (1 SAX2 pass) | $(bench_fixed "$floor_s") | $(bench_fixed "$(bench_median "${floor_cpu[@]}")") | 1.00 | $(bench_ratio "$(bench_median "${floor_rss[@]}")" 1024 %.1f) | - |")
  for n in $threads; do
    eval "w=(\"\${j${n}_wall[@]}\"); c=(\"\${j${n}_cpu[@]}\"); m=(\"\${j${n}_rss[@]}\"); same=\$j${n}_same"
    s=$(bench_median "${w[@]}")
    rows+=("| $mb | vantor -a -j $n | $(bench_fixed "$s") | $(bench_fixed "$(bench_median "${c[@]}")") | $(bench_ratio "$s" "$floor_s") | $(bench_ratio "$(bench_median "${m[@]}")" 1024 %.1f) | $same |")
    [ "$same" = yes ] || bench_die "vantor -a -j $n wrote another report than the first thread count did"
  done
done

{
  if [ "$reps" = 1 ]; then runs="One run"; else runs="Medians of $reps runs"; fi
  echo "$runs on a machine with $(nproc) cores; wall-clock seconds of the whole"
  echo "process; CPU = user + system; MB = 10^6 bytes; same: the report equals the first"
  echo "thread count's byte for byte."
  echo
  echo "| size MB | program | wall s | CPU s | ratio to floor | peak RSS MB | same |"
  echo "|---:|---|---:|---:|---:|---:|---|"
  printf '%s\n' "${rows[@]}"
} | tee "$out"
