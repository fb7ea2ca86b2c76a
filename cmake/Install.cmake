# cmake/Install.cmake: installation, the CMake package, pkg-config files, the man page and CPack.
#
# Included once from the top-level CMakeLists.txt after every layer has been
# added. The libraries and their public header lists belong to their layers
# (each folder's CMakeLists.txt names its headers in a HEADERS file set); this
# file only says where they go.
#
# Layout (GNUInstallDirs):
#   bin/vantor                              the program            (component "tool")
#   bin/vantor-mark                         C/C++ to Tessel        (component "tool", with the front end)
#   share/man/man1/vantor{,-mark}.1.gz      their manual pages     (component "tool")
#   include/vantor/<layer>/...              public headers         ("development")
#   lib/libvarsel.a, lib/libvantor_*.a      the libraries          ("development")
#   lib/cmake/Vantor/                       find_package(Vantor)   ("development")
#   lib/pkgconfig/*.pc                      pkg-config             ("development")
#
# Consumers include headers from the published root exactly as the tree does
# ("reader/VarselController.hpp"): include/vantor is the include directory.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VANTOR_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/vantor")
set(VANTOR_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/Vantor")
set(VANTOR_INSTALL_PKGCONFIGDIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")

# --- the published libraries -----------------------------------------------------
# Vantor::<name> in the package; the same names work inside this build.
set(_vantor_exported
  varsel:varsel vantor_dispatch:dispatch vantor_model:model vantor_policies:policies
  vantor_angleset:angleset vantor_shapeset:shapeset vantor_solver:solver
  vantor_analysis:analysis vantor_wholeprogram:wholeprogram vantor_libraries:Vantor)

# Vantor::Vantor: every library above in one name.
add_library(vantor_libraries INTERFACE)
target_link_libraries(vantor_libraries INTERFACE varsel vantor_dispatch vantor_model
  vantor_policies vantor_angleset vantor_shapeset vantor_solver vantor_analysis
  vantor_wholeprogram)

set(_vantor_library_targets "")
foreach(pair IN LISTS _vantor_exported)
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 target)
  list(GET pair 1 name)
  set_property(TARGET ${target} PROPERTY EXPORT_NAME ${name})
  add_library(Vantor::${name} ALIAS ${target})
  list(APPEND _vantor_library_targets ${target})
endforeach()

install(TARGETS ${_vantor_library_targets}
        EXPORT VantorTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        FILE_SET HEADERS DESTINATION ${VANTOR_INSTALL_INCLUDEDIR} COMPONENT development
        INCLUDES DESTINATION ${VANTOR_INSTALL_INCLUDEDIR})
install(EXPORT VantorTargets
        NAMESPACE Vantor::
        FILE VantorTargets.cmake
        DESTINATION ${VANTOR_INSTALL_CMAKEDIR}
        COMPONENT development)

# Headers that moved to a folder of their own keep a forwarding header at their
# old path for one release, so consumers that include them by it still build.
set(_vantor_moved_headers
  solver:ConstraintGraph solver:ConstraintSolver solver:ObjectTable solver:PointsToSet
  solver:SolverStorage
  wholeprogram:ConstraintCollector wholeprogram:DeclarationReader
  wholeprogram:ExpressionReader wholeprogram:LibrarySummaries wholeprogram:MarkupDeclarators
  wholeprogram:NamespacePath wholeprogram:ProgramDeclarations wholeprogram:ProgramFacts
  wholeprogram:WholeProgramAnalysis wholeprogram:WholeProgramReport)
foreach(pair IN LISTS _vantor_moved_headers)
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 folder)
  list(GET pair 1 header)
  set(_vantor_forward "${PROJECT_BINARY_DIR}/forwarding/analysis/${header}.hpp")
  file(CONFIGURE OUTPUT "${_vantor_forward}"
       CONTENT "#include \"${folder}/${header}.hpp\"  // moved there; this path goes in 0.2\n")
  install(FILES "${_vantor_forward}"
          DESTINATION ${VANTOR_INSTALL_INCLUDEDIR}/analysis
          COMPONENT development)
