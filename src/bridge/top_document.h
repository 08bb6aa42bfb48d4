#pragma once
// What the host keeps for the document a web view shows, and when it goes.

#include <string>

namespace tesvine {
class AppCore;
}

namespace tesvine::bridge {

// The top document of web view `webviewLabel` was replaced (a navigation committed, the
// page reloaded) or the web view is gone: everything the host kept for that document is
// forgotten. Its event listeners go with it; a listener left behind would find no page
// record, and one that held the window open on a close request would keep the window open
// for good, with no page left to release it.
void topDocumentReplaced(AppCore& core, const std::string& webviewLabel);

}  // namespace tesvine::bridge
