# CallRecording.cmake - the corpus programs built with calls recorded, and their soundness
# tests against the call graph of `vantor -w`.
#
# Included by tests/wholeprogram/CMakeLists.txt, whose loop calls wholeprogram_add_calls()
# for every program; wholeprogram_calls_finish() then adds the target that builds them all.
# The programs are built with clang, whatever compiler builds the tree, with
# -finstrument-functions: the analysed files instrumented, the harness, call_recorder.c and a
# program's library/ files (code without a body in the analysis, like the C library) not.
# They are built without the sanitizers of the tree's own build: what they test is the
# analysis, which the vantor of that build runs.
#
# Registered only with the front end and when clang is found; each program gives
#   wholeprogram.calls.NAME            the run against `vantor -w --callgraph --json`
#   wholeprogram.calls_expanded.NAME   the same with --expanded
# labelled `wholeprogram` and `calls`. wholeprogram_calls_finish() adds the same for cJSON and
# its unit tests (check_cjson.cmake), unpacked and built in the build folder at test time from
# the tarball beside the clone; without the tarball they report that they are skipped.

set(calls_dir ${CMAKE_CURRENT_LIST_DIR})
set(calls_enabled OFF)
if(VANTOR_BUILD_FRONTEND)
  find_program(VANTOR_CALLS_CLANG NAMES clang-14 clang)
  find_program(VANTOR_CALLS_CLANGXX NAMES clang++-14 clang++)
  find_program(VANTOR_CALLS_NM NAMES nm)
  find_program(VANTOR_CALLS_ADDR2LINE NAMES addr2line)
  if(VANTOR_CALLS_CLANG AND VANTOR_CALLS_CLANGXX AND VANTOR_CALLS_NM AND VANTOR_CALLS_ADDR2LINE)
    set(calls_enabled ON)
  else()
    message(STATUS "clang, clang++, nm or addr2line not found: the call recording tests are off")
  endif()
endif()

set(calls_out ${CMAKE_CURRENT_BINARY_DIR}/calls)
# Debug information names every function and call site; no inlining and frame pointers keep
# each call a call and the recorder's frame markers true.
set(calls_cflags -O0 -g -fno-inline -fno-omit-frame-pointer -w)
set(calls_link_flags -rdynamic -pthread -ldl)

if(calls_enabled)
  file(MAKE_DIRECTORY ${calls_out})
  set(calls_support ${calls_out}/call_recorder.o ${calls_out}/alias_check_runtime.o)
  add_custom_command(OUTPUT ${calls_out}/call_recorder.o
    COMMAND ${VANTOR_CALLS_CLANG} -std=c11 ${calls_cflags} -c ${calls_dir}/call_recorder.c
      -o ${calls_out}/call_recorder.o
    DEPENDS ${calls_dir}/call_recorder.c
    COMMENT "Building the call recorder with clang" VERBATIM)
  add_custom_command(OUTPUT ${calls_out}/alias_check_runtime.o
    COMMAND ${VANTOR_CALLS_CLANG} -std=c11 ${calls_cflags} -DALIAS_CHECK_RUNTIME
      -I${corpus_dir} -c ${corpus_dir}/alias_check_runtime.c -o ${calls_out}/alias_check_runtime.o
    DEPENDS ${corpus_dir}/alias_check_runtime.c ${corpus_dir}/alias_check.h VERBATIM)
endif()

