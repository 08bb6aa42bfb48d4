/*
 * Runs a nested message loop on the calling thread until a condition holds, testing it before each
 * blocking wait.
 */
#include "platform/windows/webview2/message_pump.h"

#include <windows.h>

namespace tesvine::platform::windows::webview2 {

bool pumpUntil(const std::function<bool()>& done) {
  MSG message;
  while (!done()) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) return false;
    if (got == 0) {
      // GetMessageW has consumed the quit message, so without reposting it the outer loop would
      // keep running.
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

}  // namespace tesvine::platform::windows::webview2
