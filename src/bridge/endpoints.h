#pragma once
// The ways a page's call reaches the host: the "ipc" scheme, posted messages answered by
// script, and posted messages answered by a reply.

#include <optional>
#include <string>

#include "bridge/command_group.h"
#include "platform/http.h"
#include "platform/native_web_view.h"

namespace tesvine {
class AppCore;
}

namespace tesvine::bridge {

// Answers one request of the "ipc" scheme made by a document of web view `webviewLabel`.
void serveCallEndpoint(AppCore& core, const std::string& webviewLabel,
                       platform::HttpRequest request, platform::HttpResponder respond);

// Receives one text that a document of web view `webviewLabel` posted to the host, from a
// document of `documentUrl` (its URL or origin, as the engine reported it for the sender);
// `topDocument` when that is the top document, whose calls must come from the one committed
// last.
void receivePostedMessage(AppCore& core, const std::string& webviewLabel, std::string text,
                          std::string documentUrl, bool topDocument = true);

// Receives one call that the bridge's script world of web view `webviewLabel` posted with a
// reply (the form reply_message.h describes); `text` is absent when it was over the limit.
// Every call is answered through `reply`, except one with a wrong invoke key. `body`, where
// the transport carries one, is the call's raw payload, in place of the JSON one.
void receiveCallWithReply(AppCore& core, const std::string& webviewLabel,
                          std::optional<std::string> text, platform::MessageReplier reply,
                          std::optional<Bytes> body = std::nullopt);

}  // namespace tesvine::bridge
