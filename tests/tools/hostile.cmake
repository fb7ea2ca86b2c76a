# hostile.cmake - hostile and broken documents through the real vantor binary.
#
# Included by tests/tools/CMakeLists.txt. Builds one GoogleTest program that runs the
# `vantor` target's executable in bounded child processes; it needs that target, so it is
# skipped while the driver is not part of the build. The fuzz targets' replay programs run
# the saved fuzz inputs as regression tests alongside.
include(${PROJECT_SOURCE_DIR}/fuzz/replay.cmake)

if(NOT TARGET vantor)
  message(STATUS "hostile-input tests skipped: no vantor target")
  return()
endif()

vantor_add_test(hostile_input_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/hostile/HostileInputTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hostile/ChildProcess.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hostile/HostileDocuments.cpp
  LIBS)
target_compile_definitions(hostile_input_test PRIVATE
  VANTOR_BINARY="$<TARGET_FILE:vantor>"
  HOSTILE_DATA_DIR="${CMAKE_CURRENT_LIST_DIR}/hostile/data")
# The program under test must be current whenever its tests are built.
add_dependencies(hostile_input_test vantor)

# The end-to-end examples and the hostile documents under valgrind's memcheck: no invalid
# access, no use of uninitialised memory, no definite or possible leak, on the success path
# and on every failure path. One test per document so that CTest runs them side by side.
# Sanitizer builds skip them: valgrind cannot run AddressSanitizer programs, and there
# the sanitizers check the same runs.
find_program(VALGRIND_EXECUTABLE valgrind)
if(VALGRIND_EXECUTABLE AND NOT VANTOR_SANITIZE AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  set(_hostile_data ${CMAKE_CURRENT_LIST_DIR}/hostile/data)
  file(GLOB _memcheck_examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.xml)
  set(_memcheck_accepted ${_memcheck_examples})
  foreach(name pointer_facts root_not_unit root_not_unit_empty archive_zero_units
               archive_zero_units_meta archive_two_units)
    list(APPEND _memcheck_accepted ${_hostile_data}/${name}.xml)
  endforeach()
  set(_memcheck_rejected)
  foreach(name billion_laughs doctype_plain truncated undefined_entity mismatched_tag second_root)
    list(APPEND _memcheck_rejected ${_hostile_data}/${name}.xml)
  endforeach()
  list(APPEND _memcheck_rejected ${CMAKE_CURRENT_BINARY_DIR}/no-such-document.xml)

  foreach(status 0 1)
    if(status EQUAL 0)
      set(_documents ${_memcheck_accepted})
    else()
      set(_documents ${_memcheck_rejected})
    endif()
    foreach(document IN LISTS _documents)
      get_filename_component(_stem ${document} NAME_WE)
      get_filename_component(_folder ${document} DIRECTORY)
      get_filename_component(_folder ${_folder} NAME)
      add_test(NAME memcheck.${_folder}.${_stem}
        COMMAND ${CMAKE_CURRENT_LIST_DIR}/hostile/memcheck.sh ${VALGRIND_EXECUTABLE}
                $<TARGET_FILE:vantor> ${status} ${document}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    endforeach()
  endforeach()
endif()
