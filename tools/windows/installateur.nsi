; The KORVALIS installer: the program, its .xls reader, Qt and the libraries beside korvalis.exe,
; the shipped resources\ folder, a Start-menu entry with the icon and an uninstaller. /S installs
; without a question. Built by scripts/windows:
;   makensis -DVERSION=1.0.0 -DSOURCE=<portable folder> -DSORTIE=<setup.exe> -DICONE=<.ico> installateur.nsi
; A 64-bit installer for a 64-bit program: it also runs where only 64-bit Windows programs run (a
; 64-bit-only Wine, Windows on ARM's x64 layer).
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "x64.nsh"

Name "KORVALIS ${VERSION}"
OutFile "${SORTIE}"
InstallDir "$PROGRAMFILES64\KORVALIS"
InstallDirRegKey HKLM "Software\KORVALIS" "InstallDir"
BrandingText "KORVALIS ${VERSION}"

!define MUI_ICON "${ICONE}"
!define MUI_UNICON "${ICONE}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\korvalis.exe"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

!define DESINSTALLATION "Software\Microsoft\Windows\CurrentVersion\Uninstall\KORVALIS"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "KORVALIS demande une version 64 bits de Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Section "KORVALIS" SecProgramme
  SectionIn RO
  SetOutPath "$INSTDIR"
  ; The files of an earlier version go first, so that none of them lingers beside the new ones.
  RMDir /r "$INSTDIR\resources"
  File /r "${SOURCE}\*.*"
  WriteUninstaller "$INSTDIR\desinstaller.exe"

  CreateDirectory "$SMPROGRAMS\KORVALIS"
  CreateShortcut "$SMPROGRAMS\KORVALIS\KORVALIS.lnk" "$INSTDIR\korvalis.exe" "" "$INSTDIR\korvalis.exe" 0
  CreateShortcut "$SMPROGRAMS\KORVALIS\Désinstaller KORVALIS.lnk" "$INSTDIR\desinstaller.exe"

  WriteRegStr HKLM "Software\KORVALIS" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${DESINSTALLATION}" "DisplayName" "KORVALIS"
  WriteRegStr HKLM "${DESINSTALLATION}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${DESINSTALLATION}" "Publisher" "KORVALIS"
  WriteRegStr HKLM "${DESINSTALLATION}" "DisplayIcon" "$INSTDIR\korvalis.exe,0"
  WriteRegStr HKLM "${DESINSTALLATION}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${DESINSTALLATION}" "UninstallString" '"$INSTDIR\desinstaller.exe"'
  WriteRegStr HKLM "${DESINSTALLATION}" "QuietUninstallString" '"$INSTDIR\desinstaller.exe" /S'
  WriteRegDWORD HKLM "${DESINSTALLATION}" "NoModify" 1
  WriteRegDWORD HKLM "${DESINSTALLATION}" "NoRepair" 1
SectionEnd

; The organiser's competitions live in %LOCALAPPDATA%\KORVALIS and are never touched here.
Section "Uninstall"
  SetRegView 64
  Delete "$SMPROGRAMS\KORVALIS\KORVALIS.lnk"
  Delete "$SMPROGRAMS\KORVALIS\Désinstaller KORVALIS.lnk"
  RMDir "$SMPROGRAMS\KORVALIS"
  RMDir /r "$INSTDIR"
  DeleteRegKey HKLM "${DESINSTALLATION}"
  DeleteRegKey HKLM "Software\KORVALIS"
SectionEnd
