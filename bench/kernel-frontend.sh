#!/usr/bin/env bash
# bench/kernel-frontend.sh - the front end of vantor -w on kernel files, as written and
# expanded, against clang -fsyntax-only with the same commands and the same -j; then
# vantor -w itself, with the constraints per line.
#
# usage: bench/kernel-frontend.sh [--corpus DIR] [--files LIST] [-n N] [-j J] [--vantor PROGRAM]
#                                 [--clang PROGRAM] [--timeout S] [--no-analysis] [--out FILE]
#                                 [-- VANTOR-OPTIONS]
#   --corpus DIR   the tree bench/kernel-corpus.sh prepared (default /work/corpus), with
#                  DIR/kernel-flags.txt
#   --files LIST   .c files relative to the tree (default DIR/files1000.txt); the first N
#   -n N           how many of them (default 100)
#   -j J           conversion threads of vantor-mark and vantor, processes of clang (default 4)
#   --timeout S    stop a vantor -w run after S seconds (default 1800); its row says so
#   --no-analysis  the front-end table only
# Each file gets its kbuild flags (the common ones and its KBUILD_MODNAME names) through a
# compile_commands.json written to a temporary folder, so vantor-mark, vantor -w -p and
# clang see the same command. The front-end table is the conversion vantor -w runs from
# source: `vantor-mark -p DIR --archive -j J` (literal, --expanded), written to a file.
# Every run is under /usr/bin/time -v: wall seconds and peak resident MB (clang: its
# largest process, and its J largest summed, since vantor-mark's one process holds up
# to J units at once; vantor
# -w: its largest process, vantor-mark or the analysis). The -w table has objects and
# constraints of `--stats`, per source line as written (`wc -l` of the files) and per
# preprocessed line (the lines clang -E makes of them) expanded; a run that fails is
# named with its exit status and its time, without counts. VANTOR-OPTIONS are added to
# both -w runs (--no-escape, say). PROGRAM defaults to build/tools/vantor, vantor-mark
# beside it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
vantor=$root/build/tools/vantor
clang=$(command -v clang-14 || command -v clang || true)
corpus=/work/corpus
list=""
count=100
jobs=4
limit=1800
out=/dev/null
analysis=1
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --corpus) corpus=$(realpath "$2"); shift 2 ;;
    --files) list=$(realpath "$2"); shift 2 ;;
    -n) count=$2; shift 2 ;;
    -j) jobs=$2; shift 2 ;;
    --vantor) vantor=$(realpath "$2"); shift 2 ;;
    --clang) clang=$2; shift 2 ;;
    --timeout) limit=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --no-analysis) analysis=0; shift ;;
    --) shift; extra=("$@"); break ;;
    -h|--help) sed -n '2,27p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "kernel-frontend.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done
tree=$corpus/linux-source-6.1
[ -n "$list" ] || list=$corpus/files1000.txt
[ -f "$corpus/kernel-flags.txt" ] || { echo "kernel-frontend.sh: run bench/kernel-corpus.sh first" >&2; exit 2; }
[ -x "$vantor" ] || { echo "kernel-frontend.sh: no vantor at $vantor" >&2; exit 1; }
mark=$(dirname "$vantor")/vantor-mark
[ -n "$clang" ] || { echo "kernel-frontend.sh: no clang found (--clang)" >&2; exit 1; }
mapfile -t flags <"$corpus/kernel-flags.txt"
mapfile -t files < <(head -n "$count" "$list")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tree"

per_file_flags() {  # FILE: one flag a line
  local base="${1%.*}" name
  name=$(basename "$base")
  printf '%s\n' "-DKBUILD_MODFILE=\"$base\"" "-DKBUILD_BASENAME=\"$name\"" \
    "-DKBUILD_MODNAME=\"$name\"" "-D__KBUILD_MODNAME=kmod_$name"
}
json() { printf '%s' "$1" | sed 's/\\/\\\\/g; s/"/\\"/g'; }
{
  echo "["
  first=1
  for f in "${files[@]}"; do
    [ $first = 1 ] || echo ","
    first=0
    printf '{"directory": "%s", "file": "%s", "arguments": ["clang"' "$tree" "$tree/$f"
    while read -r flag; do printf ', "%s"' "$(json "$flag")"; done \
      < <(printf '%s\n' "${flags[@]}"; per_file_flags "$f"; printf '%s\n' -c "$tree/$f")
    printf ']}'
  done
  echo "]"
} >"$tmp/compile_commands.json"

