/*
 * Relays a page's console messages to stderr. The question whether they are wanted is answered
 * with a reply; each console message is then checked for its type, put to the budget, unpacked,
 * labelled by source and level, and written as one line. A note of messages left out goes before
 * it.
 */
#include "platform/gtk/development/page_console.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/gtk/development/page_console_wire.h"

namespace tesvine::platform::gtk {
namespace {

// The view points into the variant's own data, so it must be copied before the variant is
// released.
std::string_view bytesOf(GVariant* byteArray) {
  gsize length = 0;
  const void* bytes = g_variant_get_fixed_array(byteArray, &length, sizeof(char));
  return {static_cast<const char*>(bytes), length};
}

std::string levelName(guint32 level) {
  switch (level) {
    case page_console::kInfo:
      return "info";
    case page_console::kLog:
      return "log";
    case page_console::kWarning:
      return "warning";
    case page_console::kError:
      return "error";
    case page_console::kDebug:
      return "debug";
    default:
      return "message";
  }
}

// The console's own functions by their level; the script engine's errors (an exception
// nothing caught, a script that does not parse) as uncaught; the engine's notes by topic.
std::string kindOf(guint32 source, guint32 level) {
  switch (source) {
    case page_console::kConsoleApi:
      return levelName(level);
    case page_console::kJavascript:
      // An error here reads "uncaught error", while a warning from the same source reads "script
      // warning".
      return level == page_console::kError ? "uncaught error" : "script " + levelName(level);
    case page_console::kNetwork:
      return "network " + levelName(level);
    case page_console::kSecurity:
      return "security " + levelName(level);
    default:
      return levelName(level);
  }
}

void writeLine(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace

PageConsole::PageConsole(WebKitWebView* view, std::string invokeKey)
    : invokeKey_(std::move(invokeKey)) {
  signals_.connect<signal::UserMessageReceived>(view, &PageConsole::onUserMessage, this);
}

gboolean PageConsole::onUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  const char* name = webkit_user_message_get_name(message);
  if (name && std::strcmp(name, page_console::kWantedMessage) == 0) {
    webkit_user_message_send_reply(message, webkit_user_message_new(name, nullptr));
    return TRUE;
  }
  if (!name || std::strcmp(name, page_console::kMessage) != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  // The type is checked first because g_variant_get needs a value that matches its format string;
  // a mismatch is dropped, yet still counts as handled.
  if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE(page_console::kMessageType))) {
    static_cast<PageConsole*>(data)->write(parameters);
  }
  return TRUE;
}

void PageConsole::write(GVariant* parameters) {
  std::size_t held = 0;
  // Admission comes before unpacking, so a refused message costs no copy of its text.
  if (!budget_.admit(PageConsoleBudget::Clock::now(), held)) return;
  guint32 source = 0;
  guint32 level = 0;
  guint32 line = 0;
  guint32 leftOutByPage = 0;
  GVariant* text = nullptr;
  GVariant* script = nullptr;
  // Each "@ay" yields a new reference to the child array, hence the two unrefs, which come only
  // after the bytes are copied into the message.
  g_variant_get(parameters, "(uu@ay@ayuu)", &source, &level, &text, &script, &line, &leftOutByPage);
  PageConsoleMessage message;
  message.kind = kindOf(source, level);
  message.text = std::string(bytesOf(text));
  message.source = std::string(bytesOf(script));
  message.line = line;
  g_variant_unref(text);
  g_variant_unref(script);
  // With 3 held back here and 2 reported by the page, one line announces 5.
  const std::size_t leftOut = held + leftOutByPage;
  if (leftOut > 0) writeLine(droppedPageLinesLine(leftOut));
  writeLine(pageConsoleLine(message, invokeKey_));
}

}  // namespace tesvine::platform::gtk
