#include "platform/gtk/direct_call/message_reply.h"

#include <chrono>
#include <cstdio>

#include "platform/gtk/glib/main_thread_replier.h"

namespace tesvine::platform::gtk {
namespace {

// An empty text: no answer.
void rejectUnanswered(WebKitScriptMessageReply* reply) {
  webkit_script_message_reply_return_error_message(reply, "");
  webkit_script_message_reply_unref(reply);
}

}  // namespace

// The reply alone is kept: an answer given as an error message needs no script context.
PendingMessageReply::PendingMessageReply(GtkEventLoop& loop, WebKitScriptMessageReply* reply)
    : loop_(loop), reply_(webkit_script_message_reply_ref(reply)) {}

// Engine objects are dropped on the main thread only.
PendingMessageReply::~PendingMessageReply() {
  if (!reply_) return;
  WebKitScriptMessageReply* reply = reply_;
  loop_.runOnMainThread([reply] { rejectUnanswered(reply); });
}

void PendingMessageReply::answer(const std::string& text) {
  if (!reply_) return;
  WebKitScriptMessageReply* reply = reply_;
  reply_ = nullptr;
  // The text travels as the reply's error message: the engine sends that as it is, while a
  // reply value, even a string, is serialised through the UI process's script engine first,
  // which costs more than the rest of a small call's host side together.
  webkit_script_message_reply_return_error_message(reply, text.c_str());
  webkit_script_message_reply_unref(reply);
}

MessageReplier makeMessageReplier(GtkEventLoop& loop, WebKitScriptMessageReply* reply) {
  return makeMainThreadReplier<PendingMessageReply>(loop, reply);
}

}  // namespace tesvine::platform::gtk
