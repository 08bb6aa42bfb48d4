#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/gtk/glib_ownership.h"
#include "support/result.h"

namespace tesvine::platform::gtk {

// One web context per profile folder, shared by the web views that use the folder.
// Scheme handlers belong to a context in WebKit, so requests are routed back to the web
// view that made them. Main thread only.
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

  std::map<std::string, Entry> profiles_;
  std::vector<Entry> ephemeral_;
  std::map<WebKitWebView*, SchemeHandler> routes_;
};

}  // namespace tesvine::platform::gtk
