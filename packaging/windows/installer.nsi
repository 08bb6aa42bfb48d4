; The per-user installer of the Windows shell. tools/package-windows compiles it with the
; values below given as /D defines; they come from the executable's own version record and
; the build, so the installer never carries a second copy of them.
;   PRODUCT_NAME  PUBLISHER  VERSION  APP_ID  ICON  PROGRAM  LOADER  OUT_FILE
; The runtime checks of the program are in running.nsh and runtime.nsh beside this file.

!ifndef PRODUCT_NAME | PUBLISHER | VERSION | APP_ID | ICON | PROGRAM | LOADER | OUT_FILE
  !error "tools/package-windows defines PRODUCT_NAME, PUBLISHER, VERSION, APP_ID, ICON, PROGRAM, LOADER and OUT_FILE"
!endif

Unicode true
; The 64-bit stubs: the program is 64-bit, and a machine without a 32-bit side runs them.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"
!define EXE "tesvine.exe"

Name "${PRODUCT_NAME}"
OutFile "${OUT_FILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
; No administrator rights: everything goes into the user's own folders and registry.
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT_NAME}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT_NAME} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright ${PUBLISHER}"

!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "running.nsh"
!include "runtime.nsh"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetShellVarContext current
  !insertmacro RefuseWhileRunning "$INSTDIR\${EXE}" "Setup"
FunctionEnd

Section "${PRODUCT_NAME}"
  ; The folder may have been changed on the directory page.
  !insertmacro RefuseWhileRunning "$INSTDIR\${EXE}" "Setup"
  SetOutPath "$INSTDIR"
  File "/oname=${EXE}" "${PROGRAM}"
  File "/oname=WebView2Loader.dll" "${LOADER}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${PRODUCT_NAME}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  !insertmacro ReportMissingRuntime "$INSTDIR\WebView2Loader.dll"
SectionEnd

Function un.onInit
  SetShellVarContext current
  !insertmacro RefuseWhileRunning "$INSTDIR\${EXE}" "Uninstall"
FunctionEnd

; The profile folder ($LOCALAPPDATA\${APP_ID}) holds the user's data and stays.
Section "Uninstall"
  Delete "$INSTDIR\${EXE}"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT_NAME}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
