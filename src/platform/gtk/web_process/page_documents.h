#pragma once
// The top document of each page as the module knows it: the number the module gave it, the
// scheme and host it is at, and the function its bridge handed over for the shell's events and
// channel messages. What the shell sends a document (page_push_wire.h) reaches it only while
// it is the page's top document.

#include <jsc/jsc.h>
#include <webkit2/webkit-web-extension.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/gtk/direct_call/direct_call_frames.h"

namespace tesvine::platform::gtk::web_process {

// A new top document in `page`, whose page world is `context`, at `place` ("protocol//host");
// its number, which the shell is told on the page's socket.
std::uint64_t startDocument(WebKitWebPage* page, JSCContext* context, std::string place);

// The delivery function of document `number`'s bridge. Kept only while that document is the
// page's top document, and only the first one it hands over.
void setDeliveryFunction(guint64 pageId, std::uint64_t number, JSCValue* function);

// The number of the page's top document, once it has one.
std::optional<std::uint64_t> currentDocument(guint64 pageId);

// Where the bytes of the push `head` go: a buffer made for them in the page world of the
// document it names, unseen by page script until it is handed over. Null when that document
// is gone, so the bytes are read and dropped.
JSCValue* pushBuffer(guint64 pageId, const direct_call::Frame& head, std::size_t length,
                     std::uint8_t** data);

// Runs or hands on one push, with the buffer its bytes are in; drops one whose document is
// gone. Runs page script.
void takePush(guint64 pageId, const direct_call::Frame& frame, JSCValue* buffer);

}  // namespace tesvine::platform::gtk::web_process
