#pragma once
// Moves custom-scheme requests and answers between WebKit and the seam's plain records.

#include <webkit2/webkit2.h>

#include <memory>

#include "platform/gtk/glib/glib_ownership.h"
#include "platform/gtk/gtk_event_loop.h"
#include "platform/http.h"

namespace tesvine::platform::gtk {

// Method, URL, headers and body of a request; the body is absent when the engine has none.
// A body over `maxBodyBytes` (0: no limit) is not read: `bodyTooLarge` says so.
HttpRequest readSchemeRequest(WebKitURISchemeRequest* request, std::size_t maxBodyBytes);

// A request waiting for its answer. It keeps the engine's request alive until it is answered,
// answers at most once, and answers with an error if it is dropped unanswered, so the page's
// load ends instead of hanging. Safe after the web view is gone: the engine then discards
// the answer.
class PendingSchemeRequest {
 public:
  PendingSchemeRequest(GtkEventLoop& loop, WebKitURISchemeRequest* request);
  ~PendingSchemeRequest();
  PendingSchemeRequest(const PendingSchemeRequest&) = delete;
  PendingSchemeRequest& operator=(const PendingSchemeRequest&) = delete;

  // Main thread only.
  void answer(HttpResponse response);

 private:
  GtkEventLoop& loop_;
  GObjectRef<WebKitURISchemeRequest> request_;  // null once answered
};

// The responder handed to the core: callable from any thread, answers on the main thread.
HttpResponder makeResponder(GtkEventLoop& loop, WebKitURISchemeRequest* request);

}  // namespace tesvine::platform::gtk
