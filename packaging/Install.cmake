# Install-time part of the install rules (packaging/CMakeLists.txt sets the KAFRAN_*
# variables before it runs). An install whose prefix lies in the user's home folder is
# for that user alone; any other, and any into a DESTDIR (the Debian package's), is for
# the whole system. What differs:
# - the desktop entry starts <prefix>/lib/kafran/kafran for one user, and for the system
#   <prefix>/bin/kafran, which runs a per-user copy (packaging/kafran.in);
# - the Firefox host manifest goes to ~/.mozilla/native-messaging-hosts/ or
#   /usr/lib/mozilla/native-messaging-hosts/, the Chromium one to
#   ~/.config/chromium/NativeMessagingHosts/ or /etc/chromium/native-messaging-hosts/;
# - the extension goes beside the host, for loading by hand, or unpacked where Firefox
#   and Debian's Chromium starter load it for every profile, with a preference for
#   Debian's Firefox ESR (/etc/firefox-esr/kafran.js) that makes a profile used before
#   the install load it from its first start after;
# - the GNOME Shell extension goes to ~/.local/share/gnome-shell/extensions/ (where
#   XDG_DATA_HOME says, if it says) or to <prefix>/share/gnome-shell/extensions/; GNOME
#   loads it only after the user enabled it and logged in again (README);
# - a system-wide install carries the manual page, the copyright and the changelog.

set(kafran_lib "${CMAKE_INSTALL_PREFIX}/${KAFRAN_INSTALL_DIR}")
set(KAFRAN_HOST_EXECUTABLE "${kafran_lib}/kafran-host")
set(KAFRAN_CHROMIUM_EXECUTABLE "${kafran_lib}/kafran-chromium")
set(IEXPLORE_EXECUTABLE "${kafran_lib}/drive_c/Program Files/Internet Explorer/iexplore.exe")

# Where the browsers look for the host manifests and the extension when the install is
# for the whole system: their own folders under /usr and /etc, outside the prefix. They
# are written there only into a DESTDIR (a package's staging folder) or when the build
# was configured with KAFRAN_SYSTEM_BROWSER_FILES; otherwise they stay inside the prefix,
# so that an install into a folder of one's own changes no browser on the machine.
set(kafran_system_browser_files "${KAFRAN_SYSTEM_BROWSER_FILES}")
if(DEFINED ENV{DESTDIR})
  set(kafran_system_browser_files ON)
endif()

set(kafran_for_one_user FALSE)
set(kafran_home "$ENV{HOME}")
if(kafran_home MATCHES "^/." AND NOT DEFINED ENV{DESTDIR})
  cmake_path(IS_PREFIX kafran_home "${CMAKE_INSTALL_PREFIX}" NORMALIZE kafran_for_one_user)
endif()

if(kafran_for_one_user)
  set(KAFRAN_EXECUTABLE "${kafran_lib}/kafran")
  set(firefox_hosts "$ENV{HOME}/.mozilla/native-messaging-hosts")
  # Chromium keeps its configuration where XDG_CONFIG_HOME says, if it says.
  set(config_home "$ENV{HOME}/.config")
  if("$ENV{XDG_CONFIG_HOME}" MATCHES "^/")
    set(config_home "$ENV{XDG_CONFIG_HOME}")
  endif()
  set(chromium_hosts "${config_home}/chromium/NativeMessagingHosts")
  set(extension_folders "${kafran_lib}/extension")
  set(data_home "$ENV{HOME}/.local/share")
  if("$ENV{XDG_DATA_HOME}" MATCHES "^/")
    set(data_home "$ENV{XDG_DATA_HOME}")
  endif()
  set(gnome_shell_extensions "${data_home}/gnome-shell/extensions")
