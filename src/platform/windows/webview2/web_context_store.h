#pragma once
// One WebView2 environment per profile folder, shared by the web views that use the folder
// and dropped with the last of them.

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/windows/webview2/environment_options.h"
#include "platform/windows/webview2/webview2_runtime.h"
#include "support/result.h"

namespace tesvine::platform::windows::webview2 {

class WebContextStore {
 public:
  explicit WebContextStore(WebView2Runtime& runtime) : runtime_(runtime) {}

  // The folder's environment, made with `settings` when it is the folder's first web view
  // (later ones share it whatever they ask for). Waits for the runtime, handling window
  // messages. Main thread only. Errors carry the creation error text.
  Result<ComPtr<ICoreWebView2Environment>> acquire(
      const std::optional<std::filesystem::path>& folder, const std::string& label,
      const EnvironmentSettings& settings);
  void release(const std::optional<std::filesystem::path>& folder, const std::string& label);
  // The folder's browser process ended, which left `dead` of no use: the folder's next
  // acquire makes a new environment, unless another web view of the folder did so already.
  // The web views keep their places.
  void forget(const std::optional<std::filesystem::path>& folder,
              const ComPtr<ICoreWebView2Environment>& dead);

  std::size_t environmentCount() const;

 private:
  struct Context {
    ComPtr<ICoreWebView2Environment> environment;
    std::set<std::string> labels;
  };

  static std::wstring keyOf(const std::optional<std::filesystem::path>& folder);

  WebView2Runtime& runtime_;
  mutable std::mutex mutex_;
  std::map<std::wstring, Context> contexts_;
};

}  // namespace tesvine::platform::windows::webview2
