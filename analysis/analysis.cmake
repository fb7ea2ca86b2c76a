# The pointer analysis: scopes and trackers, the two passes, the points-to
# algorithms and their output. The model records come from vantor_model.
add_library(vantor_analysis STATIC
  ${CMAKE_CURRENT_LIST_DIR}/DeclFrame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeclStack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FunctionTracker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClassTracker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VantorAndersen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VantorDeclPolicy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VantorPolicy.cpp)
target_include_directories(vantor_analysis PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
target_link_libraries(vantor_analysis PUBLIC vantor_policies vantor_model)
