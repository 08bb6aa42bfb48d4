#include "context/window_settings_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

namespace tesvine {
namespace {

using nlohmann::json;

WindowSettings readOk(const json& value) {
  Result<WindowSettings> read = readWindowSettings(value);
  EXPECT_TRUE(read.ok()) << value.dump() << " -> " << (read.ok() ? "" : read.error());
  return read.ok() ? read.value() : WindowSettings{};
}

std::string readError(const json& value) {
  Result<WindowSettings> read = readWindowSettings(value);
  EXPECT_FALSE(read.ok()) << value.dump() << " was accepted";
  return read.ok() ? std::string() : read.error();
}

constexpr const char* kAcceptedList =
    "`label`, `create`, `url`, `user-agent`, `userAgent`, `drag-drop-enabled`, "
    "`dragDropEnabled`, `center`, `x`, `y`, `width`, `height`, `min-width`, `minWidth`, "
    "`min-height`, `minHeight`, `max-width`, `maxWidth`, `max-height`, `maxHeight`, "
    "`prevent-overflow`, `preventOverflow`, `resizable`, `maximizable`, `minimizable`, "
    "`closable`, `title`, `fullscreen`, `focus`, `focusable`, `transparent`, `maximized`, "
    "`visible`, `decorations`, `always-on-bottom`, `alwaysOnBottom`, `always-on-top`, "
    "`alwaysOnTop`, `visible-on-all-workspaces`, `visibleOnAllWorkspaces`, "
    "`content-protected`, `contentProtected`, `skip-taskbar`, `skipTaskbar`, "
    "`windowClassname`, `theme`, `title-bar-style`, `titleBarStyle`, "
    "`traffic-light-position`, `trafficLightPosition`, `hidden-title`, `hiddenTitle`, "
    "`accept-first-mouse`, `acceptFirstMouse`, `tabbing-identifier`, `tabbingIdentifier`, "
    "`additional-browser-args`, `additionalBrowserArgs`, `shadow`, `window-effects`, "
    "`windowEffects`, `incognito`, `parent`, `proxy-url`, `proxyUrl`, "
    "`zoom-hotkeys-enabled`, `zoomHotkeysEnabled`, `browser-extensions-enabled`, "
    "`browserExtensionsEnabled`, `use-https-scheme`, `useHttpsScheme`, `devtools`, "
    "`background-color`, `backgroundColor`, `background-throttling`, "
    "`backgroundThrottling`, `javascript-disabled`, `javascriptDisabled`, "
    "`allow-link-preview`, `allowLinkPreview`, `disable-input-accessory-view`, "
    "`disableInputAccessoryView`, `disable_input_accessory_view`, `data-directory`, "
    "`dataDirectory`, `data-store-identifier`, `dataStoreIdentifier`, `scroll-bar-style`, "
    "`scrollBarStyle`";

TEST(ReadWindowSettings, EmptyObjectGivesEveryDefault) {
  const WindowSettings settings = readOk(json::object());
  EXPECT_EQ(settings.label, "main");
  EXPECT_EQ(settings.url, WindowUrl{AppPath{"index.html"}});
  EXPECT_EQ(settings.width, 800.0);
  EXPECT_EQ(settings.height, 600.0);
  EXPECT_EQ(settings.title, "Tesvine");
  for (bool on : {settings.create, settings.resizable, settings.maximizable, settings.minimizable,
                  settings.closable, settings.focus, settings.focusable, settings.visible,
                  settings.decorations, settings.shadow, settings.dragDropEnabled,
                  settings.allowLinkPreview}) {
    EXPECT_TRUE(on);
  }
  for (bool off : {settings.center, settings.fullscreen, settings.transparent, settings.maximized,
                   settings.alwaysOnBottom, settings.alwaysOnTop, settings.visibleOnAllWorkspaces,
                   settings.contentProtected, settings.skipTaskbar, settings.hiddenTitle,
                   settings.acceptFirstMouse, settings.incognito, settings.zoomHotkeysEnabled,
                   settings.browserExtensionsEnabled, settings.useHttpsScheme,
                   settings.javascriptDisabled, settings.disableInputAccessoryView}) {
    EXPECT_FALSE(off);
  }
  EXPECT_FALSE(settings.minWidth || settings.minHeight || settings.maxWidth || settings.maxHeight ||
               settings.x || settings.y);
  EXPECT_FALSE(settings.userAgent || settings.windowClassname || settings.tabbingIdentifier ||
               settings.additionalBrowserArgs || settings.parent);
  EXPECT_FALSE(settings.preventOverflow || settings.theme || settings.trafficLightPosition ||
               settings.windowEffects || settings.proxyUrl || settings.devtools ||
               settings.backgroundColor || settings.backgroundThrottling ||
               settings.dataDirectory || settings.dataStoreIdentifier);
  EXPECT_EQ(settings.titleBarStyle, TitleBarStyle::Standard);
  EXPECT_EQ(settings.scrollBarStyle, ScrollBarStyle::Default);
}

TEST(ReadWindowSettings, RefusesAValueThatIsNotAnObject) {
  const struct {
    json value;
    std::string error;
  } cases[] = {
      {nullptr, "invalid type: null, expected a window record (a JSON object)"},
      {json::array(), "invalid type: array, expected a window record (a JSON object)"},
      {"main", "invalid type: string \"main\", expected a window record (a JSON object)"},
      {7, "invalid type: integer `7`, expected a window record (a JSON object)"},
      {true, "invalid type: boolean `true`, expected a window record (a JSON object)"},
  };
  for (const auto& c : cases) EXPECT_EQ(readError(c.value), c.error);
}

TEST(ReadWindowSettings, UnknownFieldListsEveryAcceptedName) {
  EXPECT_EQ(readError({{"minwidth", 900}}),
            std::string("unknown field `minwidth`, expected one of ") + kAcceptedList);

  std::string listed;
  for (std::string_view name : acceptedWindowSettingsNames()) {
    listed += (listed.empty() ? "`" : ", `") + std::string(name) + "`";
  }
  EXPECT_EQ(listed, kAcceptedList);
}

TEST(ReadWindowSettings, UnknownFieldsAreMatchedCaseSensitively) {
  for (const char* name :
       {"Label", "WIDTH", "min_width", "disable_input-accessory-view", "userAgent ", ""}) {
    EXPECT_EQ(readError({{name, 1}}).rfind(std::string("unknown field `") + name + "`", 0), 0u)
        << name;
  }
}

TEST(ReadWindowSettings, EveryAliasReadsItsKey) {
  // {alias, camel-case name, a value other than the default}
  const struct {
    const char* alias;
    const char* key;
    json value;
  } aliases[] = {
      {"user-agent", "userAgent", "agent/1"},
      {"drag-drop-enabled", "dragDropEnabled", false},
      {"min-width", "minWidth", 10},
      {"min-height", "minHeight", 11},
      {"max-width", "maxWidth", 12},
      {"max-height", "maxHeight", 13},
      {"prevent-overflow", "preventOverflow", {{"width", 1}, {"height", 2}}},
      {"always-on-bottom", "alwaysOnBottom", true},
      {"always-on-top", "alwaysOnTop", true},
      {"visible-on-all-workspaces", "visibleOnAllWorkspaces", true},
      {"content-protected", "contentProtected", true},
      {"skip-taskbar", "skipTaskbar", true},
      {"title-bar-style", "titleBarStyle", "overlay"},
      {"traffic-light-position", "trafficLightPosition", {{"x", 1}, {"y", 2}}},
      {"hidden-title", "hiddenTitle", true},
      {"accept-first-mouse", "acceptFirstMouse", true},
      {"tabbing-identifier", "tabbingIdentifier", "tabs"},
      {"additional-browser-args", "additionalBrowserArgs", "--flag"},
      {"window-effects", "windowEffects", {{"effects", {"mica"}}}},
      {"proxy-url", "proxyUrl", "http://proxy.example:8080/"},
      {"zoom-hotkeys-enabled", "zoomHotkeysEnabled", true},
      {"browser-extensions-enabled", "browserExtensionsEnabled", true},
      {"use-https-scheme", "useHttpsScheme", true},
      {"background-color", "backgroundColor", "#123456"},
      {"background-throttling", "backgroundThrottling", "suspend"},
      {"javascript-disabled", "javascriptDisabled", true},
      {"allow-link-preview", "allowLinkPreview", false},
      {"disable-input-accessory-view", "disableInputAccessoryView", true},
      {"disable_input_accessory_view", "disableInputAccessoryView", true},
      {"data-directory", "dataDirectory", "/tmp/data"},
      {"data-store-identifier", "dataStoreIdentifier", json(std::vector<int>(16, 7))},
      {"scroll-bar-style", "scrollBarStyle", "fluentOverlay"},
  };
  for (const auto& a : aliases) {
    const WindowSettings byAlias = readOk({{a.alias, a.value}});
    EXPECT_NE(byAlias, WindowSettings{}) << a.alias << " was ignored";
    EXPECT_EQ(byAlias, readOk({{a.key, a.value}})) << a.alias;
  }
}

TEST(ReadWindowSettings, RefusesAKeyGivenTwiceThroughAnAlias) {
  const struct {
    json value;
    const char* key;
  } cases[] = {
      {{{"minWidth", 900}, {"min-width", 900}}, "minWidth"},
      {{{"skip-taskbar", true}, {"skipTaskbar", false}}, "skipTaskbar"},
      {{{"disable_input_accessory_view", true}, {"disable-input-accessory-view", true}},
       "disableInputAccessoryView"},
      {{{"disableInputAccessoryView", true}, {"disable_input_accessory_view", false}},
       "disableInputAccessoryView"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readError(c.value), std::string("duplicate field `") + c.key + "`");
  }
}

TEST(ReadWindowSettings, ReadsPlainValues) {
  EXPECT_EQ(readOk({{"width", 1280}}).width, 1280.0);
  EXPECT_EQ(readOk({{"width", 1280.0}}).width, 1280.0);
  EXPECT_EQ(readOk({{"height", -2.5}}).height, -2.5);
  EXPECT_EQ(readOk({{"x", 12.5}, {"y", -4}}).y, -4.0);
  EXPECT_FALSE(readOk({{"x", nullptr}}).x.has_value());
  EXPECT_FALSE(readOk({{"minWidth", nullptr}}).minWidth.has_value());
  EXPECT_FALSE(readOk({{"userAgent", nullptr}}).userAgent.has_value());
  EXPECT_EQ(readOk({{"label", "second"}, {"title", "Second"}}).title, "Second");
  EXPECT_EQ(readOk({{"parent", "main"}}).parent, "main");
  EXPECT_EQ(readOk({{"create", false}}).create, false);
  EXPECT_EQ(readOk({{"devtools", false}}).devtools, false);
  EXPECT_FALSE(readOk({{"devtools", nullptr}}).devtools.has_value());
  EXPECT_EQ(readOk({{"dataDirectory", "profiles/a"}}).dataDirectory,
            std::filesystem::path("profiles/a"));
  EXPECT_FALSE(readOk({{"dataDirectory", nullptr}}).dataDirectory.has_value());
}

TEST(ReadWindowSettings, NamesTheExpectedTypeOfAMistypedValue) {
  const struct {
    json value;
    std::string error;
  } cases[] = {
      {{{"center", nullptr}}, "invalid type: null, expected a boolean"},
      {{{"visible", "true"}}, "invalid type: string \"true\", expected a boolean"},
      {{{"focus", 1}}, "invalid type: integer `1`, expected a boolean"},
      {{{"width", "wide"}}, "invalid type: string \"wide\", expected a number"},
      {{{"width", nullptr}}, "invalid type: null, expected a number"},
      {{{"minHeight", true}}, "invalid type: boolean `true`, expected a number"},
      {{{"label", 1.5}}, "invalid type: floating point `1.5`, expected a string"},
      {{{"title", nullptr}}, "invalid type: null, expected a string"},
      {{{"userAgent", json::array()}}, "invalid type: array, expected a string"},
      {{{"devtools", "yes"}}, "invalid type: string \"yes\", expected a boolean"},
      {{{"dataDirectory", 3}}, "invalid type: integer `3`, expected a path"},
      {{{"parent", json::object()}}, "invalid type: object, expected a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(readError(c.value), c.error) << c.value.dump();
}

TEST(ReadWindowSettings, ClassifiesUrls) {
  const auto external = [](const char* text) { return WindowUrl{ExternalUrl{*Url::parse(text)}}; };
  const auto custom = [](const char* text) {
    return WindowUrl{CustomSchemeUrl{*Url::parse(text)}};
  };
  const struct {
    const char* text;
    WindowUrl expected;
  } cases[] = {
      {"https://app.tesvine.com/board?id=1", external("https://app.tesvine.com/board?id=1")},
      {"http://localhost:3000/", external("http://localhost:3000/")},
      {"HTTPS://Example.COM", external("https://example.com/")},
      {"tesvine://localhost/index.html", custom("tesvine://localhost/index.html")},
      {"file:///etc/hosts", custom("file:///etc/hosts")},
      {"index.html", AppPath{"index.html"}},
      {"pages/settings/index.html", AppPath{"pages/settings/index.html"}},
      {"/absolute/path.html", AppPath{"/absolute/path.html"}},
  };
  for (const auto& c : cases) EXPECT_EQ(readOk({{"url", c.text}}).url, c.expected) << c.text;

  for (const json& wrong : {json(nullptr), json(1), json::array({"index.html"})}) {
    EXPECT_EQ(readError({{"url", wrong}}),
              "value matches none of the accepted forms of a window URL: a string holding an "
              "absolute URL or an app path")
        << wrong.dump();
  }
}

TEST(ReadWindowSettings, ProxyUrlMustBeAbsolute) {
  EXPECT_EQ(readOk({{"proxyUrl", "socks5://127.0.0.1:1080"}}).proxyUrl,
            Url::parse("socks5://127.0.0.1:1080"));
  EXPECT_FALSE(readOk({{"proxyUrl", nullptr}}).proxyUrl.has_value());
  EXPECT_EQ(readError({{"proxyUrl", "relative/path"}}),
            "invalid value: string \"relative/path\", expected an absolute URL");
  EXPECT_EQ(readError({{"proxyUrl", 8080}}), "invalid type: integer `8080`, expected a URL");
}

TEST(ReadWindowSettings, ThemeAndTitleBarStyleIgnoreCase) {
  const struct {
    json value;
    std::optional<platform::Theme> theme;
  } themes[] = {
      {"dark", platform::Theme::Dark},   {"DARK", platform::Theme::Dark},
      {"Dark", platform::Theme::Dark},   {"light", platform::Theme::Light},
      {"blue", platform::Theme::Light},  {"", platform::Theme::Light},
      {" dark", platform::Theme::Light}, {nullptr, std::nullopt},
  };
  for (const auto& t : themes) EXPECT_EQ(readOk({{"theme", t.value}}).theme, t.theme);
  EXPECT_EQ(readError({{"theme", 1}}), "invalid type: integer `1`, expected a theme name");

  const struct {
    const char* text;
    TitleBarStyle style;
  } styles[] = {
      {"Overlay", TitleBarStyle::Overlay},         {"overlay", TitleBarStyle::Overlay},
      {"TRANSPARENT", TitleBarStyle::Transparent}, {"visible", TitleBarStyle::Standard},
      {"anything", TitleBarStyle::Standard},
  };
  for (const auto& s : styles) {
    EXPECT_EQ(readOk({{"titleBarStyle", s.text}}).titleBarStyle, s.style) << s.text;
  }
  EXPECT_EQ(readError({{"titleBarStyle", nullptr}}),
            "invalid type: null, expected a title-bar style name");
}

TEST(ReadWindowSettings, ReadsColoursInEveryForm) {
  using platform::Rgba;
  const struct {
    json value;
    std::optional<Rgba> color;
  } cases[] = {
      {"#abc", Rgba{0xaa, 0xbb, 0xcc, 0xff}},
      {"  1a2B3c \t", Rgba{0x1a, 0x2b, 0x3c, 0xff}},
      {"#01020304", Rgba{1, 2, 3, 4}},
      {"FFFFFF00", Rgba{255, 255, 255, 0}},
      {json::array({1, 2, 3}), Rgba{1, 2, 3, 255}},
      {json::array({1, 2, 3, 4}), Rgba{1, 2, 3, 4}},
      {json::array({0, 255, 0, 0}), Rgba{0, 255, 0, 0}},
      {{{"red", 1}, {"green", 2}, {"blue", 3}}, Rgba{1, 2, 3, 255}},
      {{{"red", 1}, {"green", 2}, {"blue", 3}, {"alpha", 9}}, Rgba{1, 2, 3, 9}},
      {nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readOk({{"backgroundColor", c.value}}).backgroundColor, c.color) << c.value.dump();
  }
}

TEST(ReadWindowSettings, RefusesMalformedColours) {
  const std::string length =
      "Invalid hex color length, must be either 3, 6 or 8, for example: #fff, #ffffff, or "
      "#ffffffff";
  const std::string digit = "invalid digit found in string";
  const std::string noForm = "value matches none of the accepted forms of a colour";
  const struct {
    json value;
    std::string error;  // the whole text, or its beginning for the no-form message
  } cases[] = {
      {"#abcd", length},
      {"", length},
      {"#", length},
      {"##abc", length},
      {"#1234567", length},
      {"#ggg", digit},
      {"+f+f+f", digit},
      {"#-1-1-1", digit},
      {"#12 456", digit},
      {"\xc3\xa9\xc3\xa9\xc3\xa9", digit},  // three characters, none a digit
      {json::array({1, 2}), noForm},
      {json::array({1, 2, 3, 4, 5}), noForm},
      {json::array({256, 0, 0}), noForm},
      {json::array({-1, 0, 0}), noForm},
      {json::array({1.5, 0, 0}), noForm},
      {json::array({"1", 0, 0}), noForm},
      {{{"red", 1}, {"green", 2}}, noForm},
      {{{"red", 1}, {"green", 2}, {"blue", 3}, {"alpha", 300}}, noForm},
      {{{"red", 1}, {"green", 2}, {"blue", nullptr}}, noForm},
      {true, noForm},
      {12, noForm},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readError({{"backgroundColor", c.value}}).substr(0, c.error.size()), c.error)
        << c.value.dump();
  }
}

TEST(ReadWindowSettings, ReadsPreventOverflowForms) {
  const struct {
    json value;
    std::optional<PreventOverflow> expected;
  } accepted[] = {
      {nullptr, std::nullopt},
      {true, PreventOverflow{true}},
      {false, PreventOverflow{false}},
      {{{"width", 10}, {"height", 20}}, PreventOverflow{OverflowMargin{10, 20}}},
      {json::array({3, 4}), PreventOverflow{OverflowMargin{3, 4}}},
      {{{"width", 4294967295u}, {"height", 0}}, PreventOverflow{OverflowMargin{4294967295u, 0}}},
  };
  for (const auto& a : accepted) {
    EXPECT_EQ(readOk({{"preventOverflow", a.value}}).preventOverflow, a.expected) << a.value.dump();
  }

  const json refused[] = {
      {{"width", -1}, {"height", 0}},
      {{"width", 1.5}, {"height", 0}},
      {{"width", 4294967296}, {"height", 0}},
      {{"width", 1}},
      json::array({1, 2, 3}),
      json::array({1}),
      "true",
      0,
  };
  for (const json& value : refused) {
    EXPECT_EQ(readError({{"preventOverflow", value}})
                  .rfind("value matches none of the accepted forms of preventOverflow", 0),
              0u)
        << value.dump();
  }
}

TEST(ReadWindowSettings, DataStoreIdentifierIsExactlySixteenBytes) {
  std::vector<int> bytes(16);
  for (int i = 0; i < 16; ++i) bytes[i] = i * 17;
  DataStoreIdentifier expected{};
  for (int i = 0; i < 16; ++i) expected[i] = static_cast<std::uint8_t>(i * 17);
  EXPECT_EQ(readOk({{"dataStoreIdentifier", bytes}}).dataStoreIdentifier, expected);
  EXPECT_FALSE(readOk({{"dataStoreIdentifier", nullptr}}).dataStoreIdentifier.has_value());

  const std::string expectedForm = "an array of 16 integers from 0 to 255";
  const struct {
    json value;
    std::string error;
  } cases[] = {
      {std::vector<int>(15, 1), "invalid length 15, expected " + expectedForm},
      {std::vector<int>(17, 1), "invalid length 17, expected " + expectedForm},
      {json::array(), "invalid length 0, expected " + expectedForm},
      {"0123456789abcdef", "invalid type: string \"0123456789abcdef\", expected " + expectedForm},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readError({{"dataStoreIdentifier", c.value}}), c.error) << c.value.dump();
  }

  bytes[15] = 256;
  EXPECT_EQ(readError({{"dataStoreIdentifier", bytes}}),
            "invalid value: integer `256`, expected an integer from 0 to 255");
  bytes[15] = -1;
  EXPECT_EQ(readError({{"dataStoreIdentifier", bytes}}),
            "invalid value: integer `-1`, expected an integer from 0 to 255");
  bytes[15] = 0;
  json fractional = bytes;
  fractional[3] = 1.5;
  EXPECT_EQ(readError({{"dataStoreIdentifier", fractional}}),
            "invalid type: floating point `1.5`, expected an integer from 0 to 255");
}

TEST(ReadWindowSettings, ReadsPositionsEffectsAndStyles) {
  EXPECT_EQ(readOk({{"trafficLightPosition", {{"x", 1.5}, {"y", 2}}}}).trafficLightPosition,
            (Position{1.5, 2}));
  EXPECT_EQ(readOk({{"trafficLightPosition", json::array({3, 4})}}).trafficLightPosition,
            (Position{3, 4}));
  EXPECT_FALSE(readOk({{"trafficLightPosition", nullptr}}).trafficLightPosition.has_value());
  EXPECT_EQ(readError({{"trafficLightPosition", {{"x", 1}}}}), "missing field `y`");
  EXPECT_EQ(readError({{"trafficLightPosition", json::array({1})}}),
            "invalid length 1, expected a position {x, y}");

  const json effects = {{"effects", {"mica", "acrylic", "fullScreenUI"}},
                        {"state", "inactive"},
                        {"radius", 8},
                        {"color", json::array({1, 2, 3})}};
  const auto read = readOk({{"windowEffects", effects}}).windowEffects;
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->effects, (std::vector<WindowEffect>{WindowEffect::Mica, WindowEffect::Acrylic,
                                                      WindowEffect::FullScreenUI}));
  EXPECT_EQ(read->state, WindowEffectState::Inactive);
  EXPECT_EQ(read->radius, 8.0);
  EXPECT_EQ(read->color, (platform::Rgba{1, 2, 3, 255}));
  EXPECT_EQ(readOk({{"windowEffects", {{"effects", json::array()}}}}).windowEffects,
            WindowEffects{});
  EXPECT_EQ(readError({{"windowEffects", {{"state", "active"}}}}), "missing field `effects`");
  EXPECT_EQ(readError({{"windowEffects", {{"effects", {"Mica"}}}}})
                .rfind("unknown variant `Mica`, expected one of `appearanceBased`, `light`", 0),
            0u);
  EXPECT_EQ(readError({{"windowEffects", {{"effects", {"blur"}}, {"state", "on"}}}}),
            "unknown variant `on`, expected one of `followsWindowActiveState`, `active`, "
            "`inactive`");
  EXPECT_EQ(readError({{"windowEffects", {{"effects", {"blur"}}, {"color", "#12"}}}}).substr(0, 25),
            "Invalid hex color length,");

