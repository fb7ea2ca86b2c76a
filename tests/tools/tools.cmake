# End-to-end tests of the vantor program: the real binary, run as a child
# process on the bundled examples and on fixtures under tests/tools/data.
if(NOT TARGET vantor)
  message(STATUS "vantor program tests skipped: no vantor target")
  return()
endif()

vantor_add_test(vantor_program_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/VantorProgramTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProgramRun.cpp
  LIBS)
target_compile_definitions(vantor_program_tests PRIVATE VANTOR_BINARY="$<TARGET_FILE:vantor>")
# The program under test must be current whenever its tests are built.
add_dependencies(vantor_program_tests vantor)
