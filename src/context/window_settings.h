#pragma once
// One window record: what a window and its web view are made from. The built-in
// configuration holds one; the window-creation commands read others from JSON.
// Member initialisers are the defaults of a key that a record leaves out.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "context/window_effects.h"
#include "platform/geometry.h"
#include "support/url.h"

namespace tesvine {

// Title of a window whose record names none.
inline constexpr std::string_view kDefaultWindowTitle = "Tesvine";

// An absolute http or https address.
struct ExternalUrl {
  Url url;
  bool operator==(const ExternalUrl&) const = default;
};

// An absolute address on any other scheme: one the host serves itself.
struct CustomSchemeUrl {
  Url url;
  bool operator==(const CustomSchemeUrl&) const = default;
};

// A path resolved against the web-content base.
struct AppPath {
  std::string path;
  bool operator==(const AppPath&) const = default;
};

using WindowUrl = std::variant<AppPath, ExternalUrl, CustomSchemeUrl>;

// Room kept free between the window and the edges of the monitor's work area.
struct OverflowMargin {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const OverflowMargin&) const = default;
};

// true/false switches the work-area check; a margin switches it on with that margin.
using PreventOverflow = std::variant<bool, OverflowMargin>;

enum class TitleBarStyle { Standard, Transparent, Overlay };

struct Position {
  double x = 0;
  double y = 0;
  bool operator==(const Position&) const = default;
};

enum class BackgroundThrottlingPolicy { Disabled, Suspend, Throttle };

enum class ScrollBarStyle { Default, FluentOverlay };

using DataStoreIdentifier = std::array<std::uint8_t, 16>;

struct WindowSettings {
  std::string label = "main";
  bool create = true;
  WindowUrl url = AppPath{"index.html"};
  std::optional<std::string> userAgent;
  bool dragDropEnabled = true;
  bool center = false;
  std::optional<double> x;
  std::optional<double> y;
  double width = 800.0;
  double height = 600.0;
  std::optional<double> minWidth;
  std::optional<double> minHeight;
  std::optional<double> maxWidth;
  std::optional<double> maxHeight;
  std::optional<PreventOverflow> preventOverflow;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title{kDefaultWindowTitle};
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool alwaysOnBottom = false;
  bool alwaysOnTop = false;
  bool visibleOnAllWorkspaces = false;
  bool contentProtected = false;
  bool skipTaskbar = false;
  std::optional<std::string> windowClassname;
  std::optional<platform::Theme> theme;  // absent: follow the system
  TitleBarStyle titleBarStyle = TitleBarStyle::Standard;
  std::optional<Position> trafficLightPosition;
  bool hiddenTitle = false;
  bool acceptFirstMouse = false;
  std::optional<std::string> tabbingIdentifier;
  std::optional<std::string> additionalBrowserArgs;
  bool shadow = true;
  std::optional<WindowEffects> windowEffects;
  bool incognito = false;
  std::optional<std::string> parent;
  std::optional<Url> proxyUrl;
  bool zoomHotkeysEnabled = false;
  bool browserExtensionsEnabled = false;
  bool useHttpsScheme = false;
  std::optional<bool> devtools;  // absent: the build's default
  std::optional<platform::Rgba> backgroundColor;
  std::optional<BackgroundThrottlingPolicy> backgroundThrottling;
  bool javascriptDisabled = false;
  bool allowLinkPreview = true;
  bool disableInputAccessoryView = false;
  std::optional<std::filesystem::path> dataDirectory;
  std::optional<DataStoreIdentifier> dataStoreIdentifier;
  ScrollBarStyle scrollBarStyle = ScrollBarStyle::Default;

  bool operator==(const WindowSettings&) const = default;
};

}  // namespace tesvine
