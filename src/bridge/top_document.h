#pragma once
// What the host keeps for the document a web view shows, and when it goes.

#include <string>
#include <string_view>

namespace tesvine {
class AppCore;
}

namespace tesvine::bridge {

// The top document of web view `webviewLabel` was replaced by one of `url` (a navigation
// committed, the page reloaded), or the web view is gone (`url` empty): everything the host
// kept for that document is forgotten. Its event listeners go with it; a listener left behind would
// find no page record, and one that held the window open on a close request would keep the window
// open for good, with no page left to release it. Whether a call that the engine says came from a
// document of `callerOrigin` came from the top document committed last. A replaced document may
// still have calls on their way; they must not act for its successor. Held against what was
// committed, never against the web view's current URL, which already names the next document while
// it is being loaded (and the one after a redirect, or a failed load's error page).
bool isOfShownDocument(AppCore& core, const std::string& webviewLabel,
                       std::string_view callerOrigin);

void topDocumentReplaced(AppCore& core, const std::string& webviewLabel,
                         const std::string& url = {});

}  // namespace tesvine::bridge
