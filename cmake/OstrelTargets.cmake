# One declaration per target. Every library of src/ (and the test support
# beside the tests) is declared with ostrel_cc_library, every program of src/
# with ostrel_cc_binary: its name, its headers, its sources and the targets
# it depends on, all in one call.
#
#   ostrel_cc_library(NAME name [STATIC | SHARED | MODULE | OBJECT | INTERFACE] [TESTONLY]
#                     HDRS file.h... SRCS file.cpp...
#                     DEPS target... PRIVATE_DEPS target... HEADER_DEPS target...)
#   ostrel_cc_binary(NAME name [TESTONLY] HDRS file.h... SRCS file.cpp... DEPS target...)
#
# HDRS and SRCS name the target's files relative to the folder declaring it
# (a subfolder may hold some); every header goes in HDRS and every source in
# SRCS, so that a listed file that is missing stops the configure, and the
# layer test finds a file that no declaration lists. STATIC is the default.
# DEPS are linked PUBLIC (INTERFACE for an INTERFACE library), PRIVATE_DEPS
# PRIVATE; HEADER_DEPS names targets whose headers this one includes without
# linking them, because their code reaches the program another way. A
# generator expression in SRCS (another target's objects) is built but not
# recorded. Every target but an INTERFACE one is built with ostrel_warnings.
# TESTONLY targets exist only with OSTREL_BUILD_TESTS, and no other target
# may depend on one.
#
# At the end of the configure the declarations are written, one target per
# block, to ${PROJECT_BINARY_DIR}/ostrel_targets.txt:
#
#   target NAME KIND [TESTONLY]
#   folder src/platform             (the folder declaring it, from the top)
#   deps ...  private_deps ...  header_deps ...
#   hdrs src/platform/date.h ...    srcs src/platform/date.cpp ...
#
# one key and its words per line. IncludeGraph.TheSourceTreeKeepsItsLayers
# (tests/layers) derives the arrows between the folders of src/ from them:
# the layer graph is stated in the declarations and nowhere else.

set(OSTREL_TARGETS_FILE "${PROJECT_BINARY_DIR}/ostrel_targets.txt")

