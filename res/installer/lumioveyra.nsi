; The player's setup: LumioVeyra.exe, its chat library and the operator's
; servers.ini, installed per user into %LOCALAPPDATA%\LumioVeyra with no
; administrator rights.
;
; Built by scripts/windows-installer.sh, which checks servers.ini first:
;   makensis -DEXE=<LumioVeyra.exe> -DCHAT_DLL=<ChatDesk_gm.dll> -DSERVERS_INI=<servers.ini>
;            -DICON=<.ico> -DOUTFILE=<setup.exe> lumioveyra.nsi
;
; The site hands every player a copy renamed to <uid>_<name>.exe; that file
; name is the account. The setup writes it into static.ini as "filename" and
; drops "start", so the program's next start settles uid and filename from it.
; A browser's mark of a second download, " (1)" before the extension, is no
; part of the name. A copy still called LumioVeyra-setup.exe is an upgrade
; and leaves the account as it is.
;
; Switches: /S installs silently, /AUTOSTART also starts the program with
; Windows (hidden, "-hh").

Unicode true
!ifndef EXE | CHAT_DLL | SERVERS_INI | ICON | OUTFILE
  !error "makensis needs -DEXE=, -DCHAT_DLL=, -DSERVERS_INI=, -DICON= and -DOUTFILE="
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

; A running program holds its files: copying over them would fail halfway
; and leave old and new files side by side. Windows lets nobody open a
; running program's file for writing, which is the test here. The player is
; asked to close it; a silent run, or a player who cancels, ends with exit
; code 2 before any file is touched. The uninstaller asks the same.
!macro WAIT_UNTIL_CLOSED UN TEXT
Function ${UN}WaitUntilClosed
  Push $0
  Push $1
  ${Do}
    StrCpy $1 ""
    ${If} ${FileExists} "$INSTDIR\LumioVeyra.exe"
      ClearErrors
      FileOpen $0 "$INSTDIR\LumioVeyra.exe" a
      ${If} ${Errors}
        StrCpy $1 running
      ${Else}
        FileClose $0
      ${EndIf}
    ${EndIf}
    ${IfThen} $1 == "" ${|} ${ExitDo} ${|}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${TEXT}" /SD IDCANCEL IDRETRY retry
    SetErrorLevel 2
    Quit
    retry:
  ${Loop}
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro WAIT_UNTIL_CLOSED "" "LumioVeyra 正在运行，请先退出后再安装。"
!insertmacro WAIT_UNTIL_CLOSED "un." "LumioVeyra 正在运行，请先退出后再卸载。"

; The account in the setup's file name: the name without a browser's mark
; of a second download (" (1)", "(1)", " (23)") before its extension, so
; that the second download of 12345_678.exe is 12345_678.exe.
; In: the file name on the stack. Out: the account on the stack.
Function AccountOf
  Exch $0  ; the file name
  Push $1  ; where its extension starts: the last dot, or its end
  Push $2  ; a position in the name
  Push $3  ; the character there
  Push $4  ; where the ")" of the mark is
  StrLen $1 $0
  StrCpy $2 $1
  ${Do}
    IntOp $2 $2 - 1
    ${IfThen} $2 < 0 ${|} ${ExitDo} ${|}
    StrCpy $3 $0 1 $2
    ${If} $3 == "."
      StrCpy $1 $2
      ${ExitDo}
    ${EndIf}
  ${Loop}
  ; Back from the extension over ")", one digit or more and "(".
  IntOp $4 $1 - 1
  ${IfThen} $4 < 0 ${|} Goto done ${|}
  StrCpy $3 $0 1 $4
  ${IfThen} $3 != ")" ${|} Goto done ${|}
  StrCpy $2 $4
  ${Do}
    IntOp $2 $2 - 1
    ${IfThen} $2 < 0 ${|} Goto done ${|}
    StrCpy $3 $0 1 $2
    ${IfThen} $3 == "(" ${|} ${ExitDo} ${|}
    ; A digit is "0", or a character that reads as a number from 1 to 9.
    ${If} $3 != "0"
      IntOp $3 $3 + 0
      ${IfThen} $3 < 1 ${|} Goto done ${|}
    ${EndIf}
  ${Loop}
  IntOp $3 $4 - $2
  ${IfThen} $3 < 2 ${|} Goto done ${|}  ; "()" holds no digit
  ; One blank may stand before "("; the account itself must remain, and
  ; must not end in a blank.
  IntOp $2 $2 - 1
  ${IfThen} $2 < 0 ${|} Goto done ${|}
  StrCpy $3 $0 1 $2
  ${If} $3 == " "
    IntOp $2 $2 - 1
    ${IfThen} $2 < 0 ${|} Goto done ${|}
    StrCpy $3 $0 1 $2
    ${IfThen} $3 == " " ${|} Goto done ${|}
  ${EndIf}
  IntOp $2 $2 + 1
  StrCpy $3 $0 $2
  StrCpy $4 $0 "" $1
  StrCpy $0 "$3$4"
  done:
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

Section "-${PRODUCT}" SecProgram
  SetShellVarContext current
  Call WaitUntilClosed
  SetOutPath "$INSTDIR"
  SetOverwrite on
  File "/oname=LumioVeyra.exe" "${EXE}"
  File "/oname=ChatDesk_gm.dll" "${CHAT_DLL}"
  ; The operator's addresses: an upgrade brings the operator's current ones.
  File "/oname=servers.ini" "${SERVERS_INI}"

  ; The profile functions write the name in the system's code page, as the
  ; program reads it. LogicLib's == compares without regard to case:
  ; "lumioveyra-setup.EXE" is the unrenamed setup too. hotkey and hotName
  ; are the player's and stay.
  Push $EXEFILE
  Call AccountOf
  Pop $0
  ${If} $0 != "${SETUP_NAME}"
    WriteINIStr "$INSTDIR\static.ini" "${INI_SECTION}" "filename" "$0"
    DeleteINIStr "$INSTDIR\static.ini" "${INI_SECTION}" "start"
  ${EndIf}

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

; What the setup put there goes, and static.ini, the program's own data (the
; settled account and the boss key), which lives only in its folder. Nothing
; else: the player may have chosen a folder that holds other files (/D=), so
; the folder goes only when it is empty.
Section "Uninstall"
  SetShellVarContext current
  Call un.WaitUntilClosed
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$DESKTOP\${PRODUCT}.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$INSTDIR\LumioVeyra.exe"
  Delete "$INSTDIR\ChatDesk_gm.dll"
  Delete "$INSTDIR\servers.ini"
  Delete "$INSTDIR\static.ini"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
