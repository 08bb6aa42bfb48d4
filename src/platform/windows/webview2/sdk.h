#pragma once
// The WebView2 SDK's interfaces, with the Windows headers they need in front of them.

// clang-format off
#include <windows.h>
#include <objidl.h>
#include <WebView2.h>
#include <wrl/client.h>
// clang-format on

namespace tesvine::platform::windows::webview2 {

using Microsoft::WRL::ComPtr;

// The SDK declares no __uuidof for the cross compiler, so each query names its IID.
template <typename Interface, typename From>
ComPtr<Interface> query(From* from, REFIID iid) {
  ComPtr<Interface> result;
  if (from) (void)from->QueryInterface(iid, reinterpret_cast<void**>(result.GetAddressOf()));
  return result;
}

}  // namespace tesvine::platform::windows::webview2
