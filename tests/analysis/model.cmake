# Tests of the program model records.
vantor_add_test(vantor_model_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/VariableTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FunctionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClassTest.cpp
  LIBS vantor_model)
