#!/usr/bin/env bash
# bench/smoke.sh - runs the whole benchmark suite once at a tiny size.
#
# usage: bench/smoke.sh [--build DIR]
#
# For continuous integration: builds what is missing (in DIR; by default in build/ when
# that folder is already configured, otherwise in build-bench/smoke), then runs the table
# at 1 MB with one repetition, the layer costs once at 1 MB, the adversarial cases at their
# small sizes and every run of the output check without comparing checksums. It takes seconds, never judges timing and
# fails only when a program cannot be built, crashes or exits non-zero.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

explicit=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) BENCH_BUILD=$(realpath -m "$2"); explicit=1; shift 2;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0;;
    *) bench_die "unknown argument $1 (see --help)";;
  esac
done
if [ -z "$explicit" ]; then
  if [ -f "$BENCH_ROOT/build/CMakeCache.txt" ]; then
    BENCH_BUILD=$BENCH_ROOT/build
  else
    BENCH_BUILD=$BENCH_HOME/smoke
  fi
fi
export BENCH_HOME BENCH_JOBS
mkdir -p "$BENCH_HOME"

bench_build
if [ -z "$VANTOR" ]; then
  bench_die "the smoke run needs the vantor program, which could not be built in $BENCH_BUILD (see $BENCH_HOME/build-vantor.log)"
fi

start=$(date +%s)
bench_say "== smoke: table at 1 MB"
"$BENCH_ROOT/bench/run.sh" --build "$BENCH_BUILD" --reps 1 --timeout 120 \
  --out "$BENCH_HOME/smoke-results.md" 1 >/dev/null
bench_say "== smoke: reader threads at 1 MB"
"$BENCH_ROOT/bench/scaling.sh" --build "$BENCH_BUILD" --reps 1 --threads "1 2 4" --timeout 120 \
  --out "$BENCH_HOME/smoke-scaling.md" 1 >/dev/null
bench_say "== smoke: layer costs at 1 MB"
"$LAYERS" -n 1 "$(bench_generate archive-1mb-seed1 --size-mb 1 --seed 1)" >/dev/null
bench_say "== smoke: adversarial cases (small)"
"$BENCH_ROOT/bench/adversarial.sh" --build "$BENCH_BUILD" --small --timeout 120 \
  --out "$BENCH_HOME/smoke-adversarial.md" >/dev/null
bench_say "== smoke: output check (runs only)"
"$BENCH_ROOT/bench/check-outputs.sh" --build "$BENCH_BUILD" --run-only
cat "$BENCH_HOME/smoke-results.md"
bench_say "benchmark smoke run finished in $(( $(date +%s) - start )) s: every program ran and exited 0"
