# check_cjson.cmake - the soundness test of the call graph on cJSON and its own test suite.
#
#   cmake -DMODE=build   -DTARBALL=<cjson .tar.gz> -DWORK=<dir> -DCLANG=<clang>
#         -DRECORDER=<call_recorder.o> -P check_cjson.cmake
#   cmake -DMODE=compare -DWORK=<dir> -DVANTOR=<vantor> -DFORM=literal|expanded
#         -P check_cjson.cmake
#
# `build` unpacks the tarball under WORK and builds each of cJSON's unit tests (each one
# program: the test file, which includes cJSON.c to reach its statics, the Unity framework,
# and cJSON_Utils.c for the tests of the utilities) with clang, instrumented, linked with the
# call recorder. `compare` runs every test program, analyses its sources with `vantor -w
# --callgraph --json` in the form asked, and reports how many distinct calls between cJSON's
# own functions the runs made, how many of them went through pointers, how many the call
# graph lists, and each it lacks. The expanded form must lack none. The literal form reads
# the sources as written, where Unity's RUN_TEST and assertion macros hide the calls their
# bodies make: its misses are reported, not failed.
cmake_minimum_required(VERSION 3.19)
include(${CMAKE_CURRENT_LIST_DIR}/CompareCalls.cmake)

set(root ${WORK}/cjson-1.7.19)
set(unity_tests parse_examples parse_number parse_hex4 parse_string parse_array parse_object
  parse_value print_string print_number print_array print_object print_value misc_tests
  parse_with_opts compare_tests cjson_add readme_examples minify_tests)
set(utils_tests json_patch_tests old_utils_tests misc_utils_tests)
set(flags -O0 -g -fno-inline -fno-omit-frame-pointer -w -std=gnu99)

if(MODE STREQUAL "build")
  if(NOT EXISTS "${TARBALL}")
    message("cJSON tarball not found at ${TARBALL}: skipped")
    return()
  endif()
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}")
  file(ARCHIVE_EXTRACT INPUT "${TARBALL}" DESTINATION "${WORK}")
  if(NOT EXISTS "${root}/cJSON.c")
    message(FATAL_ERROR "${TARBALL} holds no cjson-1.7.19/cJSON.c")
  endif()
  set(includes -I${root} -I${root}/tests)
  # The framework and the utilities once; each test file with them.
  execute_process(
    COMMAND ${CLANG} ${flags} -finstrument-functions ${includes} -c ${root}/tests/unity/src/unity.c
      -o ${WORK}/unity.o
    COMMAND ${CLANG} ${flags} -finstrument-functions ${includes} -c ${root}/cJSON_Utils.c
      -o ${WORK}/cJSON_Utils.o
    RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status STREQUAL "0;0" AND NOT status STREQUAL "0")
    message(FATAL_ERROR "cannot build Unity or cJSON_Utils with clang: ${errors}")
  endif()
  foreach(test IN LISTS unity_tests utils_tests)
    set(objects ${WORK}/unity.o)
    if(test IN_LIST utils_tests)
      list(APPEND objects ${WORK}/cJSON_Utils.o)
    endif()
    execute_process(
      COMMAND ${CLANG} ${flags} -finstrument-functions ${includes} ${root}/tests/${test}.c
        ${objects} ${RECORDER} -rdynamic -pthread -ldl -lm -o ${WORK}/${test}
      RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "cannot build cJSON's ${test} with clang: ${errors}")
    endif()
  endforeach()
  return()
endif()

if(NOT EXISTS "${root}/cJSON.c")
  message("cJSON was not unpacked under ${WORK} (its tarball is missing): skipped")
  return()
endif()
set(recorded 0)
set(pointers 0)
set(listed 0)
set(missing 0)
set(report "")
foreach(test IN LISTS unity_tests utils_tests)
  set(own ${root}/tests/${test}.c ${root}/cJSON.c ${root}/tests/unity/src/unity.c)
  set(sources ${root}/tests/${test}.c ${root}/tests/unity/src/unity.c)
  if(FORM STREQUAL "literal")
    # As written, the test file's `#include "../cJSON.c"` is not followed.
    list(APPEND sources ${root}/cJSON.c)
  endif()
  if(test IN_LIST utils_tests)
    list(APPEND own ${root}/cJSON_Utils.c)
    list(APPEND sources ${root}/cJSON_Utils.c)
  endif()
  compare_calls(PREFIX run PROGRAM ${WORK}/${test} CALLS ${WORK}/${test}.${FORM}.calls
    VANTOR "${VANTOR}" FORM ${FORM} SOURCES ${sources} OWN ${own}
    FLAGS -I${root} -I${root}/tests WORKING_DIRECTORY ${root}/tests)
  message("${test} (${FORM}): recorded ${run_recorded}, through pointers ${run_pointers}, "
    "listed ${run_listed}, missing ${run_missing}")
  math(EXPR recorded "${recorded} + ${run_recorded}")
  math(EXPR pointers "${pointers} + ${run_pointers}")
  math(EXPR listed "${listed} + ${run_listed}")
  math(EXPR missing "${missing} + ${run_missing}")
  if(run_missing_text)
    string(APPEND report "${test}:\n${run_missing_text}")
  endif()
endforeach()

message("cJSON (${FORM}), all tests: recorded ${recorded}, through pointers ${pointers}, "
  "listed ${listed}, missing ${missing}")
if(report)
  message("${report}")
endif()
if(FORM STREQUAL "expanded" AND missing GREATER 0)
  message(FATAL_ERROR "the call graph of cJSON (expanded) lacks ${missing} calls the runs made")
endif()
