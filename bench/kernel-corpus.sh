#!/usr/bin/env bash
# bench/kernel-corpus.sh - the front end on real code: part of Linux 6.1 from Debian.
#
# Fetches Debian's linux-source-6.1 (apt), unpacks it outside the repository, configures
# it (x86_64 defconfig, built for clang so the generated headers match the parser) and
# runs `make prepare` for the generated headers (include/generated/autoconf.h, asm
# offsets, uapi headers). Then every .c and .h file of kernel/, mm/, lib/, fs/ext4/,
# include/ and arch/x86/include/ is converted with the kernel's own compiler flags, and
# each result is checked: vantor-mark exits 0, the document is well-formed XML, every
# byte comes back (vantor_bench_roundtrip), and `vantor -a` analyses it without error.
#
# Usage: bench/kernel-corpus.sh [--corpus DIR] [--build DIR] [-j N] [--files LIST] [--defconfig]
#
# --defconfig converts instead the .c files kbuild compiles for the configuration in
# kernel/, lib/, mm/, fs/ and net/ (as `make -n` lists them), the program the precision
# targets are measured on; their list is left in OUT/defconfig-files.txt.
#   --corpus DIR  where the tree is unpacked (default /work/corpus; never the repository)
#   --build DIR   a configured build of this repository (default build-bench/release,
#                 built here in Release if missing)
#   -j N          files converted at once (default: the number of cores)
#   --files LIST  check only the files listed in LIST (paths relative to the tree)
# Results: DIR/out/ (one .xml and .log per file) and DIR/out/summary.txt. Exit 1 if any
# file failed a check. Headers are parsed on their own, as the file clang is given; many
# kernel headers are not self-contained, so clang reports errors for them, which the
# front end recovers from (the summary counts them; they do not fail the check).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
corpus=/work/corpus
build=""
jobs="$(nproc)"
list=""
defconfig=0
while [ $# -gt 0 ]; do
  case "$1" in
    --corpus) corpus="$2"; shift 2 ;;
    --build) build="$(realpath "$2")"; shift 2 ;;
    -j) jobs="$2"; shift 2 ;;
    --files) list="$(realpath "$2")"; shift 2 ;;
    --defconfig) defconfig=1; shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
