#pragma once
// The module's ends of the sockets its pages' calls travel on (see direct_call_frames.h). Each
// page asks the shell for one as it is made; until it arrives, and once it closes, the page's
// calls go as user messages.

#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gtk/web_process/page_values.h"

namespace tesvine::platform::gtk::web_process {

void requestPageSocket(WebKitWebPage* page);

// Tells the shell, in order with the page's calls, that its top document is now `number`.
void noteDocumentOnPageSocket(guint64 pageId, std::uint64_t number);

// Sends a call on the page's socket: `frame` is room for a frame's header, then its text (key,
// origin and JSON); `body` is the raw payload when there is one. `callback` (of `context`) gets
// the reply. False when the page has no socket, the call is too large for it, or the socket
// failed on it; `frame` may be taken either way.
bool sendOnPageSocket(guint64 pageId, std::string& frame, std::string_view body,
                      JSContextRef context, JSObjectRef callback);

}  // namespace tesvine::platform::gtk::web_process