# Files relative to the declaring folder -> paths from the top of the source
# tree; a missing file, a file of the wrong kind or a file listed twice is a
# configure error.
function(_ostrel_declared_files name key suffix out)
  set(paths "")
  set(seen "")
  foreach(file IN LISTS ARGN)
    if(file MATCHES "^\\$<")
      continue()  # built, not recorded
    endif()
    if(NOT file MATCHES "\\${suffix}$")
      message(SEND_ERROR "${name}: ${key} lists ${file}, which is no ${suffix} file")
    elseif(NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
      message(SEND_ERROR "${name}: ${key} lists ${file}, which ${CMAKE_CURRENT_SOURCE_DIR} does not hold")
    elseif(file IN_LIST seen)
      message(SEND_ERROR "${name}: ${key} lists ${file} twice")
    endif()
    list(APPEND seen "${file}")
    file(RELATIVE_PATH path "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
    list(APPEND paths "${path}")
  endforeach()
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

function(_ostrel_record name kind testonly hdrs srcs deps private_deps header_deps)
  file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  set(head "target ${name} ${kind}")
  if(testonly)
    string(APPEND head " TESTONLY")
    set_property(GLOBAL APPEND PROPERTY OSTREL_TESTONLY_TARGETS ${name})
  endif()
  set(block "${head}\nfolder ${folder}\n")
  foreach(key IN ITEMS deps private_deps header_deps hdrs srcs)
    list(JOIN ${key} " " words)
    string(STRIP "${key} ${words}" line)
    string(APPEND block "${line}\n")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY OSTREL_DECLARED_TARGETS ${name})
  set_property(GLOBAL PROPERTY OSTREL_DEPS_OF_${name} ${deps} ${private_deps} ${header_deps})
  set_property(GLOBAL APPEND_STRING PROPERTY OSTREL_DECLARATIONS "${block}")
endfunction()

function(ostrel_cc_library)
  cmake_parse_arguments(PARSE_ARGV 0 arg "STATIC;SHARED;MODULE;OBJECT;INTERFACE;TESTONLY" "NAME"
    "HDRS;SRCS;DEPS;PRIVATE_DEPS;HEADER_DEPS")
  if(NOT arg_NAME OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "ostrel_cc_library(${arg_NAME}): a NAME, then only the keywords it knows; "
      "not ${arg_UNPARSED_ARGUMENTS}")
  endif()
  set(kind "")
  foreach(candidate IN ITEMS STATIC SHARED MODULE OBJECT INTERFACE)
    if(arg_${candidate})
      list(APPEND kind ${candidate})
    endif()
  endforeach()
  list(LENGTH kind kinds)
  if(kinds GREATER 1)
    message(FATAL_ERROR "${arg_NAME}: one kind of library, not ${kind}")
  elseif(kinds EQUAL 0)
    set(kind STATIC)
  endif()
  if(kind STREQUAL "INTERFACE" AND (arg_SRCS OR arg_PRIVATE_DEPS))
    message(FATAL_ERROR "${arg_NAME}: an INTERFACE library has no SRCS and no PRIVATE_DEPS")
  endif()
  if(arg_TESTONLY AND NOT OSTREL_BUILD_TESTS)
    return()
  endif()

  _ostrel_declared_files(${arg_NAME} HDRS .h hdrs ${arg_HDRS})
  _ostrel_declared_files(${arg_NAME} SRCS .cpp srcs ${arg_SRCS})
  add_library(${arg_NAME} ${kind} ${arg_HDRS} ${arg_SRCS})
  if(kind STREQUAL "INTERFACE")
    target_link_libraries(${arg_NAME} INTERFACE ${arg_DEPS})
  else()
    target_link_libraries(${arg_NAME} PUBLIC ${arg_DEPS} PRIVATE ${arg_PRIVATE_DEPS} ostrel_warnings)
  endif()
  _ostrel_record(${arg_NAME} ${kind} "${arg_TESTONLY}" "${hdrs}" "${srcs}" "${arg_DEPS}" "${arg_PRIVATE_DEPS}"
    "${arg_HEADER_DEPS}")
endfunction()

function(ostrel_cc_binary)
  cmake_parse_arguments(PARSE_ARGV 0 arg "TESTONLY" "NAME" "HDRS;SRCS;DEPS")
  if(NOT arg_NAME OR NOT arg_SRCS OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "ostrel_cc_binary(${arg_NAME}): a NAME and SRCS, then only HDRS and DEPS; "
      "not ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(arg_TESTONLY AND NOT OSTREL_BUILD_TESTS)
    return()
  endif()
  _ostrel_declared_files(${arg_NAME} HDRS .h hdrs ${arg_HDRS})
  _ostrel_declared_files(${arg_NAME} SRCS .cpp srcs ${arg_SRCS})
  add_executable(${arg_NAME} ${arg_HDRS} ${arg_SRCS})
  target_link_libraries(${arg_NAME} PRIVATE ${arg_DEPS} ostrel_warnings)
  _ostrel_record(${arg_NAME} EXECUTABLE "${arg_TESTONLY}" "${hdrs}" "${srcs}" "" "${arg_DEPS}" "")
endfunction()

# A folder of src/ whose targets this configure leaves out (the GUI without
# OSTREL_BUILD_GUI): the layer test then judges none of its files.
function(ostrel_folder_not_built folder)
  set_property(GLOBAL APPEND_STRING PROPERTY OSTREL_DECLARATIONS "not_built ${folder}\n")
endfunction()

# Run once the whole tree is read: every ostrel_ name a declaration depends on
# is a target, none but a test-only target depends on a test-only one, and
# the declarations are written (only when they changed, so that nothing
# rebuilds for a configure that changed none).
function(_ostrel_write_declarations)
  get_property(declared GLOBAL PROPERTY OSTREL_DECLARED_TARGETS)
  get_property(testonly GLOBAL PROPERTY OSTREL_TESTONLY_TARGETS)
  foreach(name IN LISTS declared)
    get_property(deps GLOBAL PROPERTY OSTREL_DEPS_OF_${name})
    foreach(dep IN LISTS deps)
      if(dep MATCHES "^ostrel_" AND NOT TARGET ${dep})
        message(SEND_ERROR "${name} depends on ${dep}, which is no target")
      elseif(dep IN_LIST testonly AND NOT name IN_LIST testonly)
        message(SEND_ERROR "${name} depends on the test-only ${dep}")
      endif()
    endforeach()
  endforeach()
  get_property(text GLOBAL PROPERTY OSTREL_DECLARATIONS)
  file(CONFIGURE OUTPUT "${OSTREL_TARGETS_FILE}" CONTENT "${text}" @ONLY)
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL _ostrel_write_declarations)
