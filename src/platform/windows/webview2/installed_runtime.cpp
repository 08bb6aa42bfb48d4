/*
 * Reaches the WebView2 loader DLL at run time instead of linking to it, so the program still
 * starts when the DLL is absent. The constructor loads the module and looks up two exports; a
 * missing module or export leaves a null pointer, which the matching method reports as an error
 * code. The availability check is built on the version query and discards the version itself.
 */
#include <cstring>
#include <string>

#include "platform/windows/webview2/webview2_runtime.h"

namespace tesvine::platform::windows::webview2 {
namespace {

using GetVersion = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);
using CreateEnvironment =
    HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

// GetProcAddress hands back a generic pointer; the loader's exports have these types.
template <typename Function>
Function lookUp(HMODULE module, const char* name) {
  FARPROC address = module ? GetProcAddress(module, name) : nullptr;
  Function function = nullptr;
  static_assert(sizeof function == sizeof address);
  // The bytes are copied because a direct cast between unrelated function pointer types draws
  // warnings; the assertion above guarantees equal sizes.
  if (address) std::memcpy(&function, &address, sizeof function);
  return function;
}

class LoaderRuntime final : public WebView2Runtime {
 public:
  LoaderRuntime() {
    // The search is limited to the application's own directory, so a DLL of the same name in the
    // current directory or on PATH is not picked up.
    module_ = LoadLibraryExW(L"WebView2Loader.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
    getVersion_ = lookUp<GetVersion>(module_, "GetAvailableCoreWebView2BrowserVersionString");
    createEnvironment_ =
        lookUp<CreateEnvironment>(module_, "CreateCoreWebView2EnvironmentWithOptions");
  }
  ~LoaderRuntime() override = default;  // the DLL stays for the life of the process

  // The string is written only when the loader returns text, and the emptiness test below reads
  // it, so callers should pass it in empty.
  HRESULT availableBrowserVersion(std::wstring& version) override {
    if (!getVersion_) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    LPWSTR text = nullptr;
    // A null browser folder asks for the runtime installed on the machine rather than one shipped
    // in a fixed folder.
    const HRESULT result = getVersion_(nullptr, &text);
    if (text) {
      version = text;
      CoTaskMemFree(text);
    }
    // The loader answers S_OK with no text when it finds no runtime.
    if (SUCCEEDED(result) && version.empty()) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    return result;
  }

  HRESULT createEnvironment(
      const wchar_t* userDataFolder, ICoreWebView2EnvironmentOptions* options,
      ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* completed) override {
    if (!createEnvironment_) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    return createEnvironment_(nullptr, userDataFolder, options, completed);
  }

 private:
  HMODULE module_ = nullptr;
  GetVersion getVersion_ = nullptr;
  CreateEnvironment createEnvironment_ = nullptr;
};

}  // namespace

std::unique_ptr<WebView2Runtime> installedRuntime() {
  return std::make_unique<LoaderRuntime>();
}

bool runtimeAvailable(WebView2Runtime& runtime) {
  std::wstring version;
  return SUCCEEDED(runtime.availableBrowserVersion(version));
}

}  // namespace tesvine::platform::windows::webview2
