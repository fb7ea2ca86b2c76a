# CompareCalls.cmake - compares the calls one instrumented run recorded with the call graph of
# `vantor -w --callgraph --json` on the same sources.
#
# Included by the test scripts beside it; defines compare_calls(). The run's file comes from
# call_recorder.c. Its addresses are named through the program's own symbol table (`nm -l -C`,
# which also names static functions and gives each its file and line), relative to the
# recorder's anchor; call sites are named with addr2line. A recorded pair counts when both
# functions are defined in one of the OWN files: calls into and inside the C library or the
# C++ standard library are not the analysis's to list.
#
# Calls between the compiler's variants of one constructor or destructor, and calls of
# members the compiler generated (whose definition line does not name them), are left out.
#
# A call the library makes back into the program (recorded with the program function that
# called the library as its caller) is listed when the graph has the library function calling
# the callee and the caller calling the library function.
#
# A recorded pair goes "through a pointer" when the graph lists it only as an indirect edge,
# or, when the graph lacks it, when the source line of its call site does not name the
# callee before a parenthesis (and always when a library called it back).

# compare_calls(PREFIX <var> PROGRAM <exe> CALLS <file> VANTOR <exe> FORM literal|expanded
#               SOURCES <analysed files...> OWN <files...> [FLAGS <compiler flags...>]
#               [WORKING_DIRECTORY <dir>] [ARGS <program arguments...>])
# Runs the program, analyses the sources and sets in the caller's scope:
#   <var>_recorded <var>_pointers <var>_listed <var>_missing   counts
#   <var>_missing_text                                          one line per missing pair
#   <var>_missing_keys                                          "caller -> callee" per pair
function(compare_calls)
  cmake_parse_arguments(ARG "" "PREFIX;PROGRAM;CALLS;VANTOR;FORM;WORKING_DIRECTORY"
    "SOURCES;OWN;FLAGS;ARGS" ${ARGN})
  if(NOT ARG_WORKING_DIRECTORY)
    get_filename_component(ARG_WORKING_DIRECTORY "${ARG_PROGRAM}" DIRECTORY)
  endif()

  # The run.
  file(REMOVE "${ARG_CALLS}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "VANTOR_CALLS_FILE=${ARG_CALLS}"
    "${ARG_PROGRAM}" ${ARG_ARGS}
    WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}"
    RESULT_VARIABLE status OUTPUT_VARIABLE run_out ERROR_VARIABLE run_out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARG_PROGRAM} failed (${status}):\n${run_out}")
  endif()
  if(NOT EXISTS "${ARG_CALLS}")
    message(FATAL_ERROR "${ARG_PROGRAM} wrote no calls to ${ARG_CALLS}: is it instrumented?")
  endif()

  # The program's functions: file address -> name, file, line.
  execute_process(COMMAND nm -l -C --defined-only "${ARG_PROGRAM}"
    RESULT_VARIABLE status OUTPUT_VARIABLE symbols ERROR_VARIABLE nm_err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${ARG_PROGRAM}: ${nm_err}")
  endif()
  set(own_files "")
  foreach(own IN LISTS ARG_OWN)
    get_filename_component(real "${own}" REALPATH)
    list(APPEND own_files "${real}")
  endforeach()
  string(REPLACE ";" "\\;" symbols "${symbols}")
  string(REPLACE "\n" ";" symbols "${symbols}")
  set(anchor_file "")
  foreach(symbol IN LISTS symbols)
    if(symbol MATCHES "^([0-9a-f]+) [TtWw] vantor_calls_anchor")
      math(EXPR anchor_file "0x${CMAKE_MATCH_1}" OUTPUT_FORMAT HEXADECIMAL)
    elseif(symbol MATCHES "^([0-9a-f]+) [TtWw] ([^\t]+)\t(.+):([0-9]+)$")
      set(name "${CMAKE_MATCH_2}")
      set(path "${CMAKE_MATCH_3}")
      set(line "${CMAKE_MATCH_4}")
      math(EXPR address "0x${CMAKE_MATCH_1}" OUTPUT_FORMAT HEXADECIMAL)
      if(NOT DEFINED real_${path})
        get_filename_component(real_${path} "${path}" REALPATH)
      endif()
      if("${real_${path}}" IN_LIST own_files)
        _calls_plain_name(name "${name}")
        set(sym_${address} "${name}")
        set(sym_where_${address} "${path}:${line}")
      endif()
    endif()
  endforeach()
  if(anchor_file STREQUAL "")
    message(FATAL_ERROR "${ARG_PROGRAM} has no vantor_calls_anchor: not linked with call_recorder.c")
  endif()

  # The recorded pairs of the program's own functions.
  file(STRINGS "${ARG_CALLS}" lines)
  set(pairs "")
  set(sites "")
  set(delta "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^anchor ([0-9a-f]+)$")
      math(EXPR delta "0x${CMAKE_MATCH_1} - ${anchor_file}")
    elseif(line MATCHES "^call ([0-9a-f]+) ([0-9a-f]+) ([0-9a-f]+) ([01]) ")
      set(inside ${CMAKE_MATCH_4})
      math(EXPR caller "0x${CMAKE_MATCH_1} - ${delta}" OUTPUT_FORMAT HEXADECIMAL)
      math(EXPR callee "0x${CMAKE_MATCH_2} - ${delta}" OUTPUT_FORMAT HEXADECIMAL)
      # The return address follows the call: one byte back lies inside the call.
      math(EXPR site "0x${CMAKE_MATCH_3} - ${delta} - 1" OUTPUT_FORMAT HEXADECIMAL)
      # Two functions of one name are the compiler's variants of one constructor or
      # destructor (the deleting destructor calls the complete one): not a call the source
      # makes. A member whose definition line does not name it was generated by the compiler.
      set(counts FALSE)
      if(DEFINED sym_${caller} AND DEFINED sym_${callee})
        set(counts TRUE)
        if(NOT caller STREQUAL callee AND sym_${caller} STREQUAL sym_${callee})
          set(counts FALSE)
        endif()
        foreach(end ${caller} ${callee})
          if(counts AND sym_${end} MATCHES "::")
            _calls_line_names(named "${sym_where_${end}}" "${sym_${end}}")
            if(NOT named)
              set(counts FALSE)
            endif()
          endif()
        endforeach()
      endif()
      if(counts)
        set(key "${sym_${caller}} -> ${sym_${callee}}")
        string(MD5 hash "${key}")
        if(NOT DEFINED pair_${hash})
          set(pair_${hash} "${key}")
          set(pair_callee_${hash} "${sym_${callee}}")
          set(pair_where_${hash} "caller defined at ${sym_where_${caller}}, callee at ${sym_where_${callee}}")
          set(pair_inside_${hash} ${inside})
          _calls_special_member(pair_special_${hash} "${sym_${callee}}")
          set(pair_site_${hash} ${site})
          list(APPEND pairs ${hash})
          if(inside)
            list(APPEND sites ${site})
          endif()
        endif()
      endif()
    endif()
  endforeach()

  # The call sites' files and lines, all at once.
  if(sites)
    execute_process(COMMAND addr2line -e "${ARG_PROGRAM}" ${sites}
      OUTPUT_VARIABLE site_lines RESULT_VARIABLE status)
    string(REPLACE ";" "\\;" site_lines "${site_lines}")
    string(REPLACE "\n" ";" site_lines "${site_lines}")
    set(index 0)
    foreach(site IN LISTS sites)
      list(GET site_lines ${index} where)
      string(REGEX REPLACE " \\(discriminator [0-9]+\\)$" "" where "${where}")
      set(site_where_${site} "${where}")
      math(EXPR index "${index} + 1")
    endforeach()
  endif()

  # The call graph.
  set(command "${ARG_VANTOR}" -w --callgraph --json)
  if(ARG_FORM STREQUAL "expanded")
    list(APPEND command --expanded)
  endif()
  list(APPEND command ${ARG_SOURCES})
  if(ARG_FLAGS)
    list(APPEND command -- ${ARG_FLAGS})
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE json
    ERROR_VARIABLE vantor_err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "vantor failed (${status}) on ${ARG_SOURCES}:\n${vantor_err}")
  endif()
  string(JSON calls ERROR_VARIABLE json_err GET "${json}" calls)
  if(json_err)
    message(FATAL_ERROR "vantor wrote no call graph: ${json_err}")
  endif()
  string(REGEX MATCHALL "{[^{}]*}" edges "${calls}")
  # string(JSON) writes the array again in its own layout, keys sorted: read key by key.
  foreach(edge IN LISTS edges)
    if(edge MATCHES "\"caller\" *: *\"([^\"]*)\"")
      set(caller "${CMAKE_MATCH_1}")
      string(REGEX MATCH "\"callee\" *: *\"([^\"]*)\"" ignored "${edge}")
      set(callee "${CMAKE_MATCH_1}")
      string(REGEX MATCH "\"indirect\" *: *(true|false)" ignored "${edge}")
      string(MD5 hash "${caller} -> ${callee}")
      string(MD5 into "${callee}")
      list(APPEND callers_of_${into} "${caller}")
      if(CMAKE_MATCH_1 STREQUAL "false")
        set(edge_${hash} direct)
      elseif(NOT DEFINED edge_${hash})
        set(edge_${hash} indirect)
      endif()
    endif()
  endforeach()

  # The comparison.
  set(recorded 0)
  set(pointers 0)
  set(listed 0)
  set(missing_text "")
  set(missing_keys "")
  foreach(hash IN LISTS pairs)
    math(EXPR recorded "${recorded} + 1")
    set(site ${pair_site_${hash}})
    set(where "${site_where_${site}}")
    set(through_pointer FALSE)
    if(NOT pair_inside_${hash})
      set(through_pointer TRUE)
      set(where "a library function (a callback)")
      # The graph lists a callback as a call from the library function the caller called
      # (main -> qsort, qsort -> compare): that pair of edges covers the recorded one.
      string(REGEX REPLACE " -> .*" "" recorded_caller "${pair_${hash}}")
      string(MD5 into "${pair_callee_${hash}}")
      foreach(library IN LISTS callers_of_${into})
        string(MD5 through "${recorded_caller} -> ${library}")
        if(DEFINED edge_${through} AND NOT DEFINED edge_${hash})
          set(edge_${hash} indirect)
        endif()
      endforeach()
    elseif(DEFINED edge_${hash})
      if(edge_${hash} STREQUAL "indirect")
        set(through_pointer TRUE)
      endif()
    elseif(pair_special_${hash})
      # Constructors, destructors and operators are called without their names written.
    else()
      _calls_line_names(named "${where}" "${pair_callee_${hash}}")
      if(NOT named)
        set(through_pointer TRUE)
      endif()
    endif()
    if(through_pointer)
      math(EXPR pointers "${pointers} + 1")
    endif()
    if(DEFINED edge_${hash})
      math(EXPR listed "${listed} + 1")
    else()
      set(how "")
      if(through_pointer)
        set(how ", through a pointer")
      endif()
      string(APPEND missing_text
        "  missing: ${pair_${hash}} called at ${where}${how} (${pair_where_${hash}})\n")
      list(APPEND missing_keys "${pair_${hash}}")
    endif()
  endforeach()
  list(LENGTH missing_keys missing)

  set(${ARG_PREFIX}_recorded ${recorded} PARENT_SCOPE)
  set(${ARG_PREFIX}_pointers ${pointers} PARENT_SCOPE)
  set(${ARG_PREFIX}_listed ${listed} PARENT_SCOPE)
  set(${ARG_PREFIX}_missing ${missing} PARENT_SCOPE)
  set(${ARG_PREFIX}_missing_text "${missing_text}" PARENT_SCOPE)
  set(${ARG_PREFIX}_missing_keys "${missing_keys}" PARENT_SCOPE)
