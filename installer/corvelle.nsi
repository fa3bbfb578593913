; Corvelle's installer. Built by the win32 tree's "installer" target:
;   makensis -DBIN_DIR=<folder of corvelle.exe> -DFILES_NSH=<generated list>
;            -DOUT_FILE=<setup exe> -DVERSION=<x.y> corvelle.nsi
; FILES_NSH defines the macros InstallExtraFiles and RemoveExtraFiles for the
; language files and the help page, so that the uninstaller removes exactly
; what the installer placed.
;
; Switches (besides the usual /S and /D=folder):
;   uninstall.exe /REMOVESETTINGS   also removes the user's settings when
;                                   silent (otherwise the user is asked)

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "x64.nsh"

!ifndef VERSION
  !define VERSION "0.1"
!endif
!define PRODUCT "Corvelle"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvelle"
!define RUNONCE_KEY "Software\Microsoft\Windows\CurrentVersion\RunOnce"
!define SETTINGS_KEY "Software\Wystan\Corvelle"
; The running instance keeps its application window's handle here.
!define MARKER "ern735605"

Name "${PRODUCT}"
OutFile "${OUT_FILE}"
InstallDir "$PROGRAMFILES\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

!define MUI_ICON "${SRC_DIR}\resources\corvelle.ico"
!define MUI_UNICON "${SRC_DIR}\resources\corvelle.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT} now"
!define MUI_FINISHPAGE_RUN_FUNCTION StartCorvelleAsUser

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!include "${FILES_NSH}"

; Ends a running Corvelle the way its own exit does: the message loop of the
; window named in the marker is asked to quit, and Corvelle then puts every
; hidden icon back and removes its own before the process ends. Nothing is
; forced: when it does not end, the user may retry or give up.
!macro DefineEndRunningCorvelle PREFIX
Function ${PREFIX}EndRunningCorvelle
  retry:
  System::Call 'kernel32::OpenFileMappingW(i 4, i 0, w "${MARKER}") p .r0'
  ${If} $0 == 0
    Return
  ${EndIf}
  StrCpy $2 0
  System::Call 'kernel32::MapViewOfFile(p r0, i 4, i 0, i 0, p 0) p .r1'
  ${If} $1 != 0
    System::Call '*$1(i .r2)'
    System::Call 'kernel32::UnmapViewOfFile(p r1)'
  ${EndIf}
  System::Call 'kernel32::CloseHandle(p r0)'
  System::Call 'user32::IsWindow(p r2) i .r3'
  ${If} $3 == 0
    Return  ; a marker left by an instance that has ended
  ${EndIf}
  System::Call 'user32::GetWindowThreadProcessId(p r2, *i .r4) i .r5'
  ; SYNCHRONIZE
  System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i r4) p .r6'
  ; WM_QUIT
  System::Call 'user32::PostThreadMessageW(i r5, i 0x12, p 0, p 0)'
  ${If} $6 != 0
    System::Call 'kernel32::WaitForSingleObject(p r6, i 15000) i .r7'
    System::Call 'kernel32::CloseHandle(p r6)'
    ${If} $7 == 0
      Return
    ${EndIf}
  ${EndIf}
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
    "${PRODUCT} is still running. Close it from its tray icon, then choose Retry." \
    /SD IDCANCEL IDRETRY retry
  Abort "${PRODUCT} is still running."
FunctionEnd
!macroend
!insertmacro DefineEndRunningCorvelle ""
!insertmacro DefineEndRunningCorvelle "un."

; The installer runs elevated, and so would a Corvelle it started itself:
; Windows then keeps the reports of the user's own programs, and the
; taskbar's restart message, away from it. The shell, which runs with the
; logged-on user's rights, starts it instead.
Function StartCorvelleAsUser
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\corvelle.exe"'
FunctionEnd

; Other programs may still have the hook library NAME.dll loaded; then the
; new one waits beside it as NAME.dl_ and Corvelle puts it in place at its
; next start.
!macro InstallHookLibrary NAME
  Delete "$INSTDIR\${NAME}.dll"
  ${If} ${FileExists} "$INSTDIR\${NAME}.dll"
    File "/oname=${NAME}.dl_" "${BIN_DIR}\${NAME}.dll"
  ${Else}
    File "${BIN_DIR}\${NAME}.dll"
  ${EndIf}
!macroend

Section "${PRODUCT}"
  Call EndRunningCorvelle
  SetOutPath "$INSTDIR"
  File "${BIN_DIR}\corvelle.exe"
  ; Started by Corvelle to put things back should it die; Corvelle's own end
  ; above ended it too.
  File "${BIN_DIR}\corvelle-watchdog.exe"
  !insertmacro InstallHookLibrary "Razido"
  ; 64-bit programs are reached through a 64-bit helper and library, which
  ; only a 64-bit Windows has use for.
  ${If} ${RunningX64}
    File "${BIN_DIR}\corvelle-hook64.exe"
    !insertmacro InstallHookLibrary "Razido64"
  ${EndIf}
  !insertmacro InstallExtraFiles

  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\corvelle.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0

  ExecWait '"$INSTDIR\corvelle.exe" /install'
SectionEnd

Section "Uninstall"
  Call un.EndRunningCorvelle
  ; Schedules what other programs may still hold (the hook library, the
  ; folder) for removal at the next restart.
  ExecWait '"$INSTDIR\corvelle.exe" /unist'

  Delete "$INSTDIR\corvelle.exe"
  Delete "$INSTDIR\corvelle-watchdog.exe"
  Delete "$INSTDIR\corvelle-hook64.exe"
  Delete /REBOOTOK "$INSTDIR\Razido.dll"
  Delete "$INSTDIR\Razido.dl_"
  Delete /REBOOTOK "$INSTDIR\Razido64.dll"
  Delete "$INSTDIR\Razido64.dl_"
  !insertmacro RemoveExtraFiles
  Delete "$INSTDIR\uninstall.exe"
  RMDir /REBOOTOK "$INSTDIR"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; Corvelle keeps itself registered to start at the next logon: in the
  ; machine's key, or in the user's where it could not write the machine's.
  DeleteRegValue HKLM "${RUNONCE_KEY}" "${PRODUCT}"
  DeleteRegValue HKCU "${RUNONCE_KEY}" "${PRODUCT}"

  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVESETTINGS" $1
  ${If} ${Errors}
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
      "Remove your ${PRODUCT} settings too (icon choices, hot keys, options)?" \
      /SD IDNO IDNO keep_settings
  ${EndIf}
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Wystan"
  keep_settings:
SectionEnd
