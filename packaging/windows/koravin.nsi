; The setup program of KORAVIN for 64-bit Windows: both programs into Program Files, a
; Start-menu entry for the dialog, an uninstaller registered with Windows. /S installs and
; uninstalls without a question. It speaks Slovenian, as the programs do.
;   makensis -DVERSION=1.0.0.1 -DSTAGE=<folder with the files> -DOUTFILE=<setup.exe> koravin.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "LogicLib.nsh"
!include "x64.nsh"

!define PRODUCT "KORAVIN"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KORAVIN"
!define DESCRIPTION "Transformacije koordinat med slovenskimi realizacijami ETRS89 (D96-17, D17) in realizacijami ITRS; koordinate ETRS89 X, Y, Z, φ, λ, h ali D96/TM e, n, višine elipsoidne ali normalne SVS2010"

LoadLanguageFile "${NSISDIR}\Contrib\Language files\Slovenian.nlf"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_SLOVENIAN} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_SLOVENIAN} "FileDescription" "Namestitev programa ${PRODUCT}"
VIAddVersionKey /LANG=${LANG_SLOVENIAN} "Comments" "${DESCRIPTION}"
VIAddVersionKey /LANG=${LANG_SLOVENIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SLOVENIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SLOVENIAN} "LegalCopyright" "Copyright 2026 the KORAVIN team"

; The page that asks for the folder says what is installed.
DirText "${PRODUCT}: ${DESCRIPTION}.$\r$\n$\r$\nIzberite mapo, v katero naj se program namesti."

Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "KORAVIN"
  SectionIn RO
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${STAGE}\koravin.exe"
  File "${STAGE}\koravin-cli.exe"
  File "${STAGE}\koravin.dll"
  File "${STAGE}\koravin_c.h"
  File "${STAGE}\README.md"
  File "${STAGE}\LICENSE"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\koravin.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Comments" "${DESCRIPTION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\koravin.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The QGIS plugin as a zip for QGIS's "Install from ZIP" (Vtičniki > Upravljaj in namesti
; vtičnike > Namesti iz ZIP), with koravin.dll inside it.
Section "Vtičnik za QGIS" SectionQgis
  SetOutPath "$INSTDIR"
  File "${STAGE}\koravin_processing.zip"
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  Delete "$INSTDIR\koravin.exe"
  Delete "$INSTDIR\koravin-cli.exe"
  Delete "$INSTDIR\koravin.dll"
  Delete "$INSTDIR\koravin_processing.zip"
  Delete "$INSTDIR\koravin_c.h"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
