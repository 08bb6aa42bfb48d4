#pragma once
// The two ways a page's call reaches the host: the "ipc" scheme and posted messages.

#include <string>

#include "platform/http.h"

namespace tesvine {
class AppCore;
}

namespace tesvine::bridge {

// Answers one request of the "ipc" scheme made by a document of web view `webviewLabel`.
void serveCallEndpoint(AppCore& core, const std::string& webviewLabel,
                       platform::HttpRequest request, platform::HttpResponder respond);

// Receives one text that a document of web view `webviewLabel` posted to the host.
void receivePostedMessage(AppCore& core, const std::string& webviewLabel, std::string text,
                          std::string documentUrl);

}  // namespace tesvine::bridge
