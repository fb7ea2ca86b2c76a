# The program model records: Variable, Function and Class.
#
# They are built from the policy records (DeclData, SignatureData), which are
# header-only and need nothing linked; the structure policies in turn link
# this library, since ClassPolicy collects Class records.
add_library(vantor_model STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Variable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Function.cpp)
target_include_directories(vantor_model PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
target_link_libraries(vantor_model PUBLIC vantor_dispatch)
