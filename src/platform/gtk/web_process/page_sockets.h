#pragma once
// The module's ends of the sockets its pages' calls travel on (see direct_call_frames.h). Each
// page asks the shell for one as it is made; until it arrives, and once it closes, the page's
// calls go as user messages.

#include <jsc/jsc.h>
#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace tesvine::platform::gtk::web_process {

void requestPageSocket(WebKitWebPage* page);

// Tells the shell, in order with the page's calls, that its top document is now `number`.
void noteDocumentOnPageSocket(guint64 pageId, std::uint64_t number);

// Sends a call (key, origin and JSON, as one text, and the raw payload when there is one) on
// the page's socket; `callback` gets the reply. False when the page has no socket, or the
// call is too large for it.
bool sendOnPageSocket(guint64 pageId, const std::string& head, GBytes* call, std::string_view body,
                      JSCValue* callback);

}  // namespace tesvine::platform::gtk::web_process
