#include "platform/gtk/direct_call/user_message_reply.h"

#include "platform/gtk/direct_call/direct_call_wire.h"
#include "platform/gtk/glib/main_thread_replier.h"

namespace tesvine::platform::gtk {
namespace {

// A byte string, not a GVariant string: the answer's text is passed on as it is, with no
// UTF-8 check that could abort on a command's stray byte.
GVariant* byteString(const std::string& text) {
  GBytes* bytes = g_bytes_new(text.data(), text.size());
  GVariant* value = g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, bytes, TRUE);
  g_bytes_unref(bytes);
  return value;
}

// Raw bytes handed over without a copy: the variant owns the vector until it goes.
GVariant* byteString(std::vector<std::uint8_t> bytes) {
  auto* owned = new std::vector<std::uint8_t>(std::move(bytes));
  return g_variant_new_from_data(
      G_VARIANT_TYPE_BYTESTRING, owned->data(), owned->size(), TRUE,
      [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, owned);
}

void sendReply(WebKitUserMessage* message, GVariant* parameters) {
  webkit_user_message_send_reply(message,
                                 webkit_user_message_new(direct_call::kReplyMessage, parameters));
  g_object_unref(message);
}

void sendReply(WebKitUserMessage* message, const std::string& text) {
  sendReply(message, byteString(text));
}

}  // namespace

PendingUserMessageReply::PendingUserMessageReply(GtkEventLoop& loop, WebKitUserMessage* message)
    : loop_(loop), message_(WEBKIT_USER_MESSAGE(g_object_ref(message))) {}

// Engine objects are dropped on the main thread only.
PendingUserMessageReply::~PendingUserMessageReply() {
  if (!message_) return;
  WebKitUserMessage* message = message_;
  loop_.runOnMainThread([message] { sendReply(message, std::string()); });
}

void PendingUserMessageReply::answer(const std::string& text) {
  if (!message_) return;
  WebKitUserMessage* message = message_;
  message_ = nullptr;
  sendReply(message, text);
}

void PendingUserMessageReply::answerWithBytes(const std::string& text,
                                              std::vector<std::uint8_t> bytes) {
  if (!message_) return;
  WebKitUserMessage* message = message_;
  message_ = nullptr;
  GVariant* pair[] = {byteString(text), byteString(std::move(bytes))};
  sendReply(message, g_variant_new_tuple(pair, 2));
}

MessageReplier makeUserMessageReplier(GtkEventLoop& loop, WebKitUserMessage* message) {
  return makeMainThreadReplier<PendingUserMessageReply>(loop, message);
}

}  // namespace tesvine::platform::gtk
