; Kafran's installer for Windows users, made with NSIS by the build (cmake/WindowsInstaller.cmake):
;   cmake --build build-win --target installer
; Per user, without administrator rights, into %LOCALAPPDATA%\Programs\Kafran, where
; kafran.txt beside the program stays writable. With the host it also installs the
; browsers' extension (unpacked) and the host's manifests, registered for Chrome, Edge and
; Firefox. The uninstaller removes all of it but kafran.txt, the user's saved sets.
;
; The build defines KAFRAN_VERSION, KAFRAN_VERSION_QUAD, KAFRAN_OUTFILE, KAFRAN_MANIFESTS
; (the manifests' macros, made from their templates), KAFRAN_STAGE (a folder with
; kafran.exe, CZYTAJ.txt and Kafran.ico and, with the host, kafran-host.exe and the
; extension in extension\), and KAFRAN_HOST when the host is there.

; A 64-bit installer for the 64-bit program (the 32-bit one would also need Wine's 32-bit
; half to be tested).
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "StrFunc.nsh"
!ifdef KAFRAN_HOST
${StrRep}
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kafran"
!define HOST_NAME "${KAFRAN_NATIVE_HOST_NAME}"

Name "Kafran"
OutFile "${KAFRAN_OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Kafran"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Kafran ${KAFRAN_VERSION}"

VIProductVersion "${KAFRAN_VERSION_QUAD}"
VIAddVersionKey /LANG=0 "ProductName" "Kafran"
VIAddVersionKey /LANG=0 "FileDescription" "Instalator programu Kafran"
VIAddVersionKey /LANG=0 "FileVersion" "${KAFRAN_VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${KAFRAN_VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Kafran"

!define MUI_ICON "${KAFRAN_STAGE}\Kafran.ico"
!define MUI_UNICON "${KAFRAN_STAGE}\Kafran.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\kafran.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\CZYTAJ.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Pokaż CZYTAJ.txt (jak włączyć rozszerzenie w przeglądarkach)"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Polish"

!ifdef KAFRAN_HOST
; Writes $0 to the open file $R0 in UTF-8, which the browsers read manifests in (FileWrite
; would write the system's code page, and a user's folder may well hold Polish letters).
!macro KafranWriteUtf8
  System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r0, i -1, p 0, i 0, p 0, p 0) i .r2'
  System::Alloc $2
  Pop $3
  System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r0, i -1, p r3, i r2, p 0, p 0)'
  IntOp $2 $2 - 1
  System::Call 'kernel32::WriteFile(p R0, p r3, i r2, *i .r4, p 0)'
  System::Free $3
!macroend
; KafranChromiumManifest and KafranFirefoxManifest, made by the build from the manifests'
; templates in packaging/: each writes its manifest to the file given, with $0 as the
; host's path.
!include "${KAFRAN_MANIFESTS}"
!endif

Function .onInit
  ; The shortcut goes to this user's Start menu, never to all users'.
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Kafran"
  SetOutPath "$INSTDIR"
  File "${KAFRAN_STAGE}\kafran.exe"
  File "${KAFRAN_STAGE}\CZYTAJ.txt"
  WriteUninstaller "$INSTDIR\odinstaluj.exe"
  CreateShortcut "$SMPROGRAMS\Kafran.lnk" "$INSTDIR\kafran.exe" "" "$INSTDIR\kafran.exe" 0 \
    SW_SHOWNORMAL "" "Układ okienek przeglądarki"

!ifdef KAFRAN_HOST
  File "${KAFRAN_STAGE}\kafran-host.exe"
  SetOutPath "$INSTDIR\extension"
  File /r "${KAFRAN_STAGE}\extension\*.*"
  SetOutPath "$INSTDIR"
  ; The manifests name the host by its full path, as JSON writes a backslash.
  ${StrRep} $0 "$INSTDIR\kafran-host.exe" "\" "\\"
  !insertmacro KafranChromiumManifest "$INSTDIR\${HOST_NAME}.chromium.json"
  !insertmacro KafranFirefoxManifest "$INSTDIR\${HOST_NAME}.firefox.json"
  WriteRegStr HKCU "Software\Google\Chrome\NativeMessagingHosts\${HOST_NAME}" "" \
    "$INSTDIR\${HOST_NAME}.chromium.json"
  WriteRegStr HKCU "Software\Microsoft\Edge\NativeMessagingHosts\${HOST_NAME}" "" \
    "$INSTDIR\${HOST_NAME}.chromium.json"
  WriteRegStr HKCU "Software\Mozilla\NativeMessagingHosts\${HOST_NAME}" "" \
    "$INSTDIR\${HOST_NAME}.firefox.json"
!endif

  ; Listed among the installed programs, for this user.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Kafran"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${KAFRAN_VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kafran.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\odinstaluj.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\odinstaluj.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Kafran.lnk"
  DeleteRegKey HKCU "Software\Google\Chrome\NativeMessagingHosts\${HOST_NAME}"
  DeleteRegKey HKCU "Software\Microsoft\Edge\NativeMessagingHosts\${HOST_NAME}"
  DeleteRegKey HKCU "Software\Mozilla\NativeMessagingHosts\${HOST_NAME}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$INSTDIR\kafran.exe"
  Delete "$INSTDIR\CZYTAJ.txt"
  Delete "$INSTDIR\kafran-host.exe"
  Delete "$INSTDIR\${HOST_NAME}.chromium.json"
  Delete "$INSTDIR\${HOST_NAME}.firefox.json"
  RMDir /r "$INSTDIR\extension"
  Delete "$INSTDIR\odinstaluj.exe"
  ; The saved sets (kafran.txt) stay, and with them the folder.
  RMDir "$INSTDIR"
SectionEnd
