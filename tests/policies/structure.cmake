# Tests of the source-structure policies, driven through the real reader and
# event dispatcher.
vantor_add_test(vantor_structure_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DeclTypePolicyTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParamTypePolicyTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FunctionSignaturePolicyTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClassPolicyTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CallPolicyTest.cpp
  LIBS vantor_policies varsel)
