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

# The program on the streams of a real command line: failing standard
# output, standard input, several inputs, the progress line on a terminal.
vantor_add_test(vantor_command_line_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommandLineTest.cpp
  LIBS util)
target_include_directories(vantor_command_line_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(vantor_command_line_tests PRIVATE VANTOR_BINARY="$<TARGET_FILE:vantor>")
add_dependencies(vantor_command_line_tests vantor)

vantor_add_test(vantor_joining_dispatcher_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/JoiningDispatcherTest.cpp
  LIBS vantor_driver)
