# The Debian package: cpack -G DEB in a Release build makes kafran_<version>_amd64.deb,
# installed with apt install ./kafran_<version>_amd64.deb. It installs system-wide
# (packaging/Install.cmake says what that means), the libraries it needs found by
# dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kafran)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Kafran developers <kafran@kafran.pl>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "save and restore the arrangement of browser windows")
set(CPACK_PACKAGE_DESCRIPTION
    "Kafran lists the open browser windows with the address each shows and
its position and size, saves that list under a name, and later opens one
blank browser window per saved entry and sends each to its address and
rectangle. It can also close every browser window at once and hide their
bars. Its texts are in Polish.
.
The package holds the program, an extension for Firefox and Chromium with
its native-messaging host, which let Kafran reach the user's own browser
windows, a stand-in browser and a bridge that starts a Chromium of its own.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its platform plugin and the SVG icon reader at run time, which shlibdeps cannot
# see; Kafran and the browsers meet on the session bus.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6svg6, default-dbus-session-bus | dbus-session-bus")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "firefox-esr | chromium")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
