#pragma once
// What the web-process module tells the shell about the page's console. Only the development
// flavour wants it: the module asks each page's view first (kWantedMessage), and a view that
// does not answer yes (any view of another build) is sent nothing.

#include <cstddef>

namespace tesvine::platform::gtk::page_console {

// One console message of a page, sent to its view without a reply: (source, level, text,
// script URL, line, messages left out before it). Source and level are the numbers below,
// those of the engine's web-process API (which the shell's side of the engine does not
// declare); the texts are byte strings, as the page may hand over text that is not UTF-8.
inline constexpr const char* kMessage = "tesvine-console";
// Sent by the module for each page it is given, with no parameters; a reply without an error
// means "relay". Until it comes, the page's first messages wait in the module (kMostHeld).
inline constexpr const char* kWantedMessage = "tesvine-console-wanted";
inline constexpr std::size_t kMostHeld = 100;
inline constexpr const char* kMessageType = "(uuayayuu)";
// The most text bytes the module sends of one message; the shell cuts it shorter still.
inline constexpr std::size_t kMostTextBytes = 8192;
// The most messages a page sends in one second; the rest are counted and left out.
inline constexpr std::size_t kMostPerSecond = 100;

// Where a message came from, and its level.
inline constexpr unsigned kJavascript = 0, kNetwork = 1, kConsoleApi = 2, kSecurity = 3, kOther = 4;
inline constexpr unsigned kInfo = 0, kLog = 1, kWarning = 2, kError = 3, kDebug = 4;

}  // namespace tesvine::platform::gtk::page_console
