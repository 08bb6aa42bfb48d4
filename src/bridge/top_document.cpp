#include "bridge/top_document.h"

#include "host/app_core.h"

namespace tesvine::bridge {

void topDocumentReplaced(AppCore& core, const std::string& webviewLabel) {
  core.eventListeners().lock()->forget(webviewLabel);
  // Channel data parked for the old document goes, and answers and channel messages meant
  // for it are no longer evaluated.
  core.replaceDocument(webviewLabel);
}

}  // namespace tesvine::bridge
