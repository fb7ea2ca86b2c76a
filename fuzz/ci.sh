#!/usr/bin/env bash
# fuzz/ci.sh - build the libFuzzer tree and fuzz every target for a bounded time.
#
# Called by .ci/run. Builds the libraries with coverage instrumentation, AddressSanitizer and
# UndefinedBehaviorSanitizer, links each target in fuzz/ with libFuzzer, and runs all targets
# side by side for VANTOR_FUZZ_SECONDS seconds (default 60) each, starting from the seed
# corpus in fuzz/corpus/<target> and growing fuzz/corpus-work/<target> (not kept in git).
# Fails on any crash, leak, timeout, memory blow-up or sanitizer report; the offending input
# is left under <build>/artifacts/ (copy it to fuzz/regressions/<target>/ once fixed).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${VANTOR_FUZZ_SECONDS:-60}
build=${VANTOR_FUZZ_BUILD:-build-libfuzzer}
jobs=${VANTOR_FUZZ_BUILD_JOBS:-$(nproc)}

# clang and its fuzzer runtime; .ci/run installs only the g++ tool chain.
if ! command -v clang++ >/dev/null 2>&1 || ! dpkg -s libclang-rt-14-dev >/dev/null 2>&1; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends clang libclang-rt-14-dev
fi

# The C and C++ front end is left out: no fuzz target reaches it, and clang's own
# libraries need no instrumenting here.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$build" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTOR_BUILD_FUZZ=ON -DVANTOR_BUILD_TESTS=OFF -DVANTOR_BUILD_BENCH=OFF -DVANTOR_BUILD_FRONTEND=OFF \
  "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags"

targets=()
for source in fuzz/fuzz_*.cpp; do targets+=("$(basename "$source" .cpp)"); done
cmake --build "$build" -j"$jobs" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

mkdir -p "$build/artifacts" "$build/logs"
pids=()
for target in "${targets[@]}"; do
  work="fuzz/corpus-work/$target"
  mkdir -p "$work"
  "$build/fuzz/$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
    -max_len=16384 -dict=fuzz/tessel.dict -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" \
    "$work" "fuzz/corpus/$target" >"$build/logs/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  log="$build/logs/$target.log"
  echo "== $target (exit $status)"
  grep -E '^#[0-9]+[[:space:]]+DONE|^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$log" || true
  if [ "$status" -ne 0 ] || grep -qE 'ERROR: (Address|Leak|UndefinedBehavior)Sanitizer|runtime error:|ERROR: libFuzzer' "$log"; then
    echo "!! $target found a fault; log tail and artifacts follow"
    tail -n 60 "$log"
    ls -l "$build/artifacts" | grep -F "$target-" || true
    failed=1
  fi
done
exit "$failed"
