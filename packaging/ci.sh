#!/usr/bin/env bash
# packaging/ci.sh: checks the installation, the CMake and pkg-config packages and the .deb files.
#
# Run by .ci/run from the project root, or by hand. From a fresh clone it:
#   1. builds a Release tree (build-package/, tests and benchmarks off);
#   2. installs it into a temporary stage with DESTDIR and checks the layout,
#      the header list (every public header installed, no internal one, no
#      installed header including one that is not) and that every installed
#      header compiles on its own;
#   3. builds examples/consumer against the staged CMake package, runs it and
#      compares its output with examples/consumer/expected.txt;
#   4. builds the same example with nothing but pkg-config flags and runs it;
#   5. builds the vantor and vantor-dev packages with CPack and checks their
#      contents lists and dependencies;
#   6. installs both with dpkg -i, runs vantor --help, --version and on
#      the bundled examples/*.xml, builds the example against /usr, then
#      removes both packages again with dpkg -r.
# Step 6 needs root (or sudo) and is skipped when a vantor package is
# already installed, so the machine is always left as it was found.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

jobs=${VANTOR_JOBS:-$(nproc)}
build=$root/build-package
work=$(mktemp -d "${TMPDIR:-/tmp}/vantor-package.XXXXXX")
installed=()

# dpkg -i and -r need root; sudo is used only when it asks for no password.
sudo=""
can_install=yes
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    sudo="sudo -n"
  else
    can_install=no
  fi
fi

