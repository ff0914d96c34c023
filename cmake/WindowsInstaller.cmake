# The installer for Windows users, made with NSIS (packaging/windows/Kafran.nsi), in Polish:
#
#   cmake --build build-win --target installer   ->  build-win/kafran-<version>-setup.exe
#
# It takes kafran.exe, CZYTAJ.txt and, where the build has the host (the target
# kafran-host), kafran-host.exe with the browsers' extension and the host's manifests. The
# files are gathered in build-win/installer/, the programs stripped as in the release ZIP.
find_program(KAFRAN_MAKENSIS makensis)
set(KAFRAN_INSTALLER_STAGE ${CMAKE_BINARY_DIR}/installer)
set(KAFRAN_INSTALLER ${CMAKE_BINARY_DIR}/kafran-${PROJECT_VERSION}-setup.exe)
set(KAFRAN_INSTALLER_SCRIPT ${PROJECT_SOURCE_DIR}/packaging/windows/Kafran.nsi)

# One NSIS macro per host manifest, from the same templates as the Linux install: the text
# before and after the host's path is written as it stands (ASCII), the path itself ($0)
# in UTF-8.
function(kafran_nsis_manifest_macro macro template output)
  file(READ ${template} json)
  # The extension's identity goes in now; the host's path only at install time.
  set(KAFRAN_HOST_EXECUTABLE "@KAFRAN_HOST_EXECUTABLE@")
  string(CONFIGURE "${json}" json @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${template})
  string(REPLACE "$" "$$" json "${json}")
  string(REPLACE "\"" "$\\\"" json "${json}")
  string(REPLACE "\n" "$\\r$\\n" json "${json}")
  string(FIND "${json}" "@KAFRAN_HOST_EXECUTABLE@" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${template} does not name the host's path")
  endif()
  string(SUBSTRING "${json}" 0 ${at} before)
  string(LENGTH "@KAFRAN_HOST_EXECUTABLE@" placeholder)
  math(EXPR after_at "${at} + ${placeholder}")
  string(SUBSTRING "${json}" ${after_at} -1 after)
  file(APPEND ${output}
    "!macro ${macro} FILE\n"
    "  FileOpen $R0 \"\${FILE}\" w\n"
    "  FileWrite $R0 \"${before}\"\n"
    "  !insertmacro KafranWriteUtf8\n"
    "  FileWrite $R0 \"${after}\"\n"
    "  FileClose $R0\n"
    "!macroend\n")
endfunction()

set(stage_commands
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KAFRAN_INSTALLER_STAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KAFRAN_INSTALLER_STAGE}
  COMMAND ${CMAKE_STRIP} -o ${KAFRAN_INSTALLER_STAGE}/kafran.exe $<TARGET_FILE:kafran>
  COMMAND ${CMAKE_COMMAND} -E copy ${KAFRAN_CZYTAJ} ${KAFRAN_ICON} ${KAFRAN_INSTALLER_STAGE})
# makensis with what every installer of this build is made with; the stage, the output
# and the host come apart.
set(KAFRAN_INSTALLER_COMMAND ${KAFRAN_MAKENSIS} -V2 -INPUTCHARSET UTF8
  -DKAFRAN_NATIVE_HOST_NAME=${KAFRAN_NATIVE_HOST_NAME}
  -DKAFRAN_VERSION=${PROJECT_VERSION} -DKAFRAN_VERSION_QUAD=${KAFRAN_MANIFEST_VERSION})
set(nsis_defines -DKAFRAN_OUTFILE=${KAFRAN_INSTALLER} -DKAFRAN_STAGE=${KAFRAN_INSTALLER_STAGE})
set(installer_depends kafran ${KAFRAN_INSTALLER_SCRIPT} ${KAFRAN_CZYTAJ})
# Made whether or not the build has the host, so that the installer's test can make one
# with a stand-in host where it has not.
set(KAFRAN_INSTALLER_MANIFESTS ${CMAKE_BINARY_DIR}/generated/HostManifests.nsh)
file(WRITE ${KAFRAN_INSTALLER_MANIFESTS} "; Made by cmake/WindowsInstaller.cmake.\n")
kafran_nsis_manifest_macro(KafranChromiumManifest
  ${PROJECT_SOURCE_DIR}/packaging/pl.kafran.host.chromium.json.in ${KAFRAN_INSTALLER_MANIFESTS})
kafran_nsis_manifest_macro(KafranFirefoxManifest
  ${PROJECT_SOURCE_DIR}/packaging/pl.kafran.host.firefox.json.in ${KAFRAN_INSTALLER_MANIFESTS})
list(APPEND KAFRAN_INSTALLER_COMMAND -DKAFRAN_MANIFESTS=${KAFRAN_INSTALLER_MANIFESTS})
if(TARGET kafran-host)
  list(APPEND stage_commands
    COMMAND ${CMAKE_STRIP} -o ${KAFRAN_INSTALLER_STAGE}/kafran-host.exe
            $<TARGET_FILE:kafran-host>
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KAFRAN_INSTALLER_STAGE}/extension
    COMMAND ${CMAKE_COMMAND} -E copy ${KAFRAN_EXTENSION_DIR}/manifest.json
            ${KAFRAN_EXTENSION_DIR}/background.js ${KAFRAN_INSTALLER_STAGE}/extension)
  list(APPEND nsis_defines -DKAFRAN_HOST)
  list(APPEND installer_depends kafran-host ${KAFRAN_EXTENSION_DIR}/manifest.json
       ${KAFRAN_EXTENSION_DIR}/background.js)
endif()

if(KAFRAN_MAKENSIS)
  add_custom_command(
    OUTPUT ${KAFRAN_INSTALLER}
    ${stage_commands}
    COMMAND ${KAFRAN_INSTALLER_COMMAND} ${nsis_defines} ${KAFRAN_INSTALLER_SCRIPT}
    DEPENDS ${installer_depends}
    COMMENT "Making the installer kafran-${PROJECT_VERSION}-setup.exe"
    VERBATIM)
  # Part of every build, so that the tests find it made.
  add_custom_target(installer ALL DEPENDS ${KAFRAN_INSTALLER})
endif()