case "$(realpath -m "$corpus")/" in
  "$repo"/*) echo "the corpus must live outside the repository" >&2; exit 2 ;;
esac

if [ -z "$build" ]; then
  build="$repo/build-bench/release"
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTOR_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j"$jobs" --target vantor vantor-mark vantor_bench_roundtrip >/dev/null
fi
mark="$build/tools/vantor-mark"
vantor="$build/tools/vantor"
roundtrip="$build/bench/vantor_bench_roundtrip"

# 1. The source package and what configuring the kernel needs.
tarball=/usr/src/linux-source-6.1.tar.xz
if [ ! -f "$tarball" ]; then
  apt-get install -y linux-source-6.1
fi
for tool in flex bison bc make gcc clang; do
  command -v "$tool" >/dev/null || apt-get install -y flex bison bc make gcc clang
done
dpkg -s libelf-dev libssl-dev >/dev/null 2>&1 || apt-get install -y libelf-dev libssl-dev

# 2. The whole tree is unpacked: Kconfig and `make prepare` read files from all of it.
tree="$corpus/linux-source-6.1"
if [ ! -f "$tree/Makefile" ]; then
  mkdir -p "$corpus"
  tar -xf "$tarball" -C "$corpus"
fi
if [ ! -f "$tree/include/generated/autoconf.h" ] || [ ! -f "$tree/include/generated/asm-offsets.h" ]; then
  make -C "$tree" CC=clang defconfig >/dev/null
  make -C "$tree" CC=clang -j"$jobs" prepare >/dev/null
fi

# 3. The flags kbuild gives clang for a file of this configuration (`make V=1`), without
# the dependency output, -Werror and the per-file names (added per file below).
flags=(
  -nostdinc -I./arch/x86/include -I./arch/x86/include/generated -I./include
  -I./arch/x86/include/uapi -I./arch/x86/include/generated/uapi -I./include/uapi
  -I./include/generated/uapi -include ./include/linux/compiler-version.h
  -include ./include/linux/kconfig.h -include ./include/linux/compiler_types.h -D__KERNEL__
  --target=x86_64-linux-gnu -fintegrated-as -Qunused-arguments -fmacro-prefix-map=./=
  -Wall -Wundef -Wno-trigraphs -fno-strict-aliasing -fno-common -fshort-wchar -fno-PIE
  -Wno-format-security -std=gnu11 -mno-sse -mno-mmx -mno-sse2 -mno-3dnow -mno-avx
  -fcf-protection=none -m64 -falign-loops=1 -mno-80387 -mno-fp-ret-in-387
  -mstack-alignment=8 -mskip-rax-setup -mtune=generic -mno-red-zone -mcmodel=kernel
  -Wno-sign-compare -fno-asynchronous-unwind-tables -mretpoline-external-thunk
  -fno-delete-null-pointer-checks -Wno-frame-address -Wno-address-of-packed-member -O2
  -fstack-protector-strong -Wno-gnu -Wno-unused-but-set-variable -Wno-unused-const-variable
  -fomit-frame-pointer -fno-stack-clash-protection -Wno-pointer-sign -fno-strict-overflow
  -fno-stack-check -fno-builtin-wcslen -Wno-initializer-overrides -Wno-format
  -Wno-pointer-to-enum-cast -Wno-tautological-constant-out-of-range-compare
  -Wno-unaligned-access -Wno-enum-compare-conditional
)
printf '%s\n' "${flags[@]}" >"$corpus/kernel-flags.txt"

# 4. Convert and check every file.
out="$corpus/out"
mkdir -p "$out"
cd "$tree"
if [ "$defconfig" = 1 ]; then
  # A dry run lists every compile command; the sources are their last word.
  make -n -k CC=clang kernel/ lib/ mm/ fs/ net/ 2>/dev/null |
    grep -o ' -c -o [^ ]*\.o [^ ]*\.c' | awk '{print $NF}' | grep -E '^(kernel|lib|mm|fs|net)/' |
    sort -u >"$out/defconfig-files.txt"
  cp "$out/defconfig-files.txt" "$out/files.txt"
elif [ -n "$list" ]; then
  cp "$list" "$out/files.txt"
else
  find kernel mm lib fs/ext4 include arch/x86/include -type f -name '*.[ch]' | sort >"$out/files.txt"
fi

check_one() {
  local file="$1" base name xml log
  base="${file%.*}"
  name="$(basename "$base")"
  xml="$out/$file.xml"
  log="$out/$file.log"
  mkdir -p "$(dirname "$xml")"
  local status=ok
  if ! "$mark" "$file" -o "$xml" -- $(cat "$corpus/kernel-flags.txt") \
      "-DKBUILD_MODFILE=\"$base\"" "-DKBUILD_BASENAME=\"$name\"" \
      "-DKBUILD_MODNAME=\"$name\"" "-D__KBUILD_MODNAME=kmod_$name" 2>"$log"; then
    status=convert
  elif ! "$roundtrip" "$xml" >>"$log" 2>&1; then
    if grep -q 'not well-formed' "$log"; then status=xml; else status=roundtrip; fi
  elif ! "$vantor" -a --no-progress "$xml" >/dev/null 2>>"$log"; then
    status=vantor
  fi
  local errors=no
  grep -q ': error:' "$log" && errors=yes
  echo "$status $errors $(stat -c %s "$file") $file"
}
export -f check_one
export mark roundtrip vantor out corpus

start=$(date +%s.%N)
xargs -a "$out/files.txt" -P "$jobs" -I{} bash -c 'check_one "$@"' _ {} >"$out/results.txt"
end=$(date +%s.%N)

total=$(wc -l <"$out/results.txt")
awk -v seconds="$(echo "$end - $start" | bc)" -v jobs="$jobs" '
  { n++; bytes += $3; s[$1]++; if ($2 == "yes") e++ }
  END {
    printf "files %d, %.1f MB of source, %.0f s with %d jobs\n", n, bytes / 1e6, seconds, jobs
    printf "converted %d, well-formed %d, round trip exact %d, vantor -a ok %d\n",
      n - s["convert"], n - s["convert"] - s["xml"], n - s["convert"] - s["xml"] - s["roundtrip"],
      s["ok"]
    printf "files where clang reported errors (recovered): %d\n", e
  }' "$out/results.txt" | tee "$out/summary.txt"
grep -v '^ok ' "$out/results.txt" | head -50 || true
[ "$(grep -c '^ok ' "$out/results.txt")" -eq "$total" ]