endfunction()

# The name the call graph uses for a function nm spells demangled: without its parameter
# list, its qualifiers and ABI tags (`Shape::area() const` -> `Shape::area`).
function(_calls_plain_name out name)
  string(REGEX REPLACE "\\[abi:[^]]*\\]" "" name "${name}")
  string(REGEX REPLACE "( const| volatile| &&| &| noexcept)+$" "" name "${name}")
  if(name MATCHES "\\)$")
    # Cut at the parenthesis that opens the last balanced group.
    string(LENGTH "${name}" position)
    set(depth 0)
    while(position GREATER 0)
      math(EXPR position "${position} - 1")
      string(SUBSTRING "${name}" ${position} 1 char)
      if(char STREQUAL ")")
        math(EXPR depth "${depth} + 1")
      elseif(char STREQUAL "(")
        math(EXPR depth "${depth} - 1")
        if(depth EQUAL 0)
          string(SUBSTRING "${name}" 0 ${position} name)
          break()
        endif()
      endif()
    endwhile()
  endif()
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

# Whether the source line at `where` (file:line) names the function `callee` (its last
# component) before an opening parenthesis: a direct call written there.
function(_calls_line_names out where callee)
  set(${out} FALSE PARENT_SCOPE)
  if(NOT where MATCHES "^(.+):([0-9]+)$")
    return()
  endif()
  set(path "${CMAKE_MATCH_1}")
  set(line "${CMAKE_MATCH_2}")
  if(NOT EXISTS "${path}" OR line LESS 1)
    return()
  endif()
  math(EXPR skip "${line} - 1")
  # Whole lines, the empty ones too; list separators and brackets would split or join them.
  file(READ "${path}" content)
  string(REGEX REPLACE "[][;]" " " content "${content}")
  string(REPLACE "\n" ";" text "${content}")
  list(LENGTH text count)
  if(skip GREATER_EQUAL count)
    return()
  endif()
  list(GET text ${skip} source)
  string(REGEX REPLACE "^.*::" "" last "${callee}")
  if(NOT last MATCHES "^~?[A-Za-z_][A-Za-z0-9_]*$")
    return()
  endif()
  if(source MATCHES "(^|[^A-Za-z0-9_])${last}[ \t]*\\(")
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

# Whether the function is a constructor, a destructor or an operator (`A::A`, `A::~A`,
# `A::operator=`): calls the source makes without writing the function's name.
function(_calls_special_member out name)
  set(${out} FALSE PARENT_SCOPE)
  if(name MATCHES "(^|::)operator")
    set(${out} TRUE PARENT_SCOPE)
  elseif(name MATCHES "([A-Za-z_][A-Za-z0-9_]*)::~?([A-Za-z_][A-Za-z0-9_]*)$")
    if(CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()
