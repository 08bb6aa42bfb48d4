; Whether the WebView2 runtime is there, asked as the program asks: the shipped loader's
; GetAvailableCoreWebView2BrowserVersionString, which answers S_OK and a version text when a
; runtime is installed (the text is the caller's to free). Without one the user is told where
; to get it and the installation goes on: the program's own dialog says the same at its first
; start, which is all a silent installation leaves.

!define RUNTIME_DOWNLOAD_URL "https://developer.microsoft.com/microsoft-edge/webview2/"

!macro ReportMissingRuntime LOADER
  StrCpy $R1 ""
  StrCpy $R2 0
  System::Call '${LOADER}::GetAvailableCoreWebView2BrowserVersionString(p 0, *p .R2) i .R0 ?u'
  ${If} $R2 != 0
    System::Call '*$R2(&w260 .R1)'
    System::Call 'ole32::CoTaskMemFree(p R2)'
  ${EndIf}
  ${If} $R0 = 0
  ${AndIf} $R1 != ""
    DetailPrint "WebView2 runtime $R1 found"
  ${Else}
    ; $R0 is the loader's HRESULT, or "error" when the loader itself could not be called.
    IntFmt $R3 "0x%08X" $R0
    DetailPrint "No WebView2 runtime found (the loader answered $R3)"
    MessageBox MB_OK|MB_ICONINFORMATION "$(^Name) needs the Microsoft Edge WebView2 Runtime, which is not installed on this computer.$\r$\n$\r$\nGet the Evergreen Runtime from ${RUNTIME_DOWNLOAD_URL} and install it before you start $(^Name)." /SD IDOK
  ${EndIf}
!macroend
