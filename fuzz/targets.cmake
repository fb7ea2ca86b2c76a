# targets.cmake - the fuzz targets and the libraries each one links.
#
# Shared by fuzz/CMakeLists.txt (libFuzzer programs, fuzz builds only) and fuzz/replay.cmake
# (replay programs for the normal test suite). A target whose libraries are not part of the
# build yet is left out, so the tree stays configurable while layers are being written.
set(VANTOR_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

# vantor_fuzz_target(<name> LIBS <targets...>)
macro(vantor_fuzz_target name)
  cmake_parse_arguments(VFT "" "" "LIBS" ${ARGN})
  set(_vft_ready TRUE)
  foreach(_vft_lib IN LISTS VFT_LIBS)
    if(NOT TARGET ${_vft_lib})
      set(_vft_ready FALSE)
    endif()
  endforeach()
  if(_vft_ready)
    list(APPEND VANTOR_FUZZ_TARGETS ${name})
    set(VANTOR_FUZZ_LIBS_${name} ${VFT_LIBS})
  else()
    message(STATUS "fuzz target ${name} skipped: needs ${VFT_LIBS}")
  endif()
endmacro()

set(VANTOR_FUZZ_TARGETS)
vantor_fuzz_target(fuzz_varsel_memory LIBS varsel)
vantor_fuzz_target(fuzz_varsel_controller LIBS varsel)
vantor_fuzz_target(fuzz_varsel_sources LIBS varsel)
vantor_fuzz_target(fuzz_varsel_parallel LIBS varsel)
vantor_fuzz_target(fuzz_vantor_analysis LIBS vantor_driver)
