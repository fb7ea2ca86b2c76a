# tests/support/TesselEntities.cmake - the tessel_entities library (TesselEntities.cpp):
# Tessel's character references, written and read back. Included by tests/support and by
# bench/, whichever comes first defining the target, so that the benchmark builds it with
# the tests turned off.
if(NOT TARGET tessel_entities)
  add_library(tessel_entities STATIC ${CMAKE_CURRENT_LIST_DIR}/TesselEntities.cpp)
  target_include_directories(tessel_entities PUBLIC ${PROJECT_SOURCE_DIR})
endif()