# wholeprogram_add_calls(<name> <analysed sources...> [LIBRARY <run-only sources...>])
function(wholeprogram_add_calls name)
  if(NOT calls_enabled)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBRARY" ${ARGN})
  set(sources ${ARG_UNPARSED_ARGUMENTS})
  set(program ${calls_out}/${name})
  set(commands "")
  set(objects "")
  set(linker ${VANTOR_CALLS_CLANG})
  foreach(source IN LISTS sources ARG_LIBRARY)
    get_filename_component(base ${source} NAME)
    set(object ${calls_out}/${name}.${base}.o)
    set(instrument -finstrument-functions)
    if(source IN_LIST ARG_LIBRARY)
      set(instrument "")
    endif()
    # The standards the corpus programs are built with (CMake's C_STANDARD 11 and
    # CXX_STANDARD 17 with their GNU extensions), so POSIX declarations are seen alike.
    if(source MATCHES "\\.cpp$")
      set(compiler ${VANTOR_CALLS_CLANGXX} -std=gnu++17)
      set(linker ${VANTOR_CALLS_CLANGXX})
    else()
      set(compiler ${VANTOR_CALLS_CLANG} -std=gnu11)
    endif()
    list(APPEND commands COMMAND ${compiler} ${calls_cflags} ${instrument} -DALIAS_CHECK_RUNTIME
      -I${corpus_dir} -c ${source} -o ${object})
    list(APPEND objects ${object})
  endforeach()
  add_custom_command(OUTPUT ${program}
    ${commands}
    COMMAND ${linker} ${objects} ${calls_support} ${calls_link_flags} -o ${program}
    DEPENDS ${sources} ${ARG_LIBRARY} ${corpus_dir}/alias_check.h ${calls_support}
    COMMENT "Building ${name} with calls recorded" VERBATIM)
  set_property(GLOBAL APPEND PROPERTY VANTOR_CALLS_PROGRAMS ${program})

  string(REPLACE ";" "|" joined "${sources}")
  foreach(form literal expanded)
    set(test wholeprogram.calls.${name})
    if(form STREQUAL "expanded")
      set(test wholeprogram.calls_expanded.${name})
    endif()
    add_test(NAME ${test}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=${program} -DNAME=${name} -DFORM=${form}
        -DVANTOR=$<TARGET_FILE:vantor> -DSOURCES=${joined} -DINCLUDE=${corpus_dir}
        -DKNOWN=${calls_dir}/known_misses.txt -P ${calls_dir}/check_program.cmake)
    set_tests_properties(${test} PROPERTIES LABELS "wholeprogram;calls")
  endforeach()
endfunction()

# The target that builds every program wholeprogram_add_calls() added.
function(wholeprogram_calls_finish)
  if(NOT calls_enabled)
    return()
  endif()
  get_property(programs GLOBAL PROPERTY VANTOR_CALLS_PROGRAMS)
  add_custom_target(wholeprogram_calls_programs ALL DEPENDS ${programs})

  # cJSON's release tarball, from a corpora folder kept beside the clone (never inside it).
  file(GLOB found ${PROJECT_SOURCE_DIR}/../*/corpora/cjson-1.7.19.tar.gz)
  list(SORT found)
  list(LENGTH found count)
  set(default "")
  if(count GREATER 0)
    list(GET found 0 default)
  endif()
  set(VANTOR_CJSON_TARBALL "${default}" CACHE FILEPATH
    "cjson-1.7.19.tar.gz for the call-recording test of a real program (empty: skipped)")
  set(tarball "${VANTOR_CJSON_TARBALL}")
  set(work ${calls_out}/cjson)
  set(script ${calls_dir}/check_cjson.cmake)
  add_test(NAME wholeprogram.calls.cjson_build
    COMMAND ${CMAKE_COMMAND} -DMODE=build -DTARBALL=${tarball} -DWORK=${work}
      -DCLANG=${VANTOR_CALLS_CLANG} -DRECORDER=${calls_out}/call_recorder.o -P ${script})
  set_tests_properties(wholeprogram.calls.cjson_build PROPERTIES
    FIXTURES_SETUP calls_cjson LABELS "wholeprogram;calls" SKIP_REGULAR_EXPRESSION ": skipped")
  foreach(form literal expanded)
    set(test wholeprogram.calls.cjson)
    if(form STREQUAL "expanded")
      set(test wholeprogram.calls_expanded.cjson)
    endif()
    add_test(NAME ${test}
      COMMAND ${CMAKE_COMMAND} -DMODE=compare -DWORK=${work} -DVANTOR=$<TARGET_FILE:vantor>
        -DFORM=${form} -P ${script})
    set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED calls_cjson
      LABELS "wholeprogram;calls" SKIP_REGULAR_EXPRESSION ": skipped")
  endforeach()
endfunction()
