# check_program.cmake - the soundness test of the call graph on one corpus program.
#
#   cmake -DPROGRAM=<instrumented exe> -DNAME=<program> -DFORM=literal|expanded
#         -DVANTOR=<vantor> -DSOURCES=<a|b|...> -DINCLUDE=<dir> -DKNOWN=<known_misses.txt>
#         -P check_program.cmake
#
# Runs the program built with call_recorder.c, compares every call it made between two of
# its analysed functions with `vantor -w --callgraph --json` (with --expanded for that form)
# and fails when the graph lacks one, naming the caller, the callee and the call site. A miss
# listed in KNOWN for this program and form is reported and accepted; a listed miss the graph
# now has fails too, so the list stays true.
cmake_minimum_required(VERSION 3.19)
include(${CMAKE_CURRENT_LIST_DIR}/CompareCalls.cmake)

string(REPLACE "|" ";" sources "${SOURCES}")
compare_calls(PREFIX run PROGRAM "${PROGRAM}" CALLS "${PROGRAM}.${FORM}.calls"
  VANTOR "${VANTOR}" FORM ${FORM} SOURCES ${sources} OWN ${sources} FLAGS "-I${INCLUDE}")

set(known "")
if(EXISTS "${KNOWN}")
  file(STRINGS "${KNOWN}" entries REGEX "^${NAME} ${FORM} ")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^${NAME} ${FORM} ([^#]*[^ #]) *(#.*)?$" "\\1" key "${entry}")
    list(APPEND known "${key}")
  endforeach()
endif()

set(failures "")
foreach(key IN LISTS run_missing_keys)
  if(NOT key IN_LIST known)
    string(APPEND failures "x")
  endif()
endforeach()
set(stale "")
foreach(key IN LISTS known)
  if(NOT key IN_LIST run_missing_keys)
    string(APPEND stale "  listed in ${KNOWN} but now in the call graph: ${key}\n")
  endif()
endforeach()

message("${NAME} (${FORM}): recorded ${run_recorded}, through pointers ${run_pointers}, "
  "listed ${run_listed}, missing ${run_missing}")
if(run_missing_text)
  message("${run_missing_text}")
endif()
if(failures OR stale)
  message(FATAL_ERROR "${stale}the call graph of ${NAME} (${FORM}) lacks calls the run made")
endif()
