#include "bridge/top_document.h"

#include "host/app_core.h"

namespace tesvine::bridge {

void topDocumentReplaced(AppCore& core, const std::string& webviewLabel) {
  core.eventListeners().lock()->forget(webviewLabel);
}

}  // namespace tesvine::bridge
