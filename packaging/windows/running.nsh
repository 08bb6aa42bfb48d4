; Whether the installed program is running. NSIS has no process list without a plug-in; the
; system itself refuses to open a running executable for writing (its image is mapped), on
; Windows and under Wine alike, and that is exactly the case in which the file could not be
; replaced or removed.

!macro RefuseWhileRunning PROGRAM WHAT
  ${If} ${FileExists} "${PROGRAM}"
    ClearErrors
    FileOpen $R9 "${PROGRAM}" a
    ${If} ${Errors}
      MessageBox MB_OK|MB_ICONSTOP "$(^Name) is running. Close it, then run ${WHAT} again." /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
    FileClose $R9
  ${EndIf}
!macroend
