#pragma once
// The reply to one call sent by the web-process module as a user message.

#include <webkit2/webkit2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gtk/glib/glib_ownership.h"
#include "platform/gtk/gtk_event_loop.h"
#include "platform/native_web_view.h"

namespace tesvine::platform::gtk {

// Holds the message until the host answers; the answer's text goes back as a byte string.
// One left unanswered is answered with an empty text when it goes, which the module takes as
// no answer, so the message is never left hanging in the engine.
class PendingUserMessageReply {
 public:
  PendingUserMessageReply(GtkEventLoop& loop, WebKitUserMessage* message);
  ~PendingUserMessageReply();
  PendingUserMessageReply(const PendingUserMessageReply&) = delete;
  PendingUserMessageReply& operator=(const PendingUserMessageReply&) = delete;

  // Main thread only.
  void answer(const std::string& text);
  // The text, and raw bytes that reach the page beside it. Main thread only.
  void answerWithBytes(const std::string& text, std::vector<std::uint8_t> bytes);

 private:
  GtkEventLoop& loop_;
  WebKitUserMessage* message_;  // one reference, null once answered
};

// Answers on the main thread, posting there when called from another thread.
MessageReplier makeUserMessageReplier(GtkEventLoop& loop, WebKitUserMessage* message);

}  // namespace tesvine::platform::gtk
