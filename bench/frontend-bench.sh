#!/usr/bin/env bash
# bench/frontend-bench.sh - vantor-mark against `clang -fsyntax-only` on kernel sources.
#
# Needs the corpus that bench/kernel-corpus.sh unpacks and configures (it also writes the
# kernel's flags to CORPUS/kernel-flags.txt). Both programs get the same flags and the
# same files; clang's parse is the floor the front end cannot go below.
#
# Usage: bench/frontend-bench.sh [--corpus DIR] [--build DIR] [--reps N] [-P N] [--jobs-only]
#   --corpus DIR  the corpus folder (default /work/corpus)
#   --build DIR   a Release build of this repository (default build-bench/release)
#   --reps N      repetitions of each single-file run; the median is shown (default 3)
#   -P N          processes for the many-file runs (default: the number of cores)
#   --jobs-only   run only the vantor-mark -j table
# Single files: kernel/sched/core.c, mm/memory.c, fs/ext4/inode.c. Many files: every .c
# file of fs/ext4/ and mm/, one process per file, first one after another (the totals),
# then N at a time. Then `vantor-mark -j N` in one process on the first 45 .c files of
# kernel/ (each with its kbuild flags, through a compile_commands.json written for them),
# for N = 1, 4, 8 and the number of cores: wall and CPU seconds, the load average before
# each run (other work on the machine shows there), the ratio to (the -j 1 time / N), and
# whether the document is byte-identical to the -j 1 one. Prints Markdown tables and
# writes them to CORPUS/frontend-bench.md (the -j table alone to CORPUS/frontend-jobs.md).
# Timings are wall seconds and peak resident memory from vantor_bench_measure.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
corpus=/work/corpus
build=""
reps=3
procs="$(nproc)"
jobs_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --corpus) corpus="$2"; shift 2 ;;
    --build) build="$(realpath "$2")"; shift 2 ;;
    --reps) reps="$2"; shift 2 ;;
    -P) procs="$2"; shift 2 ;;
    --jobs-only) jobs_only=1; shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
