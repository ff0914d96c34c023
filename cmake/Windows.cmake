# The Windows build (cross-compiled with MinGW-w64, see cmake/toolchains/): resources
# through windres, the manifest every program carries, GoogleTest built from Debian's
# sources, and the tests run under Wine in a prefix of their own.
enable_language(RC)

# Every program of the Windows build is a windowed one: started from Explorer or a shortcut,
# it opens no console beside its window. The test programs, which report to ctest on their
# standard output, stay console programs (tests/windows/Wine.cmake).
set(CMAKE_WIN32_EXECUTABLE ON)

# Every program carries the manifest (common controls version 6, UTF-8 as the ANSI code
# page, which the system's text is in, per-monitor DPI awareness), named with the project's
# version, and Kafran's icon, which the windows of the layer's own class show.
_kafran_version_parts(KAFRAN_MANIFEST_VERSION
  "${PROJECT_VERSION_MAJOR}" "${PROJECT_VERSION_MINOR}"
  "${PROJECT_VERSION_PATCH}" "${PROJECT_VERSION_TWEAK}")
string(REPLACE ", " "." KAFRAN_MANIFEST_VERSION "${KAFRAN_MANIFEST_VERSION}")
set(KAFRAN_RESOURCES ${PROJECT_SOURCE_DIR}/platform/win32/resources)
set(KAFRAN_MANIFEST ${CMAKE_BINARY_DIR}/generated/Kafran.manifest)
configure_file(${KAFRAN_RESOURCES}/Kafran.manifest.in ${KAFRAN_MANIFEST} @ONLY)
set(KAFRAN_ICON ${KAFRAN_RESOURCES}/Kafran.ico)
# The icon's identifier is the one the layer loads (platform/vcl/windows/ControlWidget.cpp).
set(KAFRAN_PROGRAM_RC ${CMAKE_BINARY_DIR}/generated/Program.rc)
file(CONFIGURE OUTPUT ${KAFRAN_PROGRAM_RC}
     CONTENT "1 24 \"${KAFRAN_MANIFEST}\"\n1 ICON \"${KAFRAN_ICON}\"\n")

function(kafran_windows_executable target)
  target_sources(${target} PRIVATE ${KAFRAN_PROGRAM_RC})
  set_property(SOURCE ${KAFRAN_PROGRAM_RC} APPEND PROPERTY OBJECT_DEPENDS
               ${KAFRAN_MANIFEST} ${KAFRAN_ICON})
endfunction()

if(KAFRAN_TESTS)
  # Debian's GoogleTest sources (package googletest), built with this toolchain.
  set(KAFRAN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KAFRAN_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  # Every test program runs under Wine in the prefix that the fixture wine_prefix makes
  # afresh in the build folder, on the virtual display it starts.
  find_program(KAFRAN_WINE wine REQUIRED)
  set(KAFRAN_WINE_STATE ${CMAKE_BINARY_DIR}/wine)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tools/wine-run ${KAFRAN_WINE_STATE})
endif()