endforeach()

configure_package_config_file(
  "${CMAKE_CURRENT_LIST_DIR}/VantorConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/package/VantorConfig.cmake"
  INSTALL_DESTINATION ${VANTOR_INSTALL_CMAKEDIR}
  PATH_VARS VANTOR_INSTALL_INCLUDEDIR)
# 0.x releases make no promise across minor versions.
write_basic_package_version_file(
  "${PROJECT_BINARY_DIR}/package/VantorConfigVersion.cmake"
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMinorVersion)
install(FILES "${PROJECT_BINARY_DIR}/package/VantorConfig.cmake"
              "${PROJECT_BINARY_DIR}/package/VantorConfigVersion.cmake"
        DESTINATION ${VANTOR_INSTALL_CMAKEDIR}
        COMPONENT development)

# --- pkg-config -------------------------------------------------------------------
# The .pc files locate the prefix relative to their own folder, so a staged or
# moved installation works as well as one under CMAKE_INSTALL_PREFIX.
file(RELATIVE_PATH _vantor_up "/${VANTOR_INSTALL_PKGCONFIGDIR}" "/")
set(VANTOR_PC_PREFIX "\${pcfiledir}/${_vantor_up}")
string(REGEX REPLACE "/$" "" VANTOR_PC_PREFIX "${VANTOR_PC_PREFIX}")
set(VANTOR_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
set(VANTOR_PC_INCLUDEDIR "\${prefix}/${VANTOR_INSTALL_INCLUDEDIR}")

# vantor_pkg_config(<name> <library or ""> <requires> <description>)
function(vantor_pkg_config name library requires description)
  set(VANTOR_PC_NAME ${name})
  set(VANTOR_PC_REQUIRES "${requires}")
  set(VANTOR_PC_DESCRIPTION "${description}")
  set(VANTOR_PC_LIBS "")
  if(library)
    set(VANTOR_PC_LIBS "-L\${libdir} -l${library}")
  endif()
  configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/vantor-library.pc.in"
                 "${PROJECT_BINARY_DIR}/package/${name}.pc" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/package/${name}.pc"
          DESTINATION ${VANTOR_INSTALL_PKGCONFIGDIR}
          COMPONENT development)
endfunction()

vantor_pkg_config(varsel varsel "libxml-2.0"
  "Varsel streaming reader for Tessel documents (libxml2 SAX2)")
vantor_pkg_config(vantor-dispatch vantor_dispatch "varsel, libxml-2.0"
  "Vantor event-dispatch framework and policy bases")
vantor_pkg_config(vantor-model vantor_model ""
  "Vantor program model records (Variable, Function, Class)")
vantor_pkg_config(vantor-policies vantor_policies "vantor-model, vantor-dispatch"
  "Vantor source-structure policies")
vantor_pkg_config(vantor-angleset vantor_angleset "vantor-dispatch"
  "Vantor name and template-argument policies")
vantor_pkg_config(vantor-shapeset vantor_shapeset "vantor-dispatch, vantor-angleset"
  "Vantor name and type policies")
vantor_pkg_config(vantor-solver vantor_solver ""
  "Vantor inclusion-constraint solver for points-to analysis")
vantor_pkg_config(vantor-analysis vantor_analysis "vantor-policies, vantor-model, vantor-solver"
  "Vantor pointer analysis passes and algorithms")
vantor_pkg_config(vantor-wholeprogram vantor_wholeprogram "vantor-policies, vantor-model, vantor-solver"
  "Vantor whole-program points-to analysis over Tessel markup")
vantor_pkg_config(vantor "" "varsel, vantor-dispatch, vantor-model, vantor-policies, vantor-angleset, vantor-shapeset, vantor-solver, vantor-analysis, vantor-wholeprogram"
  "Vantor: Varsel reader, event-dispatch framework, policies and pointer analysis")

