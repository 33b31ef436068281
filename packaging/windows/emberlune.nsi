; The Windows installer: puts Emberlune.vst3 into the system's Common Files VST3 folder,
; where every VST3 host looks, and registers an uninstaller with Windows. Silent with /S.
;
;   makensis -DVERSION=1.0.0 -DBUNDLE=path\to\Emberlune.vst3 -DOUTFILE=setup.exe
;            -DMAKER=Tarnwick -DMAKER_URL=https://tarnwick.audio -DLICENCE=LICENSE emberlune.nsi

; A 64-bit installer for a 64-bit plug-in: it sees the real Program Files and registry.
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "x64.nsh"

!macro Require SYMBOL
  !ifndef ${SYMBOL}
    !error "Define ${SYMBOL} on makensis's command line (-D${SYMBOL}=...)"
  !endif
!macroend
!insertmacro Require VERSION
!insertmacro Require BUNDLE
!insertmacro Require OUTFILE
!insertmacro Require MAKER
!insertmacro Require MAKER_URL
!insertmacro Require LICENCE

!define PRODUCT "Emberlune"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; The uninstaller lives in a folder of its own, not in the plug-in folder that hosts scan.
!define SUPPORT_DIR "$PROGRAMFILES64\${MAKER}\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
InstallDir "$COMMONFILES64\VST3"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${MAKER}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${MAKER}, GNU GPL version 3 or later"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENCE}"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "${PRODUCT} needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  ; The plug-in goes where hosts look; the folder is not the user's to choose.
  StrCpy $INSTDIR "$COMMONFILES64\VST3"
FunctionEnd

Section "Emberlune VST3" main
  SectionIn RO
  ; A bundle left by an earlier version goes first, so no stale file stays inside.
  RMDir /r "$INSTDIR\${PRODUCT}.vst3"
  SetOutPath "$INSTDIR\${PRODUCT}.vst3"
  File /r "${BUNDLE}\*.*"

  CreateDirectory "${SUPPORT_DIR}"
  WriteUninstaller "${SUPPORT_DIR}\uninstall.exe"

  ; The user's manual, where the plug-in's "Manual" menu item looks for it.
  RMDir /r "${SUPPORT_DIR}\Manual"
  SetOutPath "${SUPPORT_DIR}\Manual"
  File /r "${MANUAL}\*.*"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${MAKER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${MAKER_URL}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR\${PRODUCT}.vst3"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"${SUPPORT_DIR}\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"${SUPPORT_DIR}\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Uninstall"
  ; The VST3 folder itself stays: it belongs to every plug-in.
  RMDir /r "$COMMONFILES64\VST3\${PRODUCT}.vst3"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  Delete "${SUPPORT_DIR}\uninstall.exe"
  RMDir /r "${SUPPORT_DIR}\Manual"
  RMDir "${SUPPORT_DIR}"
  RMDir "$PROGRAMFILES64\${MAKER}"
SectionEnd
