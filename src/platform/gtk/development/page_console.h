#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "platform/gtk/glib/glib_signals.h"
#include "platform/page_console_line.h"

namespace tesvine::platform::gtk {

// The development flavour's page console: what the web-process module relays of a view's
// pages (page_console_wire.h) goes to stderr, one line each, as page_console_line.h writes
// it. A view of any other build has none, so nothing of its pages reaches stderr.
class PageConsole {
 public:
  // `invokeKey` never reaches a line.
  PageConsole(WebKitWebView* view, std::string invokeKey);
  PageConsole(const PageConsole&) = delete;
  PageConsole& operator=(const PageConsole&) = delete;

 private:
  static gboolean onUserMessage(WebKitWebView* view, WebKitUserMessage* message, gpointer self);
  void write(GVariant* parameters);

  std::string invokeKey_;
  PageConsoleBudget budget_;
  SignalConnections signals_;
};

}  // namespace tesvine::platform::gtk
