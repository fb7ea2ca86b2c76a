# The name, type and template-argument policies: two object modules on top
# of the event-dispatch framework, neither of them linked into `vantor`.
#
#   angleset  NamePolicy and TemplateArgumentPolicy, which create each other
#             as children and so form one module.
#   shapeset  TypePolicy. Its NamePolicy children, and the template-argument
#             policies those create, come from angleset: a program that
#             links shapeset links angleset as well. NamePolicy is compiled
#             into angleset only, so linking both modules never defines it
#             twice.
add_library(angleset OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/NamePolicy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TemplateArgumentPolicy.cpp)
add_library(shapeset OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/TypePolicy.cpp)

foreach(module angleset shapeset)
  target_include_directories(${module} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
  target_link_libraries(${module} PUBLIC vantor_dispatch)
  set_target_properties(${module} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endforeach()
