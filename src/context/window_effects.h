#pragma once
// Background material effects a window record may ask for. Most of them belong to other
// operating systems; the record carries them unchanged so a window-creation command can
// pass them on.

#include <optional>
#include <vector>

#include "platform/geometry.h"

namespace tesvine {

enum class WindowEffect {
  AppearanceBased,
  Light,
  Dark,
  MediumLight,
  UltraDark,
  Titlebar,
  Selection,
  Menu,
  Popover,
  Sidebar,
  HeaderView,
  Sheet,
  WindowBackground,
  HudWindow,
  FullScreenUI,
  Tooltip,
  ContentBackground,
  UnderWindowBackground,
  UnderPageBackground,
  Mica,
  MicaDark,
  MicaLight,
  Tabbed,
  TabbedDark,
  TabbedLight,
  Blur,
  Acrylic,
};

enum class WindowEffectState { FollowsWindowActiveState, Active, Inactive };

struct WindowEffects {
  std::vector<WindowEffect> effects;
  std::optional<WindowEffectState> state;
  std::optional<double> radius;
  std::optional<platform::Rgba> color;
  bool operator==(const WindowEffects&) const = default;
};

}  // namespace tesvine
