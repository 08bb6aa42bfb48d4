/*
 * Brings up the Win32 backend and creates its windows and web views. Opening the event loop
 * performs the process-wide set-up in a fixed order and must succeed before a window or web view
 * can be made, since both are given that loop. The same step asks the engine once whether its
 * runtime is present, and web view creation relies on the remembered answer.
 */
#include "platform/windows/win32_platform.h"

#include <windows.h>
// After windows.h.
#include <ole2.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/windows/missing_runtime_dialog.h"
#include "platform/windows/system_functions.h"
#include "platform/windows/title_bar_theme.h"

namespace tesvine::platform::windows {

Win32Platform::Win32Platform(std::unique_ptr<WebViewEngine> engine)
    : mainThread_(std::this_thread::get_id()), engine_(std::move(engine)) {}

// The loop goes first, while OLE is still up and menus_, which its accelerator hook reaches
// through `this`, still exists. OleUninitialize only balances an OleInitialize that succeeded.
Win32Platform::~Win32Platform() {
  loop_.reset();
  if (oleStarted_) OleUninitialize();
}

Status Win32Platform::openEventLoop() {
  if (loop_) return okStatus();
  if (std::this_thread::get_id() != mainThread_) return Error{kEventLoopOffMainThread};
  // Has to precede the loop's window: Windows expects the DPI awareness to be set before the
  // process creates its first one.
  declareDpiAwareness();
  // Drag and drop and the shell's dialogs need a single-threaded apartment.
  oleStarted_ = SUCCEEDED(OleInitialize(nullptr));
  auto loop = std::make_unique<Win32EventLoop>();
  if (!loop->valid()) {
    return Error{"failed to create the event loop's window (system error " +
                 std::to_string(GetLastError()) + ")"};
  }
  allowDarkModeForApp();
  loop->setAcceleratorHook([this](MSG& message) { return menus_.translateAccelerator(message); });
  // Stored only once valid, so after a failure loop_ stays null and a later call tries again
  // instead of returning early.
  loop_ = std::move(loop);
  runtimeInstalled_ = engine_ && engine_->runtimeAvailable();
  return okStatus();
}

Win32EventLoop& Win32Platform::eventLoop() {
  if (!loop_) {
    // A programming fault: the core asked for the loop before start-up opened it.
    std::fputs("tesvine: the Win32 backend was used before its event loop was opened\n", stderr);
    // The reference return leaves no way to report an error.
    std::abort();
  }
  return *loop_;
}

std::optional<std::filesystem::path> Win32Platform::localDataDirectory() const {
  return systemOperatingSystem().knownFolder(KnownFolder::LocalAppData);
}

Status Win32Platform::useFixedWebViewRuntime(const std::filesystem::path& folder) {
  // The WebView2 loader reads this variable when an environment is created, so a later change does
  // not move web views already running.
  if (!SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", folder.c_str())) {
    return Error{std::system_category().message(static_cast<int>(GetLastError()))};
  }
  return okStatus();
}

Result<std::unique_ptr<NativeWindow>> Win32Platform::createWindow(
    const WindowDescription& description, WindowEvents events) {
  auto window = Win32NativeWindow::create(eventLoop(), description, std::move(events));
  if (!window) return Error{window.error()};
  return std::unique_ptr<NativeWindow>(std::move(*window));
}

Result<std::unique_ptr<NativeWebView>> Win32Platform::createWebView(
    NativeWindow& window, const WebViewDescription& description, WebViewEvents events) {
  auto* win32Window = dynamic_cast<Win32NativeWindow*>(&window);
  if (!win32Window) return Error{"failed to create webview: the window is not a Win32 window"};
  // The flag is not refreshed, so a runtime installed meanwhile counts only after a restart.
  if (!runtimeInstalled_ || !engine_) {
    showMissingRuntimeDialog();
    return Error{kMissingRuntimeError};
  }
  return engine_->createWebView(eventLoop(), *win32Window, description, std::move(events));
}

}  // namespace tesvine::platform::windows
