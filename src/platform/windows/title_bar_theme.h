#pragma once
// The user's light/dark choice for applications, and the dark title bar that follows it.

#include <windows.h>

#include "platform/geometry.h"

namespace tesvine::platform::windows {

// Dark when the user's "AppsUseLightTheme" value is 0; when it cannot be read, the system's
// own query decides. High contrast always means light.
Theme systemAppTheme();

// Lets the process use dark mode where the system has it (before any window is made).
void allowDarkModeForApp();

// Paints the window's title bar in the theme where the system supports dark title bars.
// Best effort: a system without the attribute keeps its light bar.
void applyTitleBarTheme(HWND window, Theme theme);

}  // namespace tesvine::platform::windows
