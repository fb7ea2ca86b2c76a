# Tests of the angleset and shapeset modules: NamePolicy, TypePolicy and
# TemplateArgumentPolicy driven through the real reader and dispatcher. The
# program links both modules together, as every user of shapeset must.
vantor_add_test(ShapesTests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/NamePolicyTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TemplateArgumentPolicyTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TypePolicyTest.cpp
  LIBS shapeset angleset vantor_dispatch varsel)
