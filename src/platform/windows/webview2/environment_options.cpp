/*
 * Supplies the COM object from which WebView2 reads its start-up options. The settings are moved
 * into strings the object owns, and each text getter hands the runtime a fresh copy, so neither
 * side holds a pointer into the other's memory. The setters follow the interface's contract and
 * replace the stored text.
 */
#include "platform/windows/webview2/environment_options.h"

#include <cstring>
#include <utility>

#include "platform/windows/webview2/com_object.h"

namespace tesvine::platform::windows::webview2 {
namespace {

// The copy is made with CoTaskMemAlloc because the receiver of a COM out string frees it with
// CoTaskMemFree. On failure of the allocation the out pointer is left null.
HRESULT copyOut(const std::wstring& text, LPWSTR* value) {
  if (!value) return E_POINTER;
  // The extra character is the terminator: "abc" takes 4 characters, 8 bytes with the 2-byte
  // wchar_t of Windows.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  *value = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (!*value) return E_OUTOFMEMORY;
  std::memcpy(*value, text.c_str(), bytes);
  return S_OK;
}

class EnvironmentOptions final
    : public ComObject<ICoreWebView2EnvironmentOptions, &IID_ICoreWebView2EnvironmentOptions> {
 public:
  explicit EnvironmentOptions(EnvironmentSettings settings)
      : arguments_(std::move(settings.browserArguments)),
        language_(std::move(settings.language)),
        targetVersion_(TESVINE_WEBVIEW2_TARGET_VERSION) {}

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return copyOut(arguments_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    // Null is turned into empty text, since a std::wstring cannot be assigned from a null pointer.
    arguments_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override {
    return copyOut(language_, value);
  }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
    language_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return copyOut(targetVersion_, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    targetVersion_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (!allow) return E_POINTER;
    *allow = FALSE;
    return S_OK;
  }
  // Accepted but not stored: the getter keeps answering FALSE whatever is put here.
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override {
    return S_OK;
  }

 private:
  std::wstring arguments_;
  std::wstring language_;
  std::wstring targetVersion_;
};

}  // namespace

ComPtr<ICoreWebView2EnvironmentOptions> makeEnvironmentOptions(EnvironmentSettings settings) {
  ComPtr<ICoreWebView2EnvironmentOptions> options;
  // The object is born with one reference, which Attach takes over without counting again.
  options.Attach(new EnvironmentOptions(std::move(settings)));
  return options;
}

}  // namespace tesvine::platform::windows::webview2
