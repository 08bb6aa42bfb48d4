#pragma once
// What AppCore keeps about windows, web views and the other host-wide tables. Each table
// sits behind its own lock in AppCore.

#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "host/event_target.h"
#include "host/pending_channel_data.h"
#include "host/resource_table.h"
#include "platform/document_origin.h"
#include "platform/geometry.h"
#include "platform/native_web_view.h"
#include "platform/native_window.h"

namespace tesvine {

// The native objects belong to the main thread: take a copy of the pointer under the lock
// and call into it on the main thread after the lock is released.
struct WindowEntry {
  std::string label;
  std::shared_ptr<platform::NativeWindow> window;
  std::vector<std::string> webviewLabels;
  SharedResourceTable resources = makeResourceTable();
  platform::Theme theme = platform::Theme::Light;
};

struct WebViewEntry {
  std::string label;
  std::string windowLabel;
  std::string url;  // the start URL
  std::shared_ptr<platform::NativeWebView> webview;
  std::string windowOrigin;  // what the asset scheme of this web view allows
  SharedResourceTable resources = makeResourceTable();
  // Counts the top documents the web view has replaced: what the host keeps for one
  // document carries its number and is never handed to a later one.
  std::uint64_t document = 0;
  // The URL of the top document committed last (at first the start URL): scripts for the
  // document run only in one of its origin, and calls must come from one.
  std::string documentUrl;
  // documentUrl with its origin worked out, made on first use; one for another URL is stale.
  std::shared_ptr<const platform::DocumentOrigin> documentOrigin;
};

using WindowRegistry = std::map<std::string, WindowEntry>;
using WebViewRegistry = std::map<std::string, WebViewEntry>;

// Menus the application holds, by menu id. The menu commands fill it.
struct MenuRegistry {
  std::map<std::string, std::shared_ptr<Resource>> menus;
};

// One page listener as the host knows it: which emissions it wants and its identifier.
struct EventListenerEntry {
  EventTarget target;
  std::uint32_t id = 0;
};

// Page listeners for events, by the web view that registered them and then by event name.
// A name's entries, and a web view's table, go as soon as they become empty, so a lookup
// never has to tell an empty set from an absent one.
struct EventListenerRegistry {
  using ByName = std::map<std::string, std::vector<EventListenerEntry>, std::less<>>;
  std::map<std::string, ByName, std::less<>> byWebview;

  void add(const std::string& webviewLabel, const std::string& event, EventListenerEntry entry) {
    byWebview[webviewLabel][event].push_back(std::move(entry));
  }
  // Removes the identifier wherever it is; false when no entry had it.
  bool remove(std::string_view event, std::uint32_t id) {
    bool removed = false;
    for (auto webview = byWebview.begin(); webview != byWebview.end();) {
      if (auto entries = webview->second.find(event); entries != webview->second.end()) {
        removed |= std::erase_if(entries->second, [id](const auto& e) { return e.id == id; }) > 0;
        if (entries->second.empty()) webview->second.erase(entries);
      }
      webview = webview->second.empty() ? byWebview.erase(webview) : std::next(webview);
    }
    return removed;
  }
  // Everything one web view registered.
  void forget(std::string_view webviewLabel) {
    if (auto it = byWebview.find(webviewLabel); it != byWebview.end()) byWebview.erase(it);
  }
};

// Custom URL schemes the application registers for all its web views (none built in).
struct CustomSchemeRegistry {
  std::vector<std::string> schemes;
};

}  // namespace tesvine
