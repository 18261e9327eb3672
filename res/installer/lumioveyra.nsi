; The player's setup: LumioVeyra.exe and its chat library, installed per user
; into %LOCALAPPDATA%\LumioVeyra with no administrator rights.
;
; Built by scripts/windows.sh:
;   makensis -DEXE=<LumioVeyra.exe> -DCHAT_DLL=<ChatDesk_gm.dll> -DICON=<.ico> -DOUTFILE=<setup.exe> lumioveyra.nsi
;
; The site hands every player a copy renamed to <uid>_<name>.exe; that file
; name is the account. The setup writes it into static.ini as "filename" and
; drops "start", so the program's next start settles uid and filename from it.
; A copy still called LumioVeyra-setup.exe is an upgrade and leaves the
; account as it is.
;
; Switches: /S installs silently, /AUTOSTART also starts the program with
; Windows (hidden, "-hh").

Unicode true
!ifndef EXE | CHAT_DLL | ICON | OUTFILE
  !error "makensis needs -DEXE=, -DCHAT_DLL=, -DICON= and -DOUTFILE="
!endif

!define PRODUCT "LumioVeyra"
!define SETUP_NAME "LumioVeyra-setup.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define INI_SECTION "vy"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\${PRODUCT}"
SetCompressor /SOLID lzma
ShowInstDetails nevershow
ShowUninstDetails nevershow
BrandingText "${PRODUCT}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Section "-${PRODUCT}" SecProgram
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  SetOverwrite on
  File "/oname=LumioVeyra.exe" "${EXE}"
  File "/oname=ChatDesk_gm.dll" "${CHAT_DLL}"

  ; StrCmp compares without regard to case: "lumioveyra-setup.EXE" is the
  ; unrenamed setup too. hotkey and hotName are the player's and stay.
  StrCmp "$EXEFILE" "${SETUP_NAME}" account_kept
    WriteINIStr "$INSTDIR\static.ini" "${INI_SECTION}" "filename" "$EXEFILE"
    DeleteINIStr "$INSTDIR\static.ini" "${INI_SECTION}" "start"
  account_kept:

  ; Icon index 0 of the program is its main icon (resource 148).
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\LumioVeyra.exe" "" "$INSTDIR\LumioVeyra.exe" 0
  CreateShortCut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\LumioVeyra.exe" "" "$INSTDIR\LumioVeyra.exe" 0

  WriteUninstaller "$INSTDIR\Uninstall.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\LumioVeyra.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Off unless the player ticks it or passes /AUTOSTART. The program started
; with "-hh" waits hidden in the tray.
Section /o "开机时自动启动" SecAutostart
  WriteRegStr HKCU "${RUN_KEY}" "${PRODUCT}" '"$INSTDIR\LumioVeyra.exe" -hh'
SectionEnd

Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/AUTOSTART" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecAutostart}
  ${EndIf}
FunctionEnd

; Everything the setup put there goes, static.ini with the folder: it is the
; program's own data (the settled account and the boss key) and lives only
; in the program's folder, so nothing of the program is left behind.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$DESKTOP\${PRODUCT}.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$INSTDIR\LumioVeyra.exe"
  Delete "$INSTDIR\ChatDesk_gm.dll"
  Delete "$INSTDIR\static.ini"
  Delete "$INSTDIR\Uninstall.exe"
  ; The folder is the program's own: what it wrote there itself goes too.
  RMDir /r "$INSTDIR"
SectionEnd
