#include "platform/windows/webview2/web_context_store.h"

#include <memory>

#include "platform/windows/webview2/com_handler.h"
#include "platform/windows/webview2/error_text.h"
#include "platform/windows/webview2/message_pump.h"

namespace tesvine::platform::windows::webview2 {

std::wstring WebContextStore::keyOf(const std::optional<std::filesystem::path>& folder) {
  if (!folder) return {};
  // Windows file names ignore case: two spellings of one folder share one environment.
  std::wstring key = folder->lexically_normal().wstring();
  if (!key.empty()) CharLowerBuffW(key.data(), static_cast<DWORD>(key.size()));
  return key;
}

Result<ComPtr<ICoreWebView2Environment>> WebContextStore::acquire(
    const std::optional<std::filesystem::path>& folder, const std::string& label,
    const EnvironmentSettings& settings) {
  const std::wstring key = keyOf(folder);
  {
    std::lock_guard lock(mutex_);
    if (auto found = contexts_.find(key); found != contexts_.end() && found->second.environment) {
      found->second.labels.insert(label);
      return found->second.environment;
    }
  }

  // Shared with the handler, which may outlive this wait when creation is abandoned.
  struct Outcome {
    bool done = false;
    HRESULT code = E_FAIL;
    ComPtr<ICoreWebView2Environment> environment;
  };
  auto outcome = std::make_shared<Outcome>();
  auto completed = EnvironmentCompleted::make(
      [outcome](HRESULT code, ICoreWebView2Environment* environment) -> HRESULT {
        if (outcome->done) return S_OK;  // a runtime that answers twice is heard once
        outcome->done = true;
        outcome->code = environment ? code : (FAILED(code) ? code : E_POINTER);
        outcome->environment = environment;
        return S_OK;
      });
  const std::wstring folderText = folder ? folder->wstring() : std::wstring();
  const HRESULT started =
      runtime_.createEnvironment(folder ? folderText.c_str() : nullptr,
                                 makeEnvironmentOptions(settings).Get(), completed.Get());
  if (FAILED(started)) return Error{creationError(started)};
  if (!pumpUntil([&] { return outcome->done; })) return Error{creationError(E_ABORT)};
  if (FAILED(outcome->code)) return Error{creationError(outcome->code)};

  std::lock_guard lock(mutex_);
  // Another web view of the folder may have finished first while this one waited.
  Context& context = contexts_[key];
  if (!context.environment) context.environment = outcome->environment;
  context.labels.insert(label);
  return context.environment;
}

void WebContextStore::release(const std::optional<std::filesystem::path>& folder,
                              const std::string& label) {
  // Declared before the lock, so it is destroyed after it: locals go in reverse order, and the
  // final COM release may run code outside this class.
  ComPtr<ICoreWebView2Environment> last;  // released outside the lock
  std::lock_guard lock(mutex_);
  auto found = contexts_.find(keyOf(folder));
  if (found == contexts_.end()) return;
  // Erasing an unknown label does nothing, and a folder without an entry has already returned
  // above.
  found->second.labels.erase(label);
  if (found->second.labels.empty()) {
    last = std::move(found->second.environment);
    contexts_.erase(found);
  }
}

void WebContextStore::forget(const std::optional<std::filesystem::path>& folder,
                             const ComPtr<ICoreWebView2Environment>& dead) {
  ComPtr<ICoreWebView2Environment> gone;  // released outside the lock
  std::lock_guard lock(mutex_);
  auto found = contexts_.find(keyOf(folder));
  if (found == contexts_.end() || found->second.environment != dead) return;
  // The cross compiler's move assignment of ComPtr copies.
  gone.Swap(found->second.environment);
}

std::size_t WebContextStore::environmentCount() const {
  std::lock_guard lock(mutex_);
  return contexts_.size();
}

}  // namespace tesvine::platform::windows::webview2
