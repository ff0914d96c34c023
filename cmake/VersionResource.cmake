# Stamps an executable with a version resource (type 16, identifier 1), the block that
# FindResourceA finds and the version stamp reads:
#
#   kafran_add_version_resource(<executable> <a> <b> <c> <d> <product name>
#                               [PRODUCT_VERSION <a> <b> <c> <d>]
#                               [DESCRIPTION <text>] [COPYRIGHT <text>])
#
# a.b.c.d is the file version, each part 0 to 65535; an empty part counts as 0, as CMake
# leaves the missing parts of a shorter project version empty (quote the parts, or an empty
# one vanishes from the call). The product version is the file version unless given. The
# description (what Explorer's Details and Task Manager show) is the product name unless
# given; the copyright is "© Autorzy programu <product name>" unless given. The program
# itself is stamped with the project's version:
#
#   kafran_add_version_resource(kafran
#     "${PROJECT_VERSION_MAJOR}" "${PROJECT_VERSION_MINOR}"
#     "${PROJECT_VERSION_PATCH}" "${PROJECT_VERSION_TWEAK}" "Kafran")
#
# On Linux the call generates a source file holding the block and adds it to the
# executable, which also gets the win32 library. The resource must live in the executable
# itself: the linker would leave it out of a static library that nothing refers to. On
# Windows it generates a VERSIONINFO script that windres compiles into the executable, whose
# texts Explorer and Task Manager show: the description, the copyright and the file's names
# (OriginalFilename, InternalName) beside the versions and the product name. The Linux block
# holds the product name only. The fixed part, which the version stamp reads, is the same on
# both.

if(WIN32)
  set(KAFRAN_VERSION_RESOURCE_TEMPLATE
      ${CMAKE_CURRENT_LIST_DIR}/../platform/win32/resources/VersionInfo.rc.in)
else()
  set(KAFRAN_VERSION_RESOURCE_TEMPLATE
      ${CMAKE_CURRENT_LIST_DIR}/../platform/win32/resources/VersionResource.cpp.in)
endif()

# Sets <out> to the four parts as a C++ initialiser list, failing on a part that is not a
# number from 0 to 65535.
function(_kafran_version_parts out a b c d)
  set(parts)
  foreach(part IN ITEMS "${a}" "${b}" "${c}" "${d}")
    if(part STREQUAL "")
      set(part 0)
    endif()
    if(NOT part MATCHES "^[0-9][0-9]?[0-9]?[0-9]?[0-9]?$" OR part GREATER 65535)
      message(FATAL_ERROR "A version part must be a number from 0 to 65535, not '${part}'.")
    endif()
    # Leading zeros would make the C++ literal octal.
    math(EXPR part "${part}")
    list(APPEND parts ${part})
  endforeach()
  list(JOIN parts ", " joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()

function(kafran_add_version_resource target a b c d productName)
  cmake_parse_arguments(ARG "" "DESCRIPTION;COPYRIGHT" "PRODUCT_VERSION" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kafran_add_version_resource: unexpected ${ARG_UNPARSED_ARGUMENTS}.")
  endif()
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "EXECUTABLE")
    message(FATAL_ERROR "kafran_add_version_resource: ${target} is not an executable.")
  endif()
  # A second block would sit beside the first under the same identifier.
  get_target_property(stamped ${target} KAFRAN_VERSION_STAMPED)
  if(stamped)
    message(FATAL_ERROR "kafran_add_version_resource: ${target} already has a version.")
  endif()
  set_target_properties(${target} PROPERTIES KAFRAN_VERSION_STAMPED TRUE)

  _kafran_version_parts(KAFRAN_FILE_VERSION "${a}" "${b}" "${c}" "${d}")
  if(DEFINED ARG_PRODUCT_VERSION)
    list(LENGTH ARG_PRODUCT_VERSION count)
    if(NOT count EQUAL 4)
      message(FATAL_ERROR "kafran_add_version_resource: PRODUCT_VERSION takes four parts.")
    endif()
    _kafran_version_parts(KAFRAN_PRODUCT_VERSION ${ARG_PRODUCT_VERSION})
  else()
    set(KAFRAN_PRODUCT_VERSION "${KAFRAN_FILE_VERSION}")
  endif()

  if(NOT DEFINED ARG_DESCRIPTION)
    set(ARG_DESCRIPTION "${productName}")
  endif()
  if(NOT DEFINED ARG_COPYRIGHT)
    set(ARG_COPYRIGHT "© Autorzy programu ${productName}")
  endif()
  foreach(text IN ITEMS "${productName}" "${ARG_DESCRIPTION}" "${ARG_COPYRIGHT}")
    if(text MATCHES "[\r\n]")
      message(FATAL_ERROR "kafran_add_version_resource: '${text}' has a line break.")
    endif()
  endforeach()
  set(KAFRAN_VERSION_TARGET ${target})
  if(WIN32)
    # A resource script's string doubles its quotes; the parts are separated by commas
    # in the numbers and by dots in the texts.
    string(REPLACE "\"" "\"\"" KAFRAN_PRODUCT_NAME "${productName}")
    string(REPLACE "\"" "\"\"" KAFRAN_DESCRIPTION "${ARG_DESCRIPTION}")
    string(REPLACE "\"" "\"\"" KAFRAN_COPYRIGHT "${ARG_COPYRIGHT}")
    get_target_property(KAFRAN_INTERNAL_NAME ${target} OUTPUT_NAME)
    if(NOT KAFRAN_INTERNAL_NAME)
      set(KAFRAN_INTERNAL_NAME ${target})
    endif()
    set(KAFRAN_ORIGINAL_FILENAME "${KAFRAN_INTERNAL_NAME}${CMAKE_EXECUTABLE_SUFFIX}")
    string(REPLACE ", " "." KAFRAN_FILE_VERSION_TEXT "${KAFRAN_FILE_VERSION}")
    string(REPLACE ", " "." KAFRAN_PRODUCT_VERSION_TEXT "${KAFRAN_PRODUCT_VERSION}")
    set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_resource.rc)
  else()
    string(REPLACE "\\" "\\\\" KAFRAN_PRODUCT_NAME "${productName}")
    string(REPLACE "\"" "\\\"" KAFRAN_PRODUCT_NAME "${KAFRAN_PRODUCT_NAME}")
    set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_resource.cpp)
  endif()
  configure_file(${KAFRAN_VERSION_RESOURCE_TEMPLATE} ${generated} @ONLY)
  target_sources(${target} PRIVATE ${generated})
  target_link_libraries(${target} PRIVATE win32)
endfunction()
