# Tests of the analysis layer: scopes and trackers, the points-to algorithm
# and its output, and both passes run in-process over small documents.
vantor_add_test(vantor_analysis_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ScopeAndTrackerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VantorAndersenTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PassesTest.cpp
  LIBS vantor_analysis varsel)