  EXPECT_EQ(readOk({{"backgroundThrottling", "throttle"}}).backgroundThrottling,
            BackgroundThrottlingPolicy::Throttle);
  EXPECT_EQ(readOk({{"backgroundThrottling", "disabled"}}).backgroundThrottling,
            BackgroundThrottlingPolicy::Disabled);
  EXPECT_FALSE(readOk({{"backgroundThrottling", nullptr}}).backgroundThrottling.has_value());
  EXPECT_EQ(readError({{"backgroundThrottling", "Suspend"}}),
            "unknown variant `Suspend`, expected one of `disabled`, `suspend`, `throttle`");

  EXPECT_EQ(readOk({{"scrollBarStyle", "fluentOverlay"}}).scrollBarStyle,
            ScrollBarStyle::FluentOverlay);
  EXPECT_EQ(readError({{"scrollBarStyle", "fluentoverlay"}}),
            "unknown variant `fluentoverlay`, expected one of `default`, `fluentOverlay`");
  EXPECT_EQ(readError({{"scrollBarStyle", nullptr}}),
            "invalid type: null, expected a scroll-bar style");
}

TEST(ReadWindowSettings, ReadsAFullRecord) {
  const json record = {{"label", "editor"},
                       {"url", "https://app.tesvine.com/editor"},
                       {"width", 1024},
                       {"height", 768.5},
                       {"min-width", 400},
                       {"center", true},
                       {"resizable", false},
                       {"title", "Editor"},
                       {"theme", "Dark"},
                       {"background-color", "#000"},
                       {"prevent-overflow", true},
                       {"disable_input_accessory_view", true}};
  WindowSettings expected;
  expected.label = "editor";
  expected.url = ExternalUrl{*Url::parse("https://app.tesvine.com/editor")};
  expected.width = 1024;
  expected.height = 768.5;
  expected.minWidth = 400;
  expected.center = true;
  expected.resizable = false;
  expected.title = "Editor";
  expected.theme = platform::Theme::Dark;
  expected.backgroundColor = platform::Rgba{0, 0, 0, 255};
  expected.preventOverflow = true;
  expected.disableInputAccessoryView = true;
  EXPECT_EQ(readOk(record), expected);
}

}  // namespace
}  // namespace tesvine
