#!/usr/bin/env bash
# bench/check-outputs.sh - proves that vantor's output on a fixed corpus is unchanged.
#
# usage: bench/check-outputs.sh [--record | --run-only] [--build DIR]
#
# Generates a fixed corpus (three archives and small instances of every adversarial
# document, cached under build-bench/data/), runs `vantor -a`, `vantor -a -g` and `vantor`
# (no algorithm) on each, and compares the SHA-256 of every standard output with
# bench/expected-outputs.sha256. Without that file, or with --record, it records the
# checksums instead. --run-only runs everything and checks only that every run succeeds
# (the smoke run uses it, so a deliberate change of the output never breaks CI).
# Exit status: 0 when all outputs match (or were recorded), 1 otherwise.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

mode=compare
while [ $# -gt 0 ]; do
  case "$1" in
    --record) mode=record; shift;;
    --run-only) mode=run; shift;;
    --build) BENCH_BUILD=$(realpath -m "$2"); shift 2;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0;;
    *) bench_die "unknown argument $1 (see --help)";;
  esac
done
expected=$BENCH_ROOT/bench/expected-outputs.sha256
[ "$mode" = compare ] && [ ! -f "$expected" ] && mode=record
mkdir -p "$BENCH_HOME"
bench_build --need-vantor

# The corpus. Changing an entry changes the recorded checksums: record them again.
corpus=(
  "archive-mixed|--size-mb 2 --seed 11"
  "archive-c|--size-mb 1 --seed 12 --languages c --no-positions"
  "archive-cpp|--size-mb 1 --seed 13 --languages cpp --functions 64 --classes 16 --globals 8"
  "chain|--mode chain --count 300"
  "chain-rev|--mode chain-rev --count 300"
  "ring|--mode ring --count 200"
  "cycles|--mode cycles --count 12 --extent 3"
  "samename|--mode samename --count 400 --extent 20"
  "wideargs|--mode wideargs --count 100 --extent 5"
)

work=$BENCH_HOME/check-outputs
mkdir -p "$work"
actual=$work/actual.sha256
: >"$actual"
for entry in "${corpus[@]}"; do
  name=${entry%%|*}
  args=${entry#*|}
  # shellcheck disable=SC2086
  file=$(bench_generate "corpus-$name" $args)
  for variant in "-a" "-a -g" ""; do
    label="$name vantor${variant:+ $variant}"
    # shellcheck disable=SC2086
    if ! "$VANTOR" $variant "$file" >"$work/out" 2>"$work/err"; then
      bench_say "FAILED: vantor $variant $file"
      head -c 2000 "$work/err" >&2 || true
      exit 1
    fi
    printf '%s  %s\n' "$(sha256sum <"$work/out" | cut -d' ' -f1)" "$label" >>"$actual"
  done
done

case "$mode" in
  run)
    bench_say "all $(wc -l <"$actual") runs succeeded (outputs not compared)"
    ;;
  record)
    cp "$actual" "$expected"
    bench_say "recorded $(wc -l <"$actual") checksums in $expected"
    ;;
  compare)
    if diff -u "$expected" "$actual" >"$work/diff"; then
      bench_say "all $(wc -l <"$actual") outputs are byte-identical to the recorded ones"
    else
      bench_say "OUTPUTS DIFFER from $expected:"
      grep '^[-+][^-+]' "$work/diff" >&2 || true
      exit 1
    fi
    ;;
esac