field() { sed -n "s/^[[:space:]]*$1: //p" "$2" | tail -1; }
wall() { field 'Elapsed (wall clock) time (h:mm:ss or m:ss)' "$1" |
  awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.2f", s }'; }
peak() { field 'Maximum resident set size (kbytes)' "$1" | awk '{ printf "%.0f", $1 / 1024 }'; }
stat() { sed -n "s/.* $1=\([0-9]*\).*/\1/p" "$2" | tail -1; }

lines=$(cat "${files[@]}" | wc -l)
# The preprocessed lines, as clang -E writes them with the same command.
export clang tmp
printf '%s\n' "${files[@]}" | xargs -P "$jobs" -I{} bash -c '
  f=$1; shift; base=${f%.*}; name=$(basename "$base")
  "$clang" -E "$@" "-DKBUILD_MODFILE=\"$base\"" "-DKBUILD_BASENAME=\"$name\"" \
    "-DKBUILD_MODNAME=\"$name\"" "-D__KBUILD_MODNAME=kmod_$name" "$f" 2>/dev/null |
    wc -l >"$tmp/lines-$(printf %s "$f" | tr / _)"' _ {} "${flags[@]}" || true
elines=$(cat "$tmp"/lines-* | awk '{ s += $1 } END { print s }')

per_line() { awk -v c="$1" -v l="$2" 'BEGIN { if (l > 0) printf "%.2f", c / l }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx", a / b }'; }

{
  echo "${#files[@]} files, $lines source lines; clang -E makes $elines lines of them"
  echo
  printf '%s\n' "${files[@]}" | /usr/bin/time -v -o "$tmp/clang.time" xargs -P "$jobs" -I{} \
    bash -c 'f=$1; shift; base=${f%.*}; name=$(basename "$base")
      /usr/bin/time -v -o "$tmp/clang-$(printf %s "$f" | tr / _).time" "$clang" -fsyntax-only \
        "$@" "-DKBUILD_MODFILE=\"$base\"" "-DKBUILD_BASENAME=\"$name\"" \
        "-DKBUILD_MODNAME=\"$name\"" "-D__KBUILD_MODNAME=kmod_$name" "$f"' _ {} "${flags[@]}" \
    2>"$tmp/clang.err" || true
  clangwall=$(wall "$tmp/clang.time")
  for t in "$tmp"/clang-*.time; do peak "$t"; echo; done | sort -rn >"$tmp/clang.peaks"
  clangpeak=$(head -1 "$tmp/clang.peaks")
  clangjpeak=$(head -n "$jobs" "$tmp/clang.peaks" | awk '{ s += $1 } END { print s }')
  echo "| run | wall s | peak MB | wall vs clang | peak vs clang's largest | vs its $jobs largest summed |"
  echo "|---|---:|---:|---:|---:|---:|"
  for form in literal expanded; do
    option=()
    [ $form = literal ] || option=(--expanded)
    status=0
    /usr/bin/time -v -o "$tmp/mark-$form.time" "$mark" --no-progress -j "$jobs" -p "$tmp" \
      --archive "${option[@]}" -o "$tmp/$form.xml" 2>"$tmp/mark-$form.err" || status=$?
    name="vantor-mark ($form)"
    [ $status = 0 ] || name="$name, exit status $status"
    w=$(wall "$tmp/mark-$form.time")
    p=$(peak "$tmp/mark-$form.time")
    printf '| %s | %s | %s | %s | %s | %s |\n' "$name" "$w" "$p" "$(ratio "$w" "$clangwall")" \
      "$(ratio "$p" "$clangpeak")" "$(ratio "$p" "$clangjpeak")"
    rm -f "$tmp/$form.xml"
  done
  printf '| clang -fsyntax-only | %s | %s (%s largest summed: %s) | | | |\n' "$clangwall" \
    "$clangpeak" "$jobs" "$clangjpeak"
  [ $analysis = 1 ] || exit 0
  echo
  echo "| run | wall s | peak MB | objects | constraints | lines | constraints per line |"
  echo "|---|---:|---:|---:|---:|---:|---:|"
  for form in literal expanded; do
    status=0
    option=()
    [ $form = literal ] || option=(--expanded)
    timeout "$limit" /usr/bin/time -v -o "$tmp/$form.time" "$vantor" -w --stats --no-progress \
      -j "$jobs" -p "$tmp" "${option[@]}" "${extra[@]}" >"$tmp/$form.out" 2>"$tmp/$form.err" ||
      status=$?
    if [ $status = 124 ]; then
      printf '| vantor -w (%s) | stopped after %s s | | | | | |\n' $form "$limit"
      continue
    fi
    c=$(stat constraints "$tmp/$form.err")
    [ $form = literal ] && l=$lines || l=$elines
    name="vantor -w ($form)"
    [ $status = 0 ] || name="$name, exit status $status"
    printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$name" "$(wall "$tmp/$form.time")" \
      "$(peak "$tmp/$form.time")" "$(stat objects "$tmp/$form.err")" "$c" "$l" \
      "$([ -z "$c" ] || per_line "$c" "$l")"
  done
} | tee "$out"
