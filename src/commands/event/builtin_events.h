#pragma once
// The events the host raises itself when its windows and web views change. Names are the
// built-in prefix followed by the suffixes below; sizes and positions are physical pixels.

#include <string>
#include <string_view>

#include "platform/geometry.h"
#include "platform/native_web_view.h"
#include "support/result.h"

namespace tesvine {
class AppCore;
}

namespace tesvine::commands::event {

namespace builtin {
inline constexpr std::string_view kResize = "resize";
inline constexpr std::string_view kMove = "move";
inline constexpr std::string_view kCloseRequested = "close-requested";
inline constexpr std::string_view kDestroyed = "destroyed";
inline constexpr std::string_view kFocus = "focus";
inline constexpr std::string_view kBlur = "blur";
inline constexpr std::string_view kScaleChange = "scale-change";
inline constexpr std::string_view kThemeChanged = "theme-changed";
inline constexpr std::string_view kDragEnter = "drag-enter";
inline constexpr std::string_view kDragOver = "drag-over";
inline constexpr std::string_view kDragDrop = "drag-drop";
inline constexpr std::string_view kDragLeave = "drag-leave";
inline constexpr std::string_view kWindowCreated = "window-created";
inline constexpr std::string_view kWebviewCreated = "webview-created";
}  // namespace builtin

// The prefix followed by `suffix`, as pages listen for it.
std::string builtinEventName(std::string_view suffix);

// Window happenings, emitted to the window.
Status emitResized(AppCore& core, const std::string& windowLabel, platform::PhysicalSize size);
Status emitMoved(AppCore& core, const std::string& windowLabel, platform::PhysicalPosition at);
Status emitFocusChanged(AppCore& core, const std::string& windowLabel, bool focused);
Status emitScaleChanged(AppCore& core, const std::string& windowLabel, double scaleFactor,
                        platform::PhysicalSize innerSize);
Status emitThemeChanged(AppCore& core, const std::string& windowLabel, platform::Theme theme);
Status emitDestroyed(AppCore& core, const std::string& windowLabel);

// Whether a page listens for the close request of this window with a Window or
// WebviewWindow target of its label, in any web view; such a listener keeps it open.
bool closeIsHeld(AppCore& core, const std::string& windowLabel);
// Emits the close request to the window and answers whether the window may close.
bool requestWindowClose(AppCore& core, const std::string& windowLabel);

// A file drag over a web view. The sole web view of a window that bears the window's label
// stands for the window, so its drags go to everything with that label; any other web
// view's drags go to that web view. Dropped paths join the allowed file paths first.
Status emitDrag(AppCore& core, const std::string& webviewLabel, const platform::DragEvent& drag);

// Creations, emitted to all.
Status emitWindowCreated(AppCore& core, const std::string& windowLabel);
Status emitWebviewCreated(AppCore& core, const std::string& webviewLabel);

}  // namespace tesvine::commands::event