if [ -z "$build" ]; then
  build="$repo/build-bench/release"
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTOR_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j"$procs" --target vantor-mark vantor_bench_measure >/dev/null
fi
mark="$build/tools/vantor-mark"
measure="$build/bench/vantor_bench_measure"
tree="$corpus/linux-source-6.1"
[ -f "$corpus/kernel-flags.txt" ] || { echo "run bench/kernel-corpus.sh first" >&2; exit 2; }
mapfile -t flags <"$corpus/kernel-flags.txt"
clang_bin="$(command -v clang-14 || command -v clang)"
cd "$tree"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# One run; prints "wall_s cpu_s maxrss_kb".
run() {
  "$measure" --report "$tmp/report" --stdout /dev/null --stderr /dev/null -- "$@" || true
  sed -E 's/wall_s=([^ ]+) cpu_s=([^ ]+) maxrss_kb=([^ ]+).*/\1 \2 \3/' "$tmp/report"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
per_file_flags() {
  local base="${1%.*}" name
  name="$(basename "$base")"
  echo "-DKBUILD_MODFILE=\"$base\" -DKBUILD_BASENAME=\"$name\" -DKBUILD_MODNAME=\"$name\" -D__KBUILD_MODNAME=kmod_$name"
}

# The -j table: one vantor-mark process converting 45 files with N threads.
jobs_table() {
  find kernel -maxdepth 1 -name '*.c' | sort | head -45 >"$tmp/jfiles"
  local files bytes
  files=$(wc -l <"$tmp/jfiles")
  bytes=$(xargs -a "$tmp/jfiles" stat -c %s | awk '{ s += $1 } END { print s }')
  mkdir -p "$tmp/jbuild"
  {
    echo "["
    local first=1 f base name
    while read -r f; do
      base="${f%.*}"
      name="$(basename "$base")"
      [ $first = 1 ] || echo ","
      first=0
      printf '{"directory": "%s", "file": "%s", "arguments": ["clang"' "$tree" "$tree/$f"
      for flag in "${flags[@]}" "-DKBUILD_MODFILE=\"$base\"" "-DKBUILD_BASENAME=\"$name\"" \
          "-DKBUILD_MODNAME=\"$name\"" "-D__KBUILD_MODNAME=kmod_$name" -c "$tree/$f"; do
        printf ', "%s"' "$(printf '%s' "$flag" | sed 's/\\/\\\\/g; s/"/\\"/g')"
      done
      printf ']}'
    done <"$tmp/jfiles"
    echo "]"
  } >"$tmp/jbuild/compile_commands.json"
  echo "### vantor-mark -j N: the first $files .c files of kernel/ ($(awk -v b="$bytes" 'BEGIN { printf "%.2f", b / 1e6 }') MB), one process"
  echo
  echo "| -j | wall s | CPU s | load before | single-thread time / N | ratio | same document |"
  echo "|---:|---:|---:|---:|---:|---:|---|"
  local single="" n w c load same
  for n in 1 4 8 "$(nproc)"; do
    load=$(cut -d' ' -f1 /proc/loadavg)
    read -r w c _ < <(run "$mark" -p "$tmp/jbuild" --archive -j "$n" -o "$tmp/j$n.xml")
    [ -n "$single" ] || single=$w
    same=$(cmp -s "$tmp/j1.xml" "$tmp/j$n.xml" && echo yes || echo NO)
    awk -v n="$n" -v w="$w" -v c="$c" -v l="$load" -v s="$single" -v same="$same" \
      'BEGIN { printf "| %d | %.1f | %.1f | %.1f | %.1f | %.2f | %s |\n", n, w, c, l, s / n, w / (s / n), same }'
  done
}

if [ "$jobs_only" = 1 ]; then
  jobs_table | tee "$corpus/frontend-jobs.md"
  exit 0
fi

out="$corpus/frontend-bench.md"
{
  echo "### Single file (median of $reps)"
  echo
  echo "| file | KB | clang -fsyntax-only s | vantor-mark s | ratio | clang peak MB | vantor-mark peak MB |"
  echo "|---|---:|---:|---:|---:|---:|---:|"
  for file in kernel/sched/core.c mm/memory.c fs/ext4/inode.c; do
    read -r -a extra <<<"$(per_file_flags "$file")"
    : >"$tmp/clang"
    : >"$tmp/mark"
    for _ in $(seq "$reps"); do
      run "$clang_bin" -fsyntax-only "${flags[@]}" "${extra[@]}" "$file" >>"$tmp/clang"
      run "$mark" "$file" -o /dev/null -- "${flags[@]}" "${extra[@]}" >>"$tmp/mark"
    done
    c=$(cut -d' ' -f1 "$tmp/clang" | median)
    m=$(cut -d' ' -f1 "$tmp/mark" | median)
    cm=$(cut -d' ' -f3 "$tmp/clang" | sort -n | tail -1)
    mm=$(cut -d' ' -f3 "$tmp/mark" | sort -n | tail -1)
    awk -v f="$file" -v kb="$(stat -c %s "$file")" -v c="$c" -v m="$m" -v cm="$cm" -v mm="$mm" \
      'BEGIN { printf "| %s | %.0f | %.2f | %.2f | %.2fx | %.0f | %.0f |\n", f, kb / 1e3, c, m, m / c, cm / 1e3, mm / 1e3 }'
  done
  echo

  find fs/ext4 mm -maxdepth 1 -name '*.c' | sort >"$tmp/files"
  files=$(wc -l <"$tmp/files")
  bytes=$(xargs -a "$tmp/files" stat -c %s | awk '{ s += $1 } END { print s }')
  echo "### Many files: the .c files of fs/ext4/ and mm/ ($files files, $(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }') MB)"
  echo
  echo "| run | files | MB | seconds | MB/s | peak MB (largest process) |"
  echo "|---|---:|---:|---:|---:|---:|"
  for tool in clang mark; do
    total=0
    peak=0
    while read -r file; do
      read -r -a extra <<<"$(per_file_flags "$file")"
      if [ "$tool" = clang ]; then
        read -r w _ r < <(run "$clang_bin" -fsyntax-only "${flags[@]}" "${extra[@]}" "$file")
      else
        read -r w _ r < <(run "$mark" "$file" -o /dev/null -- "${flags[@]}" "${extra[@]}")
      fi
      total=$(awk -v a="$total" -v b="$w" 'BEGIN { print a + b }')
      [ "$r" -gt "$peak" ] && peak=$r
    done <"$tmp/files"
    label=$([ "$tool" = clang ] && echo "clang -fsyntax-only, one at a time" || echo "vantor-mark, one at a time")
    awk -v l="$label" -v n="$files" -v b="$bytes" -v s="$total" -v p="$peak" \
      'BEGIN { printf "| %s | %d | %.1f | %.1f | %.3f | %.0f |\n", l, n, b / 1e6, s, b / 1e6 / s, p / 1e3 }'
  done
  export clang_bin mark
  printf '%s\n' "${flags[@]}" >"$tmp/flags"
  export tmpflags="$tmp/flags"
  for tool in clang mark; do
    read -r w _ _ < <(run xargs -a "$tmp/files" -P "$procs" -I{} bash -c '
      f="$1"; base="${f%.*}"; name="$(basename "$base")"
      mapfile -t flags <"$tmpflags"
      extra=("-DKBUILD_MODFILE=\"$base\"" "-DKBUILD_BASENAME=\"$name\"" "-DKBUILD_MODNAME=\"$name\"" "-D__KBUILD_MODNAME=kmod_$name")
      if [ "$2" = clang ]; then "$clang_bin" -fsyntax-only "${flags[@]}" "${extra[@]}" "$f"
      else "$mark" "$f" -o /dev/null -- "${flags[@]}" "${extra[@]}"; fi' _ {} "$tool")
    label=$([ "$tool" = clang ] && echo "clang -fsyntax-only, $procs processes" || echo "vantor-mark, $procs processes")
    awk -v l="$label" -v n="$files" -v b="$bytes" -v s="$w" \
      'BEGIN { printf "| %s | %d | %.1f | %.1f | %.3f | |\n", l, n, b / 1e6, s, b / 1e6 / s }'
  done
  echo
  jobs_table
} | tee "$out"
