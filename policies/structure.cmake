# The source-structure policies: declarations, parameters, function
# signatures, classes and calls.
add_library(vantor_policies STATIC
  ${CMAKE_CURRENT_LIST_DIR}/DeclTypePolicy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParamTypePolicy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FunctionSignaturePolicy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClassPolicy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CallPolicy.cpp)
target_include_directories(vantor_policies PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
target_link_libraries(vantor_policies PUBLIC vantor_model vantor_dispatch)
