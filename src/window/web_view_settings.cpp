/*
 * Translates a window record into engine settings, mostly by plain copying; only the background
 * colour's alpha is adjusted.
 */
#include "window/web_view_settings.h"

namespace tesvine::window {

platform::WebViewSettings webViewSettingsFor(const WindowSettings& settings) {
  platform::WebViewSettings result;
  result.userAgent = settings.userAgent;
  if (settings.backgroundColor) {
    platform::Rgba colour = *settings.backgroundColor;
    // Partial alpha is rounded up: 128 becomes 255, while 0 stays 0.
    colour.alpha = colour.alpha == 0 ? 0 : 255;
    result.backgroundColor = colour;
  }
  // Must follow the background step: it keeps that colour's red, green and blue but overrides its
  // alpha.
  if (settings.transparent) {
    platform::Rgba colour = result.backgroundColor.value_or(platform::Rgba{});
    colour.alpha = 0;
    result.backgroundColor = colour;
  }
  result.transparent = settings.transparent;
  result.javascriptEnabled = !settings.javascriptDisabled;
  result.zoomHotkeysEnabled = settings.zoomHotkeysEnabled;
  result.devtools = false;
  result.incognito = settings.incognito;
  result.additionalBrowserArgs = settings.additionalBrowserArgs;
  if (settings.proxyUrl) result.proxyUrl = settings.proxyUrl->href();
  return result;
}

}  // namespace tesvine::window