cleanup() {
  local status=$?
  if ((${#installed[@]})); then
    echo "-- removing ${installed[*]}"
    $sudo dpkg -r "${installed[@]}" >/dev/null || status=1
  fi
  rm -rf "$work"
  exit $status
}
trap cleanup EXIT

step() { printf '\n-- %s\n' "$*"; }
fail() { echo "packaging/ci.sh: $*" >&2; exit 1; }

# --- 1. Release build -----------------------------------------------------------------
step "Release build in ${build#"$root"/}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DVANTOR_BUILD_TESTS=OFF -DVANTOR_BUILD_BENCH=OFF -DVANTOR_BUILD_FUZZ=OFF >/dev/null
cmake --build "$build" -j"$jobs"

libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
[ -n "$libdir" ] || fail "CMAKE_INSTALL_LIBDIR is not in the cache"

# --- 2. staged install -----------------------------------------------------------------
step "staged install"
stage=$work/stage
DESTDIR=$stage cmake --install "$build" >/dev/null
prefix=$stage/usr

for f in bin/vantor share/man/man1/vantor.1.gz \
         "$libdir/libvarsel.a" "$libdir/cmake/Vantor/VantorConfig.cmake" \
         "$libdir/cmake/Vantor/VantorConfigVersion.cmake" \
         "$libdir/cmake/Vantor/VantorTargets.cmake" "$libdir/pkgconfig/vantor.pc" \
         "$libdir/pkgconfig/varsel.pc"; do
  [ -e "$prefix/$f" ] || fail "the install lacks $f"
done
[ -z "$(find "$prefix/include/vantor" -name '*.cpp')" ] || fail "sources were installed as headers"
"$prefix/bin/vantor" --help >/dev/null || fail "the staged vantor --help failed"

# The header list. Each library folder names its public headers in its
# CMakeLists.txt; a header stays inside its library exactly when its opening
# comment calls it internal or private. Both directions are checked, so a new
# header is either listed or says why it is not.
echo "checking the installed header list"
headers=$work/headers.installed
(cd "$prefix/include/vantor" && find . -type f | sed 's|^\./||' | sort) >"$headers"
opening_comment() { awk '!/^[[:space:]]*(\/\/|\/\*|\*)/ { exit } { print }' "$1"; }
problems=()
for layer in reader dispatch model policies analysis; do
  grep -q "^$layer/" "$headers" || problems+=("no public headers installed for $layer")
  for header in "$layer"/*.h "$layer"/*.hpp "$layer"/*.def "$layer"/*.inc; do
    [ -e "$header" ] || continue
    internal=no
    opening_comment "$header" | grep -qiwE 'internal|private' && internal=yes
    if grep -qxF "$header" "$headers"; then
      [ $internal = no ] || problems+=("$header calls itself internal or private but is installed")
    else
      [ $internal = yes ] ||
        problems+=("$header is not installed and does not say it is internal: list it in $layer/CMakeLists.txt")
    fi
  done
done
# An installed header may include only installed headers, and needs no libxml2.
while read -r header; do
  while read -r included; do
    grep -qxF "$included" "$headers" ||
      problems+=("installed $header includes $included, which is not installed")
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$prefix/include/vantor/$header")
  ! grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<libxml/' "$prefix/include/vantor/$header" ||
    problems+=("installed $header includes a libxml2 header")
done <"$headers"
if ((${#problems[@]})); then
  printf 'packaging/ci.sh: %s\n' "${problems[@]}" >&2
  exit 1
fi
echo "$(wc -l <"$headers") headers installed, each listed, none internal, none including an uninstalled one"

# Each header must compile alone against the installed tree only, without
# libxml2 on the include path: this catches what the include check above cannot
# see (a missing standard header, a type only an earlier include declared).
echo "compiling each installed header on its own"
export prefix
grep -E '\.(h|hpp)$' "$headers" |
  xargs -P"$jobs" -I{} sh -c '
    printf "#include \"%s\"\n#include \"%s\"\n" "$1" "$1" |
      c++ -std=c++17 -Wall -Wextra -fsyntax-only -x c++ -I"$prefix/include/vantor" - ||
      { echo "packaging/ci.sh: installed header $1 does not compile on its own" >&2; exit 255; }
    case "$1" in *.h)
      printf "#include \"%s\"\n" "$1" |
        cc -std=c99 -Wall -Wextra -fsyntax-only -x c -I"$prefix/include/vantor" - ||
        { echo "packaging/ci.sh: installed C header $1 does not compile as C" >&2; exit 255; } ;;
    esac' _ {}

# The manual page must render without a single groff warning.
if command -v man >/dev/null; then
  warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/vantor.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "vantor(1) renders with warnings: $warnings"
  MANWIDTH=80 man -l "$prefix/share/man/man1/vantor.1.gz" | grep -q '^EXIT STATUS' ||
    fail "vantor(1) does not render"
  echo "man -l renders vantor(1) cleanly"
else
  echo "man is not installed: vantor(1) not rendered"
fi

# --- 3. the consumer example through find_package(Vantor) -----------------------------------
step "examples/consumer against the staged CMake package"
consumer=$work/consumer
cmake -S examples/consumer -B "$consumer" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >/dev/null
found=$(sed -n 's/^Vantor_DIR:PATH=//p' "$consumer/CMakeCache.txt")
case "$found" in "$prefix"/*) ;; *) fail "the example found Vantor in '$found', not in the stage" ;; esac
cmake --build "$consumer" -j"$jobs" >/dev/null
"$consumer/call_count" examples/consumer/squares.xml >"$work/consumer.out"
diff -u examples/consumer/expected.txt "$work/consumer.out" || fail "the example's output differs"
echo "call_count output matches examples/consumer/expected.txt"

# --- 4. the same example with pkg-config ---------------------------------------------
step "examples/consumer with pkg-config"
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
pkg-config --print-errors --exists vantor varsel vantor-dispatch vantor-model vantor-policies \
  vantor-angleset vantor-shapeset vantor-solver vantor-analysis vantor-wholeprogram
[ "$(pkg-config --modversion vantor)" = "$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")" ] ||
  fail "vantor.pc carries the wrong version"
# shellcheck disable=SC2046  # the flags are meant to be split
c++ -std=c++17 -O2 examples/consumer/*.cpp $(pkg-config --cflags --libs vantor) -o "$work/call_count_pc"
"$work/call_count_pc" examples/consumer/squares.xml | diff -u examples/consumer/expected.txt - ||
  fail "the pkg-config build of the example prints something else"
echo "pkg-config build of call_count matches"
# Headers that moved to solver/ and wholeprogram/ are still found at their old path.
for header in ConstraintSolver WholeProgramAnalysis; do
  printf '#include "analysis/%s.hpp"\nint main() { return 0; }\n' "$header" >"$work/forward.cpp"
  # shellcheck disable=SC2046  # the flags are meant to be split
  c++ -std=c++17 -fsyntax-only $(pkg-config --cflags vantor) "$work/forward.cpp" ||
    fail "analysis/$header.hpp does not forward to its new place"
done
echo "the old paths of moved headers forward to the new ones"
unset PKG_CONFIG_PATH

# --- 5. Debian packages ------------------------------------------------------------------
step "Debian packages"
debs=$work/debs
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$debs" >/dev/null
tool_deb=$(ls "$debs"/vantor_*.deb)
dev_deb=$(ls "$debs"/vantor-dev_*.deb)

files_of() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./|/|' | sort; }

echo "$(basename "$tool_deb"):"
files_of "$tool_deb" | tee "$work/tool.list"
# With the front end, vantor-mark and its manual page come along.
tool_files=(/usr/bin/vantor /usr/share/man/man1/vantor.1.gz)
[ -e "$build/tools/vantor-mark" ] &&
  tool_files+=(/usr/bin/vantor-mark /usr/share/man/man1/vantor-mark.1.gz)
printf '%s\n' "${tool_files[@]}" | sort | diff -u - "$work/tool.list" ||
  fail "the vantor package holds other files than the programs and their manual pages"
depends=$(dpkg-deb -f "$tool_deb" Depends)
echo "Depends: $depends"
[[ $depends == *libxml2* ]] || fail "the vantor package does not depend on libxml2"
[[ $depends == *libboost-program-options* ]] || fail "the vantor package does not depend on Boost.Program_options"

echo "$(basename "$dev_deb"): $(files_of "$dev_deb" | wc -l) files"
files_of "$dev_deb" >"$work/dev.list"
(cd "$stage" && find usr/include -type f | sed 's|^|/|' | sort) >"$work/headers.staged"
grep '^/usr/include/' "$work/dev.list" | diff -u "$work/headers.staged" - ||
  fail "the vantor-dev package's headers differ from the install's"
for f in "/usr/$libdir/libvarsel.a" "/usr/$libdir/cmake/Vantor/VantorConfig.cmake" \
         "/usr/$libdir/pkgconfig/vantor.pc"; do
  grep -qx "$f" "$work/dev.list" || fail "the vantor-dev package lacks $f"
done
! grep -q '^/usr/bin/' "$work/dev.list" || fail "the vantor-dev package holds programs"

# --- 6. dpkg -i, use, dpkg -r ------------------------------------------------------------------
step "installing the packages"
if [ "$can_install" = no ]; then
  echo "skipped: not root, and sudo is not available without a password"
  exit 0
fi
if dpkg -s vantor >/dev/null 2>&1 || dpkg -s vantor-dev >/dev/null 2>&1; then
  echo "skipped: a vantor package is already installed on this machine; it is left alone"
  exit 0
fi
installed=(vantor-dev vantor)
$sudo dpkg -i "$tool_deb" "$dev_deb"
help=$(/usr/bin/vantor --help)
for group in "Options" "Pointer Analysis Algorithms"; do
  grep -q "^$group:" <<<"$help" || fail "vantor --help lacks the group '$group'"
done
echo "vantor --help: $(wc -l <<<"$help") lines"
version=$(/usr/bin/vantor --version)
[ "$version" = "vantor $(dpkg-deb -f "$tool_deb" Version)" ] || fail "vantor --version printed '$version'"
echo "vantor --version: $version"
# The installed program gives the bundled examples' expected results.
for xml in examples/*.xml; do
  example=${xml%.xml}
  [ -f "$example.txt" ] && [ -f "$example.dot" ] || continue
  /usr/bin/vantor -a "$example.xml" | cmp -s - "$example.txt" ||
    fail "the installed vantor -a $example.xml differs from $example.txt"
  /usr/bin/vantor -a -g "$example.xml" | cmp -s - "$example.dot" ||
    fail "the installed vantor -a -g $example.xml differs from $example.dot"
  echo "vantor -a and -a -g on $xml give the expected results"
done
# And from the source, converted by the installed vantor-mark.
if [ -e /usr/bin/vantor-mark ]; then
  for source in examples/*.c examples/*.cpp; do
    (cd examples && /usr/bin/vantor -a "${source#examples/}") | cmp -s - "${source%.*}.txt" ||
      fail "the installed vantor -a $source differs from ${source%.*}.txt"
    echo "vantor -a $source gives the expected result"
  done
fi
if grep -rqs '^path-exclude.*/usr/share/man' /etc/dpkg/dpkg.cfg.d; then
  echo "dpkg leaves manual pages out on this machine: vantor(1) not checked"
elif command -v man >/dev/null; then
  [ "$(man -w vantor)" = /usr/share/man/man1/vantor.1.gz ] || fail "man does not find vantor(1)"
  echo "man -w vantor: /usr/share/man/man1/vantor.1.gz"
fi
cmake -S examples/consumer -B "$work/consumer-deb" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >/dev/null
cmake --build "$work/consumer-deb" -j"$jobs" >/dev/null
"$work/consumer-deb/call_count" examples/consumer/squares.xml | diff -u examples/consumer/expected.txt - ||
  fail "the example built against vantor-dev prints something else"
echo "call_count built against the installed vantor-dev matches"

step "removing the packages"
$sudo dpkg -r "${installed[@]}" >/dev/null
installed=()
[ ! -e /usr/bin/vantor ] ||
  fail "/usr/bin/vantor is still there after dpkg -r"
echo "packaging checks passed"
