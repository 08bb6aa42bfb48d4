#include "bridge/top_document.h"

#include "host/app_core.h"
#include "platform/document_origin.h"

namespace tesvine::bridge {

bool isOfShownDocument(AppCore& core, const std::string& webviewLabel,
                       std::string_view callerOrigin) {
  const std::shared_ptr<const platform::DocumentOrigin> shown = core.documentOrigin(webviewLabel);
  return shown && shown->sameOriginAs(callerOrigin);
}

void topDocumentReplaced(AppCore& core, const std::string& webviewLabel, const std::string& url) {
  core.eventListeners().lock()->forget(webviewLabel);
  // Channel data parked for the old document goes, and answers and channel messages meant
  // for it are no longer evaluated.
  core.replaceDocument(webviewLabel, url);
}

}  // namespace tesvine::bridge
