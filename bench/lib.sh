# bench/lib.sh - shell helpers shared by the benchmark scripts (sourced, not run).
#
# Finds the project, builds the benchmark targets and vantor in a build folder, caches
# generated documents under build-bench/data/, runs commands through vantor_bench_measure
# and computes medians. Every script sets BENCH_BUILD (the build folder) before calling
# bench_build.

BENCH_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH_HOME=${BENCH_HOME:-$BENCH_ROOT/build-bench}
BENCH_JOBS=${BENCH_JOBS:-4}
BENCH_BUILD=${BENCH_BUILD:-$BENCH_HOME/release}
VANTOR=""

bench_say() { printf '%s\n' "$*" >&2; }
bench_die() { printf 'bench: %s\n' "$*" >&2; exit 1; }

# bench_build [--need-vantor]: configures $BENCH_BUILD (Release, tests off) when it has no
# cache yet, builds the three benchmark programs and tries to build vantor. Sets VANTOR to
# the program's path, or to "" when it cannot be built (then --need-vantor fails).
bench_build() {
  local need_vantor=0
  [ "${1:-}" = "--need-vantor" ] && need_vantor=1
  if [ ! -f "$BENCH_BUILD/CMakeCache.txt" ]; then
    bench_say "== configuring $BENCH_BUILD (Release)"
    cmake -S "$BENCH_ROOT" -B "$BENCH_BUILD" -DCMAKE_BUILD_TYPE=Release \
      -DVANTOR_BUILD_TESTS=OFF -DVANTOR_BUILD_BENCH=ON >"$BENCH_HOME/configure.log" 2>&1 ||
      { cat "$BENCH_HOME/configure.log" >&2; bench_die "configuring $BENCH_BUILD failed"; }
  fi
  bench_say "== building the benchmark programs in $BENCH_BUILD"
  cmake --build "$BENCH_BUILD" -j"$BENCH_JOBS" --target vantor_bench_generate \
    vantor_bench_floor vantor_bench_measure vantor_bench_layers >"$BENCH_HOME/build.log" 2>&1 ||
    { tail -40 "$BENCH_HOME/build.log" >&2; bench_die "building the benchmark programs failed"; }
  GENERATE=$BENCH_BUILD/bench/vantor_bench_generate
  FLOOR=$BENCH_BUILD/bench/vantor_bench_floor
  MEASURE=$BENCH_BUILD/bench/vantor_bench_measure
  LAYERS=$BENCH_BUILD/bench/vantor_bench_layers

  VANTOR=""
  if cmake --build "$BENCH_BUILD" -j"$BENCH_JOBS" --target vantor \
       >"$BENCH_HOME/build-vantor.log" 2>&1 && [ -x "$BENCH_BUILD/tools/vantor" ]; then
    VANTOR=$BENCH_BUILD/tools/vantor
  elif [ "$need_vantor" = 1 ]; then
    tail -40 "$BENCH_HOME/build-vantor.log" >&2
    bench_die "the vantor program could not be built in $BENCH_BUILD (target 'vantor'; log: $BENCH_HOME/build-vantor.log)"
  else
    bench_say "note: the vantor program could not be built (target 'vantor'); its columns are skipped"
  fi
}

# bench_generate NAME ARGS...: prints the path of the document made by
# `vantor_bench_generate ARGS...`, generating it only when it is not cached yet. The cache
# folder is keyed by a hash of the generator binary, so a changed generator never serves
# stale documents.
bench_generate() {
  local name=$1
  shift
  local key
  key=$(sha256sum "$GENERATE" | cut -c1-12)
  local dir=$BENCH_HOME/data/$key
  local file=$dir/$name.xml
  mkdir -p "$dir"
  if [ ! -s "$file" ]; then
    bench_say "   generating $name ($*)"
    "$GENERATE" "$@" -o "$file.part" || bench_die "generating $name failed"
    mv "$file.part" "$file"
  fi
  printf '%s\n' "$file"
}

# bench_measure REPORT STDOUT STDERR TIMEOUT COMMAND...: runs COMMAND through the meter.
# Leaves wall seconds, CPU seconds, peak RSS and status in M_WALL, M_CPU, M_RSS and
# M_STATUS; returns the command's exit status.
bench_measure() {
  local report=$1 out=$2 err=$3 timeout=$4
  shift 4
  local rc=0
  "$MEASURE" --report "$report" --stdout "$out" --stderr "$err" --timeout "$timeout" -- "$@" || rc=$?
  M_WALL=$(sed -n 's/.*wall_s=\([0-9.]*\).*/\1/p' "$report")
  M_CPU=$(sed -n 's/.*cpu_s=\([0-9.]*\).*/\1/p' "$report")
  M_RSS=$(sed -n 's/.*maxrss_kb=\([0-9]*\).*/\1/p' "$report")
  M_STATUS=$(sed -n 's/.*status=\([^ ]*\).*/\1/p' "$report")
  return $rc
}

# bench_pass_ms FILE first|second: the milliseconds of vantor's timing line for that pass.
bench_pass_ms() {
  sed -n "s/^\([0-9.e+-]*\)ms passed from the $2 policy's execution\.\$/\1/p" "$1" | head -1
}

# bench_median VALUES...: the median (mean of the middle two for an even count); "-" for
# no values.
bench_median() {
  if [ $# -eq 0 ]; then echo "-"; return; fi
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) printf "%.6g\n", v[(NR + 1) / 2]; else printf "%.6g\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# bench_ratio A B [FORMAT]: A / B, or "-" when either is "-" or B is zero.
bench_ratio() {
  if [ "$1" = "-" ] || [ "$2" = "-" ] || [ -z "$1" ] || [ -z "$2" ]; then echo "-"; return; fi
  awk -v a="$1" -v b="$2" -v f="${3:-%.2f}" 'BEGIN { if (b == 0) print "-"; else printf f "\n", a / b }'
}

# bench_fixed VALUE [DECIMALS]: VALUE rounded to DECIMALS places (default 3); "-" stays.
bench_fixed() {
  if [ "$1" = "-" ] || [ -z "$1" ]; then echo "-"; return; fi
  awk -v v="$1" -v d="${2:-3}" 'BEGIN { printf "%.*f\n", d, v }'
}
