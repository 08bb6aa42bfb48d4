#include "platform/gtk/web_view/web_context_store.h"

#include <cstdlib>

#include "platform/gtk/web_view/web_process_memory.h"
#include "platform/gtk/web_view/web_process_sandbox.h"

namespace tesvine::platform::gtk {
namespace {

// Every context's web processes get the memory limit and, where the machine can, the sandbox;
// both only as the context is made, before its first web process. `manager` null: the
// engine's default data manager.
GObjectRef<WebKitWebContext> makeWebContext(WebKitWebsiteDataManager* manager) {
  GObjectRef<WebKitWebContext> context = makeLimitedWebContext(manager);
  containWebProcesses(context.get());
  return context;
}

GObjectRef<WebKitWebContext> makePersistentContext(const std::filesystem::path& profile) {
  const std::string data = profile.string();
  const std::string cache = (profile / "cache").string();
  auto manager = GObjectRef<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  const std::string cookies = (profile / "cookies.sqlite").string();
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(manager.get()), cookies.c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return makeWebContext(manager.get());
}

}  // namespace

Result<GObjectRef<WebKitWebContext>> WebContextStore::contextFor(
    const std::optional<std::filesystem::path>& profile, bool incognito,
    const std::vector<std::string>& schemes) {
  Entry* entry = nullptr;
  if (incognito) {
    auto manager =
        GObjectRef<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new_ephemeral());
    ephemeral_.push_back({makeWebContext(manager.get()), {}});
    entry = &ephemeral_.back();
  } else {
    const std::string key = profile ? profile->string() : std::string();
    auto found = profiles_.find(key);
    if (found == profiles_.end()) {
      // Without a folder the engine keeps its data in its own default place.
      auto context = profile ? makePersistentContext(*profile) : makeWebContext(nullptr);
      found = profiles_.emplace(key, Entry{std::move(context), {}}).first;
      if (automation_ && automationContext_ == nullptr && found->second.context) {
        automationContext_ = found->second.context.get();
        webkit_web_context_set_automation_allowed(automationContext_, TRUE);
        automationSignals_.connect<signal::AutomationStarted>(
            automationContext_, &WebContextStore::onAutomationStarted, this);
      }
    }
    entry = &found->second;
  }
  if (!entry->context) return Error{"failed to create webview: no web context"};
  registerSchemes(*entry, schemes);
  return entry->context;
}

void WebContextStore::registerSchemes(Entry& entry, const std::vector<std::string>& schemes) {
  WebKitWebContext* context = entry.context.get();
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const std::string& scheme : schemes) {
    if (!entry.schemes.insert(scheme).second) continue;
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), &WebContextStore::onRequest,
                                           this, nullptr);
    // Secure, so https pages may fetch it without mixed-content blocking; CORS-enabled, so
    // those fetches are cross-origin requests the answer's headers can allow. Not local:
    // a local scheme could reach file URLs.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  }
}

void WebContextStore::route(WebKitWebView* view, SchemeHandler handler) {
  routes_[view] = std::move(handler);
}

void WebContextStore::unroute(WebKitWebView* view) {
  routes_.erase(view);
  if (view == automationView_) automationView_ = nullptr;
}

void WebContextStore::allowAutomation(AutomationDetails details) {
  automation_ = std::move(details);
}

bool WebContextStore::drivesNextView(WebKitWebContext* context) const {
  return context != nullptr && context == automationContext_ && !automationViewTaken_;
}

void WebContextStore::automationViewMade(WebKitWebView* view) {
  automationViewTaken_ = true;
  automationView_ = view;
}

void WebContextStore::onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session,
                                          gpointer data) {
  auto* store = static_cast<WebContextStore*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, store->automation_->applicationName.c_str());
  // "major.minor.micro"; a part that is missing stays 0.
  guint64 parts[3] = {0, 0, 0};
  const char* text = store->automation_->version.c_str();
  for (guint64& part : parts) {
    char* end = nullptr;
    part = std::strtoull(text, &end, 10);
    if (*end != '.') break;
    text = end + 1;
  }
  webkit_application_info_set_version(info, parts[0], parts[1], parts[2]);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  store->automationSignals_.connect<signal::CreateWebView>(
      session, &WebContextStore::onCreateWebView, store);
}

// The session drives the main web view; it gets no other (a new window or tab is refused).
WebKitWebView* WebContextStore::onCreateWebView(WebKitAutomationSession*, gpointer data) {
  auto* store = static_cast<WebContextStore*>(data);
  WebKitWebView* view = store->automationView_;
  store->automationView_ = nullptr;
  return view;
}

void WebContextStore::onRequest(WebKitURISchemeRequest* request, gpointer data) {
  auto* store = static_cast<WebContextStore*>(data);
  auto found = store->routes_.find(webkit_uri_scheme_request_get_web_view(request));
  if (found == store->routes_.end()) {
    GOwned<GError> error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no handler"));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  SchemeHandler handler = found->second;  // the handler may unroute its own view
  handler(request);
}

}  // namespace tesvine::platform::gtk
