# The Windows build (cross-compiled with MinGW-w64, see cmake/toolchains/): resources
# through windres, the manifest every program carries, GoogleTest built from Debian's
# sources, and the tests run under Wine in a prefix of their own.
enable_language(RC)

# Every program carries the manifest: common controls version 6 and UTF-8 as the ANSI
# code page, which the system's text is in.
set(KAFRAN_MANIFEST ${PROJECT_SOURCE_DIR}/platform/win32/resources/Kafran.manifest)
set(KAFRAN_MANIFEST_RC ${CMAKE_BINARY_DIR}/generated/Manifest.rc)
file(CONFIGURE OUTPUT ${KAFRAN_MANIFEST_RC}
     CONTENT "1 24 \"${KAFRAN_MANIFEST}\"\n")

function(kafran_windows_executable target)
  target_sources(${target} PRIVATE ${KAFRAN_MANIFEST_RC})
  set_property(SOURCE ${KAFRAN_MANIFEST_RC} APPEND PROPERTY OBJECT_DEPENDS ${KAFRAN_MANIFEST})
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
