# hostile.cmake - hostile and broken documents through the real vantor binary.
#
# Included by tests/tools/CMakeLists.txt. Builds one GoogleTest program that runs the
# `vantor` target's executable in bounded child processes; it needs that target, so it is
# skipped while the driver is not part of the build.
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
