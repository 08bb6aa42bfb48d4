#pragma once
// The reply to one script message posted to a handler registered with a reply.

#include <webkit2/webkit2.h>

#include "platform/gtk/gtk_event_loop.h"
#include "platform/native_web_view.h"

namespace tesvine::platform::gtk {

// Holds the engine's reply until the host answers. The page's promise is rejected with the
// answer's text as the error message (see answer()); one left unanswered is rejected with an
// empty text when it goes, so the page is never kept waiting by a dropped reply.
class PendingMessageReply {
 public:
  PendingMessageReply(GtkEventLoop& loop, WebKitScriptMessageReply* reply);
  ~PendingMessageReply();
  PendingMessageReply(const PendingMessageReply&) = delete;
  PendingMessageReply& operator=(const PendingMessageReply&) = delete;

  // Main thread only.
  void answer(const std::string& text);

 private:
  GtkEventLoop& loop_;
  WebKitScriptMessageReply* reply_;  // one reference, null once answered
};

// Answers on the main thread, posting there when called from another thread.
MessageReplier makeMessageReplier(GtkEventLoop& loop, WebKitScriptMessageReply* reply);

}  // namespace tesvine::platform::gtk
