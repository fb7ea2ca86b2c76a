# cmake/Install.cmake: installation, the CMake package, pkg-config files, the man page and CPack.
#
# Included once from the top-level CMakeLists.txt after every layer has been
# added, so all library targets exist when this file runs. It owns the install
# layout and the packaging; the library targets themselves belong to their
# layers and are only decorated here (install include directory, export name).
# Every layer may still be missing while the tree is being built up, so each
# target is looked up with if(TARGET ...) and skipped when absent.
#
# Layout (GNUInstallDirs):
#   bin/vantor                              the program            (component "tool")
#   share/man/man1/vantor.1.gz              its manual page        (component "tool")
#   include/vantor/{reader,dispatch,policies,analysis}/   public headers ("development")
#   lib/libvarsel.a, lib/libvantor_*.a      the libraries          ("development")
#   lib/cmake/Vantor/                       find_package(Vantor)   ("development")
#   lib/pkgconfig/*.pc                      pkg-config             ("development")
#
# Consumers include headers from the project root exactly as the tree does
# ("reader/VarselController.hpp"), because include/vantor is the published
# include directory.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VANTOR_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/vantor")
set(VANTOR_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/Vantor")
set(VANTOR_INSTALL_PKGCONFIGDIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")

# Header files a layer keeps to itself: implementation records shared by a
# few .cpp files of one layer. They are never installed, so no public header
# may include one (packaging/ci.sh compiles every installed header alone).
set(VANTOR_PRIVATE_HEADER_PATTERNS
  "*_private.h" "*_private.hpp" "*Private.h" "*Private.hpp"
  "*_internal.h" "*_internal.hpp" "*Internal.hpp"
  CACHE STRING "Glob patterns of headers that are not installed")
mark_as_advanced(VANTOR_PRIVATE_HEADER_PATTERNS)

# --- object modules as static libraries ------------------------------------------
# angleset and shapeset are delivered as object modules; consumers get them as
# static libraries with the same usage requirements. A program that links
# shapeset needs angleset as well (NamePolicy and TemplateArgumentPolicy are
# compiled into angleset only), so the shapeset library carries that
# dependency itself.
function(_vantor_wrap_object_module object_target library_target)
  if(NOT TARGET ${object_target} OR TARGET ${library_target})
    return()
  endif()
  add_library(${library_target} STATIC $<TARGET_OBJECTS:${object_target}>)
  target_include_directories(${library_target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
  get_target_property(public_libs ${object_target} INTERFACE_LINK_LIBRARIES)
  get_target_property(all_libs ${object_target} LINK_LIBRARIES)
  foreach(kind public all)
    if(NOT ${kind}_libs)
      set(${kind}_libs "")
    endif()
    # Entries recorded from another directory come wrapped in ::@(id) markers.
    list(FILTER ${kind}_libs EXCLUDE REGEX "^::@")
  endforeach()
  if(public_libs)
    list(REMOVE_ITEM all_libs ${public_libs})
  endif()
  target_link_libraries(${library_target} PUBLIC ${public_libs} PRIVATE ${all_libs})
endfunction()

_vantor_wrap_object_module(angleset vantor_angleset)
_vantor_wrap_object_module(shapeset vantor_shapeset)
if(TARGET vantor_shapeset AND TARGET vantor_angleset)
  target_link_libraries(vantor_shapeset PUBLIC vantor_angleset)
endif()

# --- which libraries are published -----------------------------------------------
# Target, name under Vantor:: and in pkg-config, one line of description.
set(_vantor_library_table
  "varsel|varsel|varsel|Varsel streaming reader for Tessel documents (libxml2 SAX2)"
  "vantor_dispatch|dispatch|vantor-dispatch|Vantor event-dispatch framework and policy bases"
  "vantor_model|model|vantor-model|Vantor program model records (Variable, Function, Class)"
  "vantor_policies|policies|vantor-policies|Vantor source-structure policies"
  "vantor_angleset|angleset|vantor-angleset|Vantor name and template-argument policies"
  "vantor_shapeset|shapeset|vantor-shapeset|Vantor name and type policies"
  "vantor_analysis|analysis|vantor-analysis|Vantor pointer analysis passes and algorithms")

set(_vantor_libraries "")
foreach(row IN LISTS _vantor_library_table)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 target)
  if(NOT TARGET ${target})
    continue()
  endif()
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|INTERFACE_LIBRARY)$")
    message(AUTHOR_WARNING "Vantor: ${target} is a ${type}; it is not installed as a library")
    continue()
  endif()
  list(GET fields 1 export_name)
  list(GET fields 2 pc_name)
  list(GET fields 3 description)
  list(APPEND _vantor_libraries ${target})
  set(_vantor_export_name_${target} ${export_name})
  set(_vantor_pc_name_${target} ${pc_name})
  set(_vantor_description_${target} "${description}")
endforeach()

# The umbrella target: everything above in one name, Vantor::Vantor.
if(_vantor_libraries AND NOT TARGET vantor_libraries)
  add_library(vantor_libraries INTERFACE)
  target_link_libraries(vantor_libraries INTERFACE ${_vantor_libraries})
  set(_vantor_export_name_vantor_libraries Vantor)
  set(_vantor_pc_name_vantor_libraries vantor)
  set(_vantor_description_vantor_libraries
      "Vantor: Varsel reader, event-dispatch framework, policies and pointer analysis")
endif()
if(TARGET vantor_libraries)
  list(APPEND _vantor_libraries vantor_libraries)
endif()

# --- link closure ----------------------------------------------------------------
# The target one link item names, in <out>: $<LINK_ONLY:...> unwrapped and an
# alias followed. Empty for anything else (plain library names and flags, other
# generator expressions, the ::@ markers of entries recorded in another directory).
function(_vantor_link_target item out)
  string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
  if(item MATCHES "^::@" OR item MATCHES "\\$<" OR NOT TARGET "${item}")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  get_target_property(aliased "${item}" ALIASED_TARGET)
  if(aliased)
    set(item ${aliased})
  endif()
  set(${out} "${item}" PARENT_SCOPE)
endfunction()

# Follows the link libraries of the given targets. Returns, in <out_local>, every
# target of this build they reach (including themselves), and in <out_imported>
# every imported target (libxml2 and the like) they reach.
function(_vantor_link_closure out_local out_imported)
  set(work ${ARGN})
  set(local "")
  set(imported "")
  while(work)
    list(POP_FRONT work item)
    _vantor_link_target("${item}" item)
    if(item STREQUAL "")
      continue()
    endif()
    if(item IN_LIST local OR item IN_LIST imported)
      continue()
    endif()
    get_target_property(is_imported "${item}" IMPORTED)
    if(is_imported)
      list(APPEND imported "${item}")
      get_target_property(libs "${item}" INTERFACE_LINK_LIBRARIES)
      if(libs)
        list(APPEND work ${libs})
      endif()
      continue()
    endif()
    list(APPEND local "${item}")
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(libs "${item}" ${property})
      if(libs)
        list(APPEND work ${libs})
      endif()
    endforeach()
  endwhile()
  set(${out_local} "${local}" PARENT_SCOPE)
  set(${out_imported} "${imported}" PARENT_SCOPE)
endfunction()

# The public include directory of a target must name the source tree only for
# the build; installed consumers see include/vantor. A bare source path would
# make the export fail, so it is wrapped here, and the layer's owner is told.
function(_vantor_prepare_for_export target)
  get_target_property(type ${target} TYPE)
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(NOT dirs)
    set(dirs "")
  endif()
  set(fixed "")
  foreach(dir IN LISTS dirs)
    if(NOT dir MATCHES "\\$<" AND (dir MATCHES "^${PROJECT_SOURCE_DIR}" OR dir MATCHES "^${PROJECT_BINARY_DIR}"))
      message(AUTHOR_WARNING "Vantor: ${target} publishes ${dir} without $<BUILD_INTERFACE:...>")
      set(dir "$<BUILD_INTERFACE:${dir}>")
    endif()
    list(APPEND fixed "${dir}")
  endforeach()
  set(install_dir "$<INSTALL_INTERFACE:${VANTOR_INSTALL_INCLUDEDIR}>")
  if(NOT install_dir IN_LIST fixed)
    list(APPEND fixed "${install_dir}")
  endif()
  set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${fixed}")
  if(DEFINED _vantor_export_name_${target})
    set_property(TARGET ${target} PROPERTY EXPORT_NAME ${_vantor_export_name_${target}})
  endif()
endfunction()

_vantor_link_closure(_vantor_export_targets _vantor_imported_targets ${_vantor_libraries})
list(FILTER _vantor_export_targets EXCLUDE REGEX "^vantor$")

set(_vantor_package_ok TRUE)
set(_vantor_object_targets "")
foreach(target IN LISTS _vantor_export_targets)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    message(AUTHOR_WARNING "Vantor: a library links the executable ${target}; no CMake package")
    set(_vantor_package_ok FALSE)
  elseif(type STREQUAL "OBJECT_LIBRARY")
    # Linked with target_link_libraries rather than $<TARGET_OBJECTS:>; the
    # export then needs the object library too (its objects already sit in
    # the static library, consumers only see its usage requirements).
    list(APPEND _vantor_object_targets ${target})
  endif()
  _vantor_prepare_for_export(${target})
endforeach()

# Dependencies the package config must find before it loads the targets.
set(_vantor_find_dependencies "find_dependency(LibXml2)")
set(_vantor_pc_requires_LibXml2_LibXml2 "libxml-2.0")
set(_vantor_boost_components "")
foreach(imported IN LISTS _vantor_imported_targets)
  if(imported STREQUAL "LibXml2::LibXml2")
    continue()
  elseif(imported MATCHES "^Boost::(.+)$")
    if(NOT CMAKE_MATCH_1 MATCHES "^(boost|headers|disable_autolinking|diagnostic_definitions)$")
      list(APPEND _vantor_boost_components ${CMAKE_MATCH_1})
    endif()
  elseif(imported STREQUAL "Threads::Threads")
    string(APPEND _vantor_find_dependencies "\nfind_dependency(Threads)")
  else()
    message(AUTHOR_WARNING "Vantor: the libraries need ${imported}; no CMake package")
    set(_vantor_package_ok FALSE)
  endif()
endforeach()
if(_vantor_boost_components)
  list(REMOVE_DUPLICATES _vantor_boost_components)
  string(REPLACE ";" " " components "${_vantor_boost_components}")
  string(APPEND _vantor_find_dependencies
         "\nfind_dependency(Boost ${Boost_VERSION_MAJOR}.${Boost_VERSION_MINOR} COMPONENTS ${components})")
elseif(TARGET Boost::headers AND "Boost::headers" IN_LIST _vantor_imported_targets)
  string(APPEND _vantor_find_dependencies
         "\nfind_dependency(Boost ${Boost_VERSION_MAJOR}.${Boost_VERSION_MINOR})")
endif()

# --- the program and its manual page ------------------------------------------------
if(TARGET vantor)
  install(TARGETS vantor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
endif()

set(_vantor_man_page "${PROJECT_SOURCE_DIR}/man/vantor.1")
if(EXISTS "${_vantor_man_page}")
  find_program(VANTOR_GZIP gzip)
  mark_as_advanced(VANTOR_GZIP)
  if(VANTOR_GZIP)
    # Debian ships manual pages compressed; -n keeps the archive reproducible.
    set(_vantor_man_gz "${PROJECT_BINARY_DIR}/man/vantor.1.gz")
    add_custom_command(
      OUTPUT "${_vantor_man_gz}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${PROJECT_BINARY_DIR}/man"
      COMMAND ${CMAKE_COMMAND} -E copy "${_vantor_man_page}" "${PROJECT_BINARY_DIR}/man/vantor.1"
      COMMAND "${VANTOR_GZIP}" -9nf "${PROJECT_BINARY_DIR}/man/vantor.1"
      DEPENDS "${_vantor_man_page}"
      COMMENT "Compressing the vantor(1) manual page"
      VERBATIM)
    add_custom_target(vantor_man_page ALL DEPENDS "${_vantor_man_gz}")
    install(FILES "${_vantor_man_gz}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
  else()
    install(FILES "${_vantor_man_page}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
  endif()
endif()

# --- public headers -------------------------------------------------------------
set(_vantor_exclude_args "")
foreach(pattern IN LISTS VANTOR_PRIVATE_HEADER_PATTERNS)
  list(APPEND _vantor_exclude_args PATTERN "${pattern}" EXCLUDE)
endforeach()
foreach(layer reader dispatch policies analysis)
  if(IS_DIRECTORY "${PROJECT_SOURCE_DIR}/${layer}")
    install(DIRECTORY "${PROJECT_SOURCE_DIR}/${layer}/"
            DESTINATION "${VANTOR_INSTALL_INCLUDEDIR}/${layer}"
            COMPONENT development
            FILES_MATCHING
              PATTERN "*.hpp" PATTERN "*.h" PATTERN "*.def" PATTERN "*.inc"
              ${_vantor_exclude_args})
  endif()
endforeach()

# --- libraries and the CMake package ----------------------------------------------
foreach(target IN LISTS _vantor_libraries)
  add_library(Vantor::${_vantor_export_name_${target}} ALIAS ${target})
endforeach()

if(_vantor_export_targets AND _vantor_package_ok)
  list(REMOVE_ITEM _vantor_export_targets ${_vantor_object_targets})
  install(TARGETS ${_vantor_export_targets}
          EXPORT VantorTargets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
  if(_vantor_object_targets)
    install(TARGETS ${_vantor_object_targets}
            EXPORT VantorTargets
            OBJECTS DESTINATION ${CMAKE_INSTALL_LIBDIR}/vantor/objects COMPONENT development)
  endif()
  install(EXPORT VantorTargets
          NAMESPACE Vantor::
          FILE VantorTargets.cmake
          DESTINATION ${VANTOR_INSTALL_CMAKEDIR}
          COMPONENT development)

  set(VANTOR_FIND_DEPENDENCIES "${_vantor_find_dependencies}")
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
elseif(_vantor_export_targets)
  message(WARNING "Vantor: the libraries cannot be exported (see the warnings above); "
                  "installing the program and headers only")
endif()

# --- pkg-config -------------------------------------------------------------------
# The .pc files locate the prefix relative to their own folder, so a staged or
# moved installation works as well as one under CMAKE_INSTALL_PREFIX.
if(IS_ABSOLUTE "${VANTOR_INSTALL_PKGCONFIGDIR}")
  set(VANTOR_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH _vantor_up "/root/${VANTOR_INSTALL_PKGCONFIGDIR}" "/root")
  string(REGEX REPLACE "/$" "" _vantor_up "${_vantor_up}")
  set(VANTOR_PC_PREFIX "\${pcfiledir}/${_vantor_up}")
endif()
foreach(dir INCLUDEDIR LIBDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(VANTOR_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(VANTOR_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
set(VANTOR_PC_INCLUDEDIR "${VANTOR_PC_INCLUDEDIR}/vantor")

# pkg-config names one target requires: the published libraries it links
# directly, libxml2, and what object libraries folded into it require.
function(_vantor_pc_requires target out)
  set(requires "")
  get_target_property(libs ${target} LINK_LIBRARIES)
  get_target_property(interface_libs ${target} INTERFACE_LINK_LIBRARIES)
  foreach(lib IN LISTS libs interface_libs)
    _vantor_link_target("${lib}" lib)
    if(lib STREQUAL "")
      continue()
    endif()
    if(lib STREQUAL "LibXml2::LibXml2")
      list(APPEND requires libxml-2.0)
    elseif(DEFINED _vantor_pc_name_${lib})
      list(APPEND requires ${_vantor_pc_name_${lib}})
    else()
      get_target_property(is_imported "${lib}" IMPORTED)
      get_target_property(type "${lib}" TYPE)
      if(NOT is_imported AND type MATCHES "^(OBJECT|INTERFACE)_LIBRARY$")
        _vantor_pc_requires(${lib} nested)
        list(APPEND requires ${nested})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES requires)
  list(REMOVE_ITEM requires ${_vantor_pc_name_${target}})
  set(${out} "${requires}" PARENT_SCOPE)
endfunction()

foreach(target IN LISTS _vantor_libraries)
  set(VANTOR_PC_NAME ${_vantor_pc_name_${target}})
  set(VANTOR_PC_DESCRIPTION "${_vantor_description_${target}}")
  _vantor_pc_requires(${target} requires)
  string(REPLACE ";" ", " VANTOR_PC_REQUIRES "${requires}")
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(VANTOR_PC_LIBS "")
  else()
    get_target_property(output_name ${target} OUTPUT_NAME)
    if(NOT output_name)
      set(output_name ${target})
    endif()
    set(VANTOR_PC_LIBS "-L\${libdir} -l${output_name}")
  endif()
  configure_file("${CMAKE_CURRENT_LIST_DIR}/vantor-library.pc.in"
                 "${PROJECT_BINARY_DIR}/package/${VANTOR_PC_NAME}.pc" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/package/${VANTOR_PC_NAME}.pc"
          DESTINATION ${VANTOR_INSTALL_PKGCONFIGDIR}
          COMPONENT development)
endforeach()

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
vantor reads a C or C++ program already converted into Tessel XML, walks it
twice as a stream of SAX2 events and reports which pointer and reference
variables may point to which variables, as a text report or as a GraphViz
digraph.")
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
  set(_vantor_tool_depends "libc6, libgcc-s1, libstdc++6"
      "libxml2 (>= ${LIBXML2_VERSION_STRING})")
  if(Boost_VERSION_STRING)
    list(APPEND _vantor_tool_depends
         "libboost-program-options${Boost_VERSION_MAJOR}.${Boost_VERSION_MINOR}.${Boost_VERSION_PATCH}")
  endif()
  string(REPLACE ";" ", " CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS "${_vantor_tool_depends}")
endif()

include(CPack)
