; The Windows installer of Vexlor: both programs for the current user, a Start-menu entry,
; "Open with" and "Send to" for AVI and DivX files, "Open with Vexlor" on folders, and an
; uninstaller that removes all of it.
; The build passes VERSION, OUTFILE, VEXLOR_EXE, CLI_EXE, LICENSE (the licence text with Windows
; line ends) and ICON with -D.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"

!define PROGRAM "Vexlor"
!define CLASSES "Software\Classes"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vexlor"
; The file type Vexlor offers under "Open with"; it is never made the default of .avi or .divx.
!define PROGID "Vexlor.AVIFile"
; The verb on folders, and on the background of an open folder: the folder as a collection.
!define FOLDER_VERB "Directory\shell\Vexlor"
!define FOLDER_BACKGROUND_VERB "Directory\Background\shell\Vexlor"

Name "${PROGRAM} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PROGRAM}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${PROGRAM}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PROGRAM} ${VERSION} installer"
VIAddVersionKey "CompanyName" "The Vexlor developers"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 the Vexlor developers, MIT licence"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\vexlor.exe"
; The MIT licence asks nothing of the person installing, so the page informs and needs no consent.
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Vexlor is free software under the MIT licence above."
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!macro OFFER_FOR EXTENSION
    ; Listed under "Open with" beside the default program, which stays as it was.
    WriteRegStr HKCU "${CLASSES}\${EXTENSION}\OpenWithProgids" "${PROGID}" ""
    WriteRegStr HKCU "${CLASSES}\Applications\vexlor.exe\SupportedTypes" "${EXTENSION}" ""
!macroend

!macro WITHDRAW_FOR EXTENSION
    DeleteRegValue HKCU "${CLASSES}\${EXTENSION}\OpenWithProgids" "${PROGID}"
    DeleteRegKey /ifempty HKCU "${CLASSES}\${EXTENSION}\OpenWithProgids"
    DeleteRegKey /ifempty HKCU "${CLASSES}\${EXTENSION}"
!macroend

Section "Vexlor"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File "/oname=vexlor.exe" "${VEXLOR_EXE}"
    File "/oname=vexlor-cli.exe" "${CLI_EXE}"
    ; The licence goes with every copy of the programs.
    File "/oname=LICENSE.txt" "${LICENSE}"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortcut "$SMPROGRAMS\${PROGRAM}.lnk" "$INSTDIR\vexlor.exe" "" "$INSTDIR\vexlor.exe" 0
    ; "Send to" hands one program every file selected, as its arguments: several open as a
    ; collection.
    CreateShortcut "$SENDTO\${PROGRAM}.lnk" "$INSTDIR\vexlor.exe" "" "$INSTDIR\vexlor.exe" 0

    WriteRegStr HKCU "${CLASSES}\Applications\vexlor.exe" "FriendlyAppName" "${PROGRAM}"
    WriteRegStr HKCU "${CLASSES}\Applications\vexlor.exe\DefaultIcon" "" "$INSTDIR\vexlor.exe,0"
    WriteRegStr HKCU "${CLASSES}\Applications\vexlor.exe\shell\open\command" "" \
        '"$INSTDIR\vexlor.exe" "%1"'
    WriteRegStr HKCU "${CLASSES}\${PROGID}" "" "AVI file"
    WriteRegStr HKCU "${CLASSES}\${PROGID}" "FriendlyTypeName" "AVI file"
    WriteRegStr HKCU "${CLASSES}\${PROGID}\DefaultIcon" "" "$INSTDIR\vexlor.exe,0"
    WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open" "FriendlyAppName" "${PROGRAM}"
    WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\vexlor.exe" "%1"'
    !insertmacro OFFER_FOR ".avi"
    !insertmacro OFFER_FOR ".divx"
    WriteRegStr HKCU "${CLASSES}\${FOLDER_VERB}" "" "Open with ${PROGRAM}"
    WriteRegStr HKCU "${CLASSES}\${FOLDER_VERB}" "Icon" "$INSTDIR\vexlor.exe,0"
    WriteRegStr HKCU "${CLASSES}\${FOLDER_VERB}\command" "" '"$INSTDIR\vexlor.exe" "%1"'
    WriteRegStr HKCU "${CLASSES}\${FOLDER_BACKGROUND_VERB}" "" "Open with ${PROGRAM}"
    WriteRegStr HKCU "${CLASSES}\${FOLDER_BACKGROUND_VERB}" "Icon" "$INSTDIR\vexlor.exe,0"
    WriteRegStr HKCU "${CLASSES}\${FOLDER_BACKGROUND_VERB}\command" "" \
        '"$INSTDIR\vexlor.exe" "%V"'

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PROGRAM}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vexlor.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Vexlor developers"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

    ; Tells Explorer that the file associations changed.
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\${PROGRAM}.lnk"
    Delete "$SENDTO\${PROGRAM}.lnk"

    !insertmacro WITHDRAW_FOR ".avi"
    !insertmacro WITHDRAW_FOR ".divx"
    DeleteRegKey HKCU "${CLASSES}\${PROGID}"
    DeleteRegKey HKCU "${CLASSES}\${FOLDER_VERB}"
    DeleteRegKey HKCU "${CLASSES}\${FOLDER_BACKGROUND_VERB}"
    DeleteRegKey /ifempty HKCU "${CLASSES}\Directory\Background\shell"
    DeleteRegKey /ifempty HKCU "${CLASSES}\Directory\Background"
    DeleteRegKey /ifempty HKCU "${CLASSES}\Directory\shell"
    DeleteRegKey /ifempty HKCU "${CLASSES}\Directory"
    DeleteRegKey HKCU "${CLASSES}\Applications\vexlor.exe"
    DeleteRegKey /ifempty HKCU "${CLASSES}\Applications"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"

    Delete "$INSTDIR\vexlor.exe"
    Delete "$INSTDIR\vexlor-cli.exe"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    ; The per-user programs folder, when the install made it and nothing else is in it.
    StrCmp "$INSTDIR" "$LOCALAPPDATA\Programs\${PROGRAM}" 0 +2
        RMDir "$LOCALAPPDATA\Programs"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
