# cmake/ClangFrontend.cmake: finds clang's libraries for the C and C++ front end.
#
# Included from the top-level CMakeLists.txt when VANTOR_BUILD_FRONTEND is on.
# Debian splits what the front end needs over four packages, and clang's own
# CMake package fails with a message about a missing static library when one
# of them is absent, so each is looked for first by a file it ships, and a
# missing one is named by its package. Sets Clang_FOUND and the variables of
# clang's and LLVM's CMake packages (CLANG_INCLUDE_DIRS, LLVM_LIBRARY_DIR ...).

set(VANTOR_LLVM_ROOT /usr/lib/llvm-14 CACHE PATH "Where clang's and LLVM's libraries are installed")

# package | file that package installs, below VANTOR_LLVM_ROOT
set(_vantor_clang_files
  "clang-14|lib/cmake/clang/ClangConfig.cmake"
  "llvm-14-dev|lib/cmake/llvm/LLVMConfig.cmake"
  "libclang-14-dev|include/clang/Tooling/Tooling.h"
  "libclang-14-dev|lib/libclangBasic.a"
  "libclang-cpp14-dev|lib/libclang-cpp.so")
set(_vantor_clang_missing "")
foreach(entry IN LISTS _vantor_clang_files)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 package)
  list(GET entry 1 file)
  if(NOT EXISTS "${VANTOR_LLVM_ROOT}/${file}")
    list(APPEND _vantor_clang_missing "${package}")
  endif()
endforeach()
list(REMOVE_DUPLICATES _vantor_clang_missing)

if(_vantor_clang_missing)
  list(JOIN _vantor_clang_missing " " _vantor_clang_missing)
  message(FATAL_ERROR
    "the C and C++ front end (vantor-mark) needs clang's libraries, and ${VANTOR_LLVM_ROOT} "
    "lacks some of them. Install them with\n"
    "  apt-get install ${_vantor_clang_missing}\n"
    "or configure with -DVANTOR_BUILD_FRONTEND=OFF for a vantor that reads Tessel documents "
    "only (set VANTOR_LLVM_ROOT if clang 14 is installed elsewhere).")
endif()

find_package(Clang CONFIG REQUIRED HINTS "${VANTOR_LLVM_ROOT}/lib/cmake/clang" NO_DEFAULT_PATH)
