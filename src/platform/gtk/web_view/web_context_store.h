#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/gtk/glib/glib_ownership.h"
#include "platform/gtk/glib/glib_signals.h"
#include "support/result.h"

namespace tesvine::platform::gtk {

// One web context per profile folder, shared by the web views that use the folder.
// Scheme handlers belong to a context in WebKit, so requests are routed back to the web
// view that made them. Every context made here runs its web processes in the engine's
// sandbox where the machine can (web_process_sandbox.h), and ends one that takes far more
// memory than a page needs (web_process_memory.h). Main thread only.
class WebContextStore {
 public:
  using SchemeHandler = std::function<void(WebKitURISchemeRequest*)>;

  WebContextStore() = default;
  WebContextStore(const WebContextStore&) = delete;
  WebContextStore& operator=(const WebContextStore&) = delete;

  // The context for the folder, made on first use. Incognito views get a fresh ephemeral
  // context each. Every scheme listed is registered on the context.
  Result<GObjectRef<WebKitWebContext>> contextFor(
      const std::optional<std::filesystem::path>& profile, bool incognito,
      const std::vector<std::string>& schemes);

  // The next persistent context made accepts a WebDriver session, which drives the first web
  // view made in it. Without this call no context accepts automation.
  void allowAutomation(AutomationDetails details);
  // Whether a view about to be made in `context` is the one the driver drives; it must be
  // made controlled by automation, and handed over with automationViewMade.
  bool drivesNextView(WebKitWebContext* context) const;
  void automationViewMade(WebKitWebView* view);

  // Requests of `view` for any registered scheme go to `handler` until removed.
  void route(WebKitWebView* view, SchemeHandler handler);
  void unroute(WebKitWebView* view);

 private:
  struct Entry {
    GObjectRef<WebKitWebContext> context;
    std::set<std::string> schemes;
  };

  void registerSchemes(Entry& entry, const std::vector<std::string>& schemes);
  static void onRequest(WebKitURISchemeRequest* request, gpointer store);
  static void onAutomationStarted(WebKitWebContext* context, WebKitAutomationSession* session,
                                  gpointer store);
  static WebKitWebView* onCreateWebView(WebKitAutomationSession* session, gpointer store);

  std::map<std::string, Entry> profiles_;
  std::vector<Entry> ephemeral_;
  std::map<WebKitWebView*, SchemeHandler> routes_;

  // Automation: what the session reports, the one context that accepts it, and its view.
  std::optional<AutomationDetails> automation_;
  WebKitWebContext* automationContext_ = nullptr;
  bool automationViewTaken_ = false;
  WebKitWebView* automationView_ = nullptr;
  SignalConnections automationSignals_;
};

}  // namespace tesvine::platform::gtk
