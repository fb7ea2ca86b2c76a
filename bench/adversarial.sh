#!/usr/bin/env bash
# bench/adversarial.sh - times vantor -a on documents built to stress the propagation.
#
# usage: bench/adversarial.sh [--small] [--build DIR] [--timeout SEC] [--limit SEC]
#                             [--out FILE]
#
# Generates (cached under build-bench/data/) one document per case: a long assignment
# chain whose names sort along it and one whose names sort against it, one long assignment
# cycle, dense cliques, thousands of same-named variables in nested scopes, and very wide
# call argument lists. Runs the floor and `vantor -a -t` once on each and prints a Markdown
# table; cases slower than --limit (default 10 s) are flagged, and a run that exceeds
# --timeout (default 300 s) is stopped and reported. --small uses tiny sizes (smoke runs).
# Timing never fails the script; a crash or a non-zero exit does.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

small=0
timeout=300
limit=10
out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --small) small=1; shift;;
    --build) BENCH_BUILD=$(realpath -m "$2"); shift 2;;
    --timeout) timeout=$2; shift 2;;
    --limit) limit=$2; shift 2;;
    --out) out=$2; shift 2;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0;;
    *) bench_die "unknown argument $1 (see --help)";;
  esac
done
[ -n "$out" ] || out=$BENCH_HOME/adversarial.md
mkdir -p "$BENCH_HOME"
bench_build --need-vantor

# name | generator arguments
if [ "$small" = 1 ]; then
  cases=(
    "chain|--mode chain --count 2000"
    "chain-rev|--mode chain-rev --count 2000"
    "ring|--mode ring --count 2000"
    "cycles|--mode cycles --count 20 --extent 2"
    "samename|--mode samename --count 2000 --extent 50"
    "wideargs|--mode wideargs --count 200 --extent 10"
  )
else
  cases=(
    "chain|--mode chain --count 100000"
    "chain-rev|--mode chain-rev --count 100000"
    "ring|--mode ring --count 100000"
    "cycles|--mode cycles --count 300 --extent 4"
    "samename|--mode samename --count 50000 --extent 100"
    "wideargs|--mode wideargs --count 5000 --extent 200"
  )
fi

work=$BENCH_HOME/adversarial
mkdir -p "$work"
rows=()
failed=0
for entry in "${cases[@]}"; do
  name=${entry%%|*}
  args=${entry#*|}
  tag=$(echo "$args" | sed "s/--mode [a-z-]*//; s/--count /c/; s/--extent /-e/; s/ //g")
  # shellcheck disable=SC2086
  file=$(bench_generate "adv-$name-$tag" $args)
  mb=$(bench_ratio "$(stat -c %s "$file")" 1000000 %.1f)
  bench_say "== $name ($args): $mb MB"

  bench_measure "$work/floor.report" "$work/floor.out" "$work/floor.err" "$timeout" "$FLOOR" "$file" ||
    { bench_say "FAILED: floor on $file ($M_STATUS)"; cat "$work/floor.err" >&2; failed=1; continue; }
  floor_s=$M_WALL

  rc=0
  bench_measure "$work/$name.report" "$work/$name.out" "$work/$name.err" "$timeout" \
    "$VANTOR" -a -t "$file" || rc=$?
  if [ "$M_STATUS" = timeout ]; then
    rows+=("| $name | \`$args\` | $mb | $(bench_fixed "$floor_s") | > $timeout (stopped) | - | - | - | - | **yes** |")
    continue
  fi
  if [ "$rc" != 0 ]; then
    bench_say "FAILED: vantor -a on $file ($M_STATUS)"
    head -c 2000 "$work/$name.err" >&2 || true
    rows+=("| $name | \`$args\` | $mb | $(bench_fixed "$floor_s") | failed ($M_STATUS) | - | - | - | - | - |")
    failed=1
    continue
  fi
  over=$(awk -v s="$M_WALL" -v l="$limit" 'BEGIN { print (s > l) ? "**yes**" : "no" }')
  rows+=("| $name | \`$args\` | $mb | $(bench_fixed "$floor_s") | $(bench_fixed "$M_WALL") | $(bench_fixed "$(bench_pass_ms "$work/$name.err" first)" 1) | $(bench_fixed "$(bench_pass_ms "$work/$name.err" second)" 1) | $(bench_ratio "$M_RSS" 1024 %.1f) | $(wc -l <"$work/$name.out") | $over |")
done

{
  echo "One run each; wall-clock seconds; pass 2 includes the propagation and the output."
  echo
  echo "| case | generator arguments | size MB | floor s | vantor -a s | pass 1 ms | pass 2 ms | peak RSS MB | output lines | over ${limit} s |"
  echo "|---|---|---:|---:|---:|---:|---:|---:|---:|---|"
  printf '%s\n' "${rows[@]}"
} | tee "$out"
exit $failed
