#!/usr/bin/env bash
# bench/run.sh - the benchmark table: vantor against one bare SAX2 pass, per archive size.
#
# usage: bench/run.sh [--reps N] [--seed S] [--build DIR] [--timeout SEC] [--out FILE]
#                     [SIZE_MB ...]          (default sizes: 10 100)
#
# Builds the benchmark programs and vantor in a Release folder (build-bench/release unless
# --build names another), generates one archive per size (cached under build-bench/data/),
# then runs, per repetition and in this order: the floor (one bare libxml2 SAX2 pass with
# the reader's options and handler set), `vantor -a -t`, `vantor -a -g -t` and `vantor -t`
# (the no-algorithm path). It prints medians as Markdown tables on standard output and
# writes them to build-bench/results.md (or --out FILE). Timing never fails the script;
# a program that crashes or exits non-zero does.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

reps=5
seed=1
timeout=3600
out=""
sizes=()
while [ $# -gt 0 ]; do
  case "$1" in
    --reps) reps=$2; shift 2;;
    --seed) seed=$2; shift 2;;
    --build) BENCH_BUILD=$(realpath -m "$2"); shift 2;;
    --timeout) timeout=$2; shift 2;;
    --out) out=$2; shift 2;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0;;
    -*) bench_die "unknown option $1 (see --help)";;
    *) sizes+=("$1"); shift;;
  esac
done
[ ${#sizes[@]} -gt 0 ] || sizes=(10 100)
[ -n "$out" ] || out=$BENCH_HOME/results.md
mkdir -p "$BENCH_HOME"
bench_build

work=$BENCH_HOME/run
mkdir -p "$work"

# run_variant NAME COMMAND...: one measured run; appends wall, RSS and pass times to the
# arrays of NAME. A failing program stops the script with its output shown.
run_variant() {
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
  if [ "$name" != floor ]; then
    local p1 p2
    p1=$(bench_pass_ms "$work/$name.err" first)
    p2=$(bench_pass_ms "$work/$name.err" second)
    [ -n "$p1" ] && eval "${name}_p1+=(\"$p1\")"
    [ -n "$p2" ] && eval "${name}_p2+=(\"$p2\")"
  fi
  return 0
}

main_rows=()
per_mb=()
detail_rows=()
for size in "${sizes[@]}"; do
  [[ "$size" =~ ^[0-9]+$ ]] || bench_die "size '$size' is not a whole number of MB"
  file=$(bench_generate "archive-${size}mb-seed$seed" --size-mb "$size" --seed "$seed")
  bytes=$(stat -c %s "$file")
  mb=$(bench_ratio "$bytes" 1000000 %.1f)
  bench_say "== $mb MB ($file), $reps repetitions"

  for v in floor a ag none; do
    eval "${v}_wall=(); ${v}_cpu=(); ${v}_rss=(); ${v}_p1=(); ${v}_p2=()"
  done
  # One unmeasured pass brings the file into the page cache for every contender alike.
  "$FLOOR" "$file" || bench_die "the floor program failed on $file"
  for ((r = 1; r <= reps; r++)); do
    run_variant floor "$FLOOR" "$file"
    if [ -n "$VANTOR" ]; then
      run_variant a "$VANTOR" -a -t "$file"
      run_variant ag "$VANTOR" -a -g -t "$file"
      run_variant none "$VANTOR" -t "$file"
    fi
    bench_say "   repetition $r/$reps done"
  done

  floor_s=$(bench_median "${floor_wall[@]}")
  floor_rss=$(bench_ratio "$(bench_median "${floor_rss[@]}")" 1024 %.1f)
  if [ -n "$VANTOR" ]; then
    a_s=$(bench_median "${a_wall[@]}")
    per_mb+=("$(bench_ratio "$a_s" "$mb" %.6f)")
    main_rows+=("| $mb | $(bench_fixed "$floor_s") | $(bench_fixed "$a_s") | $(bench_ratio "$a_s" "$floor_s") | $(bench_ratio "$mb" "$a_s" %.1f) | $(bench_ratio "$(bench_median "${a_rss[@]}")" 1024 %.1f) | $(bench_fixed "$(bench_median "${a_p1[@]}")" 1) | $(bench_fixed "$(bench_median "${a_p2[@]}")" 1) |")
    for v in a ag none; do
      case $v in a) label="vantor -a";; ag) label="vantor -a -g";; none) label="vantor (no algorithm)";; esac
      eval "w=(\"\${${v}_wall[@]}\"); c=(\"\${${v}_cpu[@]}\"); m=(\"\${${v}_rss[@]}\"); p1=(\"\${${v}_p1[@]}\"); p2=(\"\${${v}_p2[@]}\")"
      s=$(bench_median "${w[@]}")
      detail_rows+=("| $mb | $label | $(bench_fixed "$s") | $(bench_fixed "$(bench_median "${c[@]}")") | $(bench_ratio "$s" "$floor_s") | $(bench_ratio "$mb" "$s" %.1f) | $(bench_ratio "$(bench_median "${m[@]}")" 1024 %.1f) | $(bench_fixed "$(bench_median "${p1[@]}")" 1) | $(bench_fixed "$(bench_median "${p2[@]}")" 1) |")
    done
  else
    main_rows+=("| $mb | $(bench_fixed "$floor_s") | - | - | - | - | - | - |")
  fi
  detail_rows+=("| $mb | floor (1 SAX2 pass) | $(bench_fixed "$floor_s") | $(bench_fixed "$(bench_median "${floor_cpu[@]}")") | 1.00 | $(bench_ratio "$mb" "$floor_s" %.1f) | $floor_rss | - | - |")
done

{
  echo "Medians of $reps runs; wall-clock seconds of the whole process; MB = 10^6 bytes;"
  echo "pass 1 / pass 2: vantor's own -t lines (pass 2 includes writing the result)."
  echo
  echo "| size MB | floor s | vantor -a s | ratio -a/floor | -a MB/s | -a peak RSS MB | pass 1 ms | pass 2 ms |"
  echo "|---:|---:|---:|---:|---:|---:|---:|---:|"
  printf '%s\n' "${main_rows[@]}"
  echo
  echo "| size MB | program | wall s | CPU s | ratio to floor | MB/s | peak RSS MB | pass 1 ms | pass 2 ms |"
  echo "|---:|---|---:|---:|---:|---:|---:|---:|---:|"
  printf '%s\n' "${detail_rows[@]}"
  [ -n "$VANTOR" ] || { echo; echo "(vantor was not available: only the floor was measured)"; }
  if [ ${#per_mb[@]} -gt 1 ]; then
    echo
    printf '%s\n' "${per_mb[@]}" | awk '{ v[NR] = $1; s += $1 } END {
      m = s / NR; lo = hi = v[1]
      for (i = 2; i <= NR; i++) { if (v[i] < lo) lo = v[i]; if (v[i] > hi) hi = v[i] }
      printf "vantor -a seconds per MB: %.4f to %.4f, %+.1f%% / %+.1f%% around their mean %.4f\n",
             lo, hi, (lo - m) / m * 100, (hi - m) / m * 100, m }'
  fi
} | tee "$out"