# --- the programs and their manual pages --------------------------------------------
install(TARGETS vantor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
# vantor-mark beside vantor: vantor runs it from its own folder for source inputs.
set(_vantor_man_pages vantor)
if(TARGET vantor-mark)
  install(TARGETS vantor-mark RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
  list(APPEND _vantor_man_pages vantor-mark)
endif()

# Debian ships manual pages compressed; -n keeps the archive reproducible.
find_program(VANTOR_GZIP gzip REQUIRED)
mark_as_advanced(VANTOR_GZIP)
set(_vantor_man_outputs)
foreach(page IN LISTS _vantor_man_pages)
  set(_vantor_man_gz "${PROJECT_BINARY_DIR}/man/${page}.1.gz")
  add_custom_command(
    OUTPUT "${_vantor_man_gz}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${PROJECT_BINARY_DIR}/man"
    COMMAND ${CMAKE_COMMAND} -E copy "${PROJECT_SOURCE_DIR}/man/${page}.1" "${PROJECT_BINARY_DIR}/man/${page}.1"
    COMMAND "${VANTOR_GZIP}" -9nf "${PROJECT_BINARY_DIR}/man/${page}.1"
    DEPENDS "${PROJECT_SOURCE_DIR}/man/${page}.1"
    COMMENT "Compressing the ${page}(1) manual page"
    VERBATIM)
  list(APPEND _vantor_man_outputs "${_vantor_man_gz}")
  install(FILES "${_vantor_man_gz}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
endforeach()
add_custom_target(vantor_man_page ALL DEPENDS ${_vantor_man_outputs})

# --- CPack: Debian packages -------------------------------------------------------
# Two packages, as Debian splits tools from development files:
#   vantor      the program and its manual page
#   vantor-dev  headers, static libraries, CMake package and pkg-config files
set(VANTOR_PACKAGE_CONTACT "Vantor maintainers <vantor@localhost>"
    CACHE STRING "Maintainer written into the Debian packages")
set(CPACK_PACKAGE_NAME vantor)
set(CPACK_PACKAGE_VENDOR "Vantor")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VANTOR_PACKAGE_CONTACT}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/out/" "\\\\.swp$")
set(CPACK_COMPONENTS_ALL tool development)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# Each description opens with the package's one-line summary; CPack indents
# the lines after it as Debian's extended description.
set(CPACK_COMPONENT_TOOL_DISPLAY_NAME "vantor program")
set(CPACK_COMPONENT_TOOL_DESCRIPTION
"static pointer analysis for C and C++ over Tessel markup
vantor reads a C or C++ program, as source files or already converted into
Tessel XML, walks it twice as a stream of SAX2 events and reports which
pointer and reference variables may point to which variables, as a text
report or as a GraphViz digraph. vantor-mark converts C and C++ source files
into Tessel with clang's libraries.")
set(CPACK_COMPONENT_DEVELOPMENT_DISPLAY_NAME "Vantor development files")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
"Vantor libraries for building analyses over Tessel markup
The Varsel streaming reader for Tessel documents, the event-dispatch
framework with its policies and the pointer analysis, as static libraries
with headers, a CMake package (find_package(Vantor)) and pkg-config files.")

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME vantor)
set(CPACK_DEBIAN_TOOL_PACKAGE_SUGGESTS graphviz)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME vantor-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libxml2-dev (>= ${LIBXML2_VERSION_STRING})")

# The program's run-time dependencies: dpkg-shlibdeps reads them off the
# binary when it is available; otherwise they are written out here.
find_program(VANTOR_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(VANTOR_DPKG_SHLIBDEPS)
if(VANTOR_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_TOOL_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS
      "libc6, libgcc-s1, libstdc++6, libxml2 (>= ${LIBXML2_VERSION_STRING}), libboost-program-options${Boost_VERSION_MAJOR}.${Boost_VERSION_MINOR}.${Boost_VERSION_PATCH}")
  if(TARGET vantor-mark)
    string(APPEND CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS ", libclang-cpp14, libllvm14")
  endif()
endif()

include(CPack)
