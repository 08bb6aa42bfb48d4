/*
 * Converts the structured values of a window record: URLs, paths, margins, positions,
 * enumerations, effects and the data store identifier. Each public reader takes one JSON value,
 * returns the typed value or an error, and keeps no state between calls. Enumerations go through
 * readEnum with a constant EnumReading that ties a name table to the wording used for errors;
 * margins and positions share readPair. Optional results come from readNullable, except in
 * readPreventOverflow, which tests for null itself.
 */
#include "context/window_value_readers.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "context/color_reader.h"
#include "context/json_value_reader.h"

namespace tesvine {
namespace {

using nlohmann::json;
using namespace json_reading;

constexpr std::uint64_t kMaxU32 = 4294967295u;

// A pair given as an object with two named members or as a two-element array.
template <typename Component, typename ReadComponent>
Result<std::pair<Component, Component>> readPair(const json& value, const char* first,
                                                 const char* second, ReadComponent read,
                                                 std::string_view expected) {
  // These point into value instead of copying, so the object and array forms share the reads
  // below.
  const json* parts[2] = {nullptr, nullptr};
  if (value.is_object()) {
    const char* names[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
      auto member = value.find(names[i]);
      // The first name is looked up first, so an object lacking both reports that one. Further
      // members are ignored: {x, y, z} reads as {x, y}.
      if (member == value.end()) return missingField(names[i]);
      parts[i] = &*member;
    }
  } else if (value.is_array()) {
    // Checked before indexing, because operator[] on a const array does no bounds check. Order
    // carries the meaning: [10, 20] as a position is x 10, y 20.
    if (value.size() != 2) return invalidLength(value.size(), expected);
    parts[0] = &value[0];
    parts[1] = &value[1];
  } else {
    return invalidType(value, expected);
  }
  Result<Component> a = read(*parts[0]);
  if (!a) return Error{a.error()};
  Result<Component> b = read(*parts[1]);
  if (!b) return Error{b.error()};
  return std::pair<Component, Component>{*a, *b};
}

// The enumerations of the record, each as the strings that name its values.

constexpr EnumName<WindowEffect> kEffectNames[] = {
    {"appearanceBased", WindowEffect::AppearanceBased},
    {"light", WindowEffect::Light},
    {"dark", WindowEffect::Dark},
    {"mediumLight", WindowEffect::MediumLight},
    {"ultraDark", WindowEffect::UltraDark},
    {"titlebar", WindowEffect::Titlebar},
    {"selection", WindowEffect::Selection},
    {"menu", WindowEffect::Menu},
    {"popover", WindowEffect::Popover},
    {"sidebar", WindowEffect::Sidebar},
    {"headerView", WindowEffect::HeaderView},
    {"sheet", WindowEffect::Sheet},
    {"windowBackground", WindowEffect::WindowBackground},
    {"hudWindow", WindowEffect::HudWindow},
    {"fullScreenUI", WindowEffect::FullScreenUI},
    {"tooltip", WindowEffect::Tooltip},
    {"contentBackground", WindowEffect::ContentBackground},
    {"underWindowBackground", WindowEffect::UnderWindowBackground},
    {"underPageBackground", WindowEffect::UnderPageBackground},
    {"mica", WindowEffect::Mica},
    {"micaDark", WindowEffect::MicaDark},
    {"micaLight", WindowEffect::MicaLight},
    {"tabbed", WindowEffect::Tabbed},
    {"tabbedDark", WindowEffect::TabbedDark},
    {"tabbedLight", WindowEffect::TabbedLight},
    {"blur", WindowEffect::Blur},
    {"acrylic", WindowEffect::Acrylic},
};

constexpr EnumReading<WindowEffect> kEffect{.expected = "an effect name", .names = kEffectNames};

constexpr EnumName<WindowEffectState> kEffectStateNames[] = {
    {"followsWindowActiveState", WindowEffectState::FollowsWindowActiveState},
    {"active", WindowEffectState::Active},
    {"inactive", WindowEffectState::Inactive},
};
constexpr EnumReading<WindowEffectState> kEffectState{.expected = "an effect state",
                                                      .names = kEffectStateNames};

// Theme and title-bar style are read leniently: any other name means the usual look.
constexpr EnumName<platform::Theme> kThemeNames[] = {
    {"dark", platform::Theme::Dark},
    {"light", platform::Theme::Light},
};
// An unknown name gives Light, a value that is present. That differs from an absent theme, which
// follows the system.
constexpr EnumReading<platform::Theme> kTheme{.expected = "a theme name",
                                              .names = kThemeNames,
                                              .ignoreAsciiCase = true,
                                              .otherwise = platform::Theme::Light};

constexpr EnumName<TitleBarStyle> kTitleBarStyleNames[] = {
    {"transparent", TitleBarStyle::Transparent},
    {"overlay", TitleBarStyle::Overlay},
};
// Standard has no row in the table, so the name "standard" reaches it through the fallback.
constexpr EnumReading<TitleBarStyle> kTitleBarStyle{.expected = "a title-bar style name",
                                                    .names = kTitleBarStyleNames,
                                                    .ignoreAsciiCase = true,
                                                    .otherwise = TitleBarStyle::Standard};

constexpr EnumName<BackgroundThrottlingPolicy> kThrottlingNames[] = {
    {"disabled", BackgroundThrottlingPolicy::Disabled},
    {"suspend", BackgroundThrottlingPolicy::Suspend},
    {"throttle", BackgroundThrottlingPolicy::Throttle},
};
constexpr EnumReading<BackgroundThrottlingPolicy> kThrottling{.expected = "a throttling policy",
                                                              .names = kThrottlingNames};

// "default" is an ordinary name here, not a fallback for unknown ones.
constexpr EnumName<ScrollBarStyle> kScrollBarStyleNames[] = {
    {"default", ScrollBarStyle::Default},
    {"fluentOverlay", ScrollBarStyle::FluentOverlay},
};
constexpr EnumReading<ScrollBarStyle> kScrollBarStyle{.expected = "a scroll-bar style",
                                                      .names = kScrollBarStyleNames};

// Only "effects" is required; "state", "radius" and "color" stay empty when left out. Other
// members are ignored, whereas readWindowSettings refuses unknown names at the top level.
Result<WindowEffects> readEffectsRecord(const json& value) {
  if (!value.is_object()) return invalidType(value, "a window effects record");
  WindowEffects effects;

  auto list = value.find("effects");
  if (list == value.end()) return missingField("effects");
  if (!list->is_array()) return invalidType(*list, "a list of effect names");
  // Order and repeats are kept as given, an empty list is accepted, and one bad name refuses the
  // whole record.
  for (const json& item : *list) {
    auto effect = readEnum(item, kEffect);
    if (!effect) return Error{effect.error()};
    effects.effects.push_back(*effect);
  }
  if (auto state = value.find("state"); state != value.end()) {
    // The lambda supplies the second argument of readEnum, since readNullable passes its reader
    // just the value.
    auto read = readNullable<WindowEffectState>(
        *state, [](const json& v) { return readEnum(v, kEffectState); });
    if (!read) return Error{read.error()};
    effects.state = *read;
  }
  if (auto radius = value.find("radius"); radius != value.end()) {
    auto read = readNullable<double>(*radius, readNumber);
    if (!read) return Error{read.error()};
    effects.radius = *read;
  }
  if (auto color = value.find("color"); color != value.end()) {
    auto read = readOptionalColor(*color);
    if (!read) return Error{read.error()};
    effects.color = *read;
  }
  return effects;
}

}  // namespace

// Url::parse decides the form. "index.html" has no scheme, so it does not parse and becomes an
// AppPath; http and https give ExternalUrl, any other scheme CustomSchemeUrl. A string is
// therefore never refused: text that fails to parse is kept as a path.
Result<WindowUrl> readWindowUrl(const json& value) {
  if (!value.is_string()) {
    return Error{
        "value matches none of the accepted forms of a window URL: a string holding an "
        "absolute URL or an app path"};
  }
  // The type test above must come first, since get_ref throws when the value is not a string.
  const auto& text = value.get_ref<const std::string&>();
  std::optional<Url> url = Url::parse(text);
  if (!url) return WindowUrl{AppPath{text}};
  if (url->scheme() == "http" || url->scheme() == "https")
    return WindowUrl{ExternalUrl{std::move(*url)}};
  return WindowUrl{CustomSchemeUrl{std::move(*url)}};
}

// A string that does not parse is an error here, unlike in readWindowUrl, as there is no path form
// to fall back on. The scheme is not restricted.
Result<std::optional<Url>> readProxyUrl(const json& value) {
  return readNullable<Url>(value, [](const json& v) -> Result<Url> {
    if (!v.is_string()) return invalidType(v, "a URL");
    std::optional<Url> url = Url::parse(v.get_ref<const std::string&>());
    if (!url) return invalidValue(v, "an absolute URL");
    return std::move(*url);
  });
}

Result<std::optional<std::filesystem::path>> readDataDirectory(const json& value) {
  return readNullable<std::filesystem::path>(
      value, [](const json& v) -> Result<std::filesystem::path> {
        if (!v.is_string()) return invalidType(v, "a path");
        // Taken as written: nothing here makes the path absolute or checks that it exists.
        return std::filesystem::path(v.get_ref<const std::string&>());
      });
}

// Null gives an empty optional, true or false a bool, and {"width": 10, "height": 20} or [10, 20]
// the same margin. An empty optional and false stay distinct results.
Result<std::optional<PreventOverflow>> readPreventOverflow(const json& value) {
  if (value.is_null()) return std::optional<PreventOverflow>{};
  if (value.is_boolean()) return std::optional<PreventOverflow>{value.get<bool>()};
  auto margin = readPair<std::uint64_t>(
      value, "width", "height",
      [](const json& v) { return readUnsigned(v, kMaxU32, "an integer from 0 to 4294967295"); },
      "a margin {width, height}");
  // The detailed error from readPair is replaced, because the value could have been meant as any
  // of the forms; the message lists them all.
  if (!margin) {
    return Error{
        "value matches none of the accepted forms of preventOverflow: null, a boolean, or a "
        "margin {width, height} of integers from 0 to 4294967295"};
  }
  // Both casts keep the value, as readUnsigned was given kMaxU32 as its limit.
  return std::optional<PreventOverflow>{OverflowMargin{static_cast<std::uint32_t>(margin->first),
                                                       static_cast<std::uint32_t>(margin->second)}};
}

Result<std::optional<platform::Theme>> readTheme(const json& value) {
  return readNullable<platform::Theme>(value, [](const json& v) { return readEnum(v, kTheme); });
}

// Not optional, unlike readTheme: null goes straight to readEnum.
Result<TitleBarStyle> readTitleBarStyle(const json& value) {
  return readEnum(value, kTitleBarStyle);
}

// Accepts {"x": 1, "y": 2} or [1, 2]. Both coordinates are needed; one alone is an error.
Result<std::optional<Position>> readPosition(const json& value) {
  return readNullable<Position>(value, [](const json& v) -> Result<Position> {
    auto pair = readPair<double>(v, "x", "y", readNumber, "a position {x, y}");
    if (!pair) return Error{pair.error()};
    return Position{pair->first, pair->second};
  });
}

Result<std::optional<WindowEffects>> readWindowEffects(const json& value) {
  return readNullable<WindowEffects>(value, readEffectsRecord);
}

// An empty result is distinct from Disabled, which is a policy of its own.
Result<std::optional<BackgroundThrottlingPolicy>> readBackgroundThrottling(const json& value) {
  return readNullable<BackgroundThrottlingPolicy>(
      value, [](const json& v) { return readEnum(v, kThrottling); });
}

Result<ScrollBarStyle> readScrollBarStyle(const json& value) {
  return readEnum(value, kScrollBarStyle);
}

// All 16 bytes must be present: a shorter or longer array is refused, not padded or cut.
Result<std::optional<DataStoreIdentifier>> readDataStoreIdentifier(const json& value) {
  constexpr std::string_view kExpected = "an array of 16 integers from 0 to 255";
  return readNullable<DataStoreIdentifier>(
      value, [&](const json& v) -> Result<DataStoreIdentifier> {
        if (!v.is_array()) return invalidType(v, kExpected);
        DataStoreIdentifier bytes{};
        if (v.size() != bytes.size()) return invalidLength(v.size(), kExpected);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
          // The limit makes the cast to a byte lossless: 255 is kept, while 256 is an error and
          // does not wrap to 0.
          auto byte = readUnsigned(v[i], 255, "an integer from 0 to 255");
          if (!byte) return Error{byte.error()};
          bytes[i] = static_cast<std::uint8_t>(*byte);
        }
        return bytes;
      });
}

}  // namespace tesvine