else()
  set(KAFRAN_EXECUTABLE "${CMAKE_INSTALL_PREFIX}/${KAFRAN_BINDIR}/kafran")
  set(browser_root "")
  if(NOT kafran_system_browser_files)
    set(browser_root "${CMAKE_INSTALL_PREFIX}/${KAFRAN_DATADIR}/kafran/browser-files")
    message(STATUS "Kafran: the browsers' host manifests and the extension stay in "
                   "${browser_root}, since the browsers' own folders lie outside the prefix; "
                   "configure with -DKAFRAN_SYSTEM_BROWSER_FILES=ON to install them there.")
  endif()
  set(firefox_hosts "${browser_root}/usr/lib/mozilla/native-messaging-hosts")
  set(chromium_hosts "${browser_root}/etc/chromium/native-messaging-hosts")
  # Debian's Firefox ESR reads every file of this folder as default preferences.
  file(INSTALL "${KAFRAN_PACKAGING_SOURCE}/debian/firefox-esr.js"
       DESTINATION "${browser_root}/etc/firefox-esr" RENAME kafran.js)
  # Firefox's folder for extensions of every profile is named after its application id.
  set(extension_folders
      "${browser_root}/usr/share/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/${KAFRAN_FIREFOX_EXTENSION_ID}"
      "${browser_root}/usr/share/chromium/extensions/kafran")
  # GNOME finds system-wide Shell extensions under the data folder, inside the prefix.
  set(gnome_shell_extensions "${CMAKE_INSTALL_PREFIX}/${KAFRAN_DATADIR}/gnome-shell/extensions")
  configure_file("${KAFRAN_PACKAGING_SOURCE}/kafran.in" "${KAFRAN_PACKAGING_BINARY}/kafran" @ONLY)
  file(INSTALL "${KAFRAN_PACKAGING_BINARY}/kafran"
       DESTINATION "${CMAKE_INSTALL_PREFIX}/${KAFRAN_BINDIR}"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
  # Debian's documents, compressed as Debian's policy asks (no name or time inside).
  configure_file("${KAFRAN_PACKAGING_SOURCE}/debian/changelog.in"
                 "${KAFRAN_PACKAGING_BINARY}/changelog" @ONLY)
  configure_file("${KAFRAN_PACKAGING_SOURCE}/debian/kafran.1" "${KAFRAN_PACKAGING_BINARY}/kafran.1"
                 COPYONLY)
  foreach(document changelog kafran.1)
    execute_process(COMMAND gzip -9nf "${KAFRAN_PACKAGING_BINARY}/${document}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  file(INSTALL "${KAFRAN_PACKAGING_BINARY}/kafran.1.gz"
       DESTINATION "${CMAKE_INSTALL_PREFIX}/${KAFRAN_MANDIR}/man1")
  file(INSTALL "${KAFRAN_PACKAGING_BINARY}/changelog.gz"
               "${KAFRAN_PACKAGING_SOURCE}/debian/copyright"
       DESTINATION "${CMAKE_INSTALL_PREFIX}/${KAFRAN_DATADIR}/doc/kafran")
endif()

# The desktop entries name the executables by their full paths. The stand-in browser's
# entry is not shown in menus; it is there so that a dock finds the browser windows'
# icon. "Chromium (Kafran)" starts Chromium through the bridge, so that Kafran sees its
# windows.
foreach(entry pl.kafran.Kafran pl.kafran.InternetExplorer pl.kafran.Chromium)
  configure_file("${KAFRAN_PACKAGING_SOURCE}/${entry}.desktop.in"
                 "${KAFRAN_PACKAGING_BINARY}/${entry}.desktop" @ONLY)
  file(INSTALL "${KAFRAN_PACKAGING_BINARY}/${entry}.desktop"
       DESTINATION "${CMAKE_INSTALL_PREFIX}/${KAFRAN_DATADIR}/applications")
endforeach()

# The browsers start the host through a manifest of this name, each in its own folder and
# with its own way of naming the extensions that may.
foreach(browser firefox chromium)
  file(MAKE_DIRECTORY "${KAFRAN_PACKAGING_BINARY}/${browser}")
  configure_file("${KAFRAN_PACKAGING_SOURCE}/pl.kafran.host.${browser}.json.in"
                 "${KAFRAN_PACKAGING_BINARY}/${browser}/${KAFRAN_NATIVE_HOST_NAME}.json" @ONLY)
  file(INSTALL "${KAFRAN_PACKAGING_BINARY}/${browser}/${KAFRAN_NATIVE_HOST_NAME}.json"
       DESTINATION "${${browser}_hosts}")
endforeach()

foreach(folder IN LISTS extension_folders)
  file(INSTALL "${KAFRAN_EXTENSION}/" DESTINATION "${folder}")
endforeach()

# The Shell extension's folder is named after its id, as GNOME looks for it.
file(INSTALL "${KAFRAN_GNOME_SHELL_EXTENSION}/"
     DESTINATION "${gnome_shell_extensions}/kafran@kafran.pl")
