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
#include <vector>

#include "platform/gtk/direct_call/direct_call_frames.h"
#include "platform/gtk/web_process/page_values.h"

namespace tesvine::platform::gtk::web_process {

// A new top document in `page`, whose page world is `context`, at `place` ("protocol//host");
// its number, which the shell is told on the page's socket.
std::uint64_t startDocument(WebKitWebPage* page, JSCContext* context, std::string place);

// The delivery functions of document `number`'s bridge: `one` takes a push, `run` (which may
// be null) several at once, and `answer` (which may be null) is the callback the bridge gives
// its calls, whose replies may go with the pushes (holdAnswer). Kept only while that document
// is the page's top document, and only the first ones it hands over.
void setDeliveryFunctions(guint64 pageId, std::uint64_t number, JSContextRef context,
                          JSObjectRef one, JSObjectRef run, JSObjectRef answer);

// The number of the page's top document, once it has one.
std::optional<std::uint64_t> currentDocument(guint64 pageId);

// Where the bytes of the push `head` go: a buffer made for them in the page world of the
// document it names, unseen by page script until it is handed over. Null when that document
// is gone, so the bytes are read and dropped.
HeldObject pushBuffer(guint64 pageId, const direct_call::Frame& head, std::size_t length,
                      std::uint8_t** data);

// Runs or hands on one push, with the buffer its bytes are in; drops one whose document is
// gone. Runs page script.
void takePush(guint64 pageId, const direct_call::Frame& frame, const HeldObject& buffer);

// Events, channel messages and replies that follow each other for the same document, held to be
// handed over in one call into the page: each call in costs about as much as a small delivery.
struct PushRun {
  void clear();
  bool empty() const { return texts.empty(); }

  std::uint64_t number = 0;        // of the document they are for
  std::string kinds;               // a character each
  std::vector<std::string> texts;  // the frames' whole texts
  std::vector<std::size_t> bodyStarts;
  std::vector<HeldObject> buffers;  // empty where a push has no bytes
};

// Takes the push in `frame` into `run` when it is an event or channel message for the page's
// top document, which the run is for; false when it is to be taken on its own (takePush),
// once what the run holds is handed over. A push taken takes its buffer.
bool holdPush(guint64 pageId, PushRun& run, direct_call::Frame& frame, HeldObject& buffer);

// Takes the reply in `frame`, whose call's callback is `callback`, into `run` when that is the
// answer function of the page's top document, which the run is for: its bridge hands replies
// in a run to that function itself. False when it is to be answered on its own, once what the
// run holds is handed over. A reply taken takes its buffer.
bool holdAnswer(guint64 pageId, PushRun& run, direct_call::Frame& frame, HeldObject& buffer,
                const HeldObject& callback);

// Hands what `run` holds to its document, if that is still the page's top document, and
// empties it. Should a listener make another document the top one, the rest of the run is
// dropped. Runs page script.
void deliverRun(guint64 pageId, PushRun& run);

}  // namespace tesvine::platform::gtk::web_process
