# The release artefact for Windows users: kafran-<version>-win64.zip, holding kafran.exe
# and a short Polish CZYTAJ.txt in a folder of the same name. Made in the build folder by
#
#   cmake --build build-win --target package      (or: cd build-win && cpack)
#
# Only the files below go in: the package takes the install rules of its own component.
set(KAFRAN_CZYTAJ ${CMAKE_BINARY_DIR}/generated/CZYTAJ.txt)
# Windows line ends, for Notepad as old as the oldest Windows the program runs on.
configure_file(${PROJECT_SOURCE_DIR}/platform/win32/resources/CZYTAJ.txt.in ${KAFRAN_CZYTAJ}
               @ONLY NEWLINE_STYLE CRLF)
install(TARGETS kafran RUNTIME DESTINATION . COMPONENT program)
install(FILES ${KAFRAN_CZYTAJ} DESTINATION . COMPONENT program)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kafran)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME kafran-${PROJECT_VERSION}-win64)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};program;/")
# The symbols are of no use to a user and would double the program's size.
set(CPACK_STRIP_FILES ON)
include(CPack)
