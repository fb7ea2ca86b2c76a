# replay.cmake - the fuzz targets as ordinary regression programs.
#
# Included from the test suite (tests/tools/CMakeLists.txt) in every build. Each target is
# linked with replay_main.cpp instead of libFuzzer and registered with CTest over its seed
# corpus, its saved crashing inputs (fuzz/regressions/<target>) and the bundled examples.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)

foreach(target IN LISTS VANTOR_FUZZ_TARGETS)
  string(REGEX REPLACE "^fuzz_" "replay_" replay ${target})
  add_executable(${replay} ${VANTOR_FUZZ_DIR}/${target}.cpp ${VANTOR_FUZZ_DIR}/replay_main.cpp)
  target_link_libraries(${replay} PRIVATE ${VANTOR_FUZZ_LIBS_${target}})
  target_include_directories(${replay} PRIVATE ${PROJECT_SOURCE_DIR})

  set(inputs ${VANTOR_FUZZ_DIR}/corpus/${target})
  foreach(extra ${VANTOR_FUZZ_DIR}/regressions/${target} ${PROJECT_SOURCE_DIR}/examples)
    if(IS_DIRECTORY ${extra})
      list(APPEND inputs ${extra})
    endif()
  endforeach()
  add_test(NAME ${replay} COMMAND ${replay} ${inputs} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endforeach()
