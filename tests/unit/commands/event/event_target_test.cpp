/*
 * Checks the conversion of event targets to JSON and back, along with the error texts. The tests
 * feed tables or hand-written objects to the converters and compare whole values, with no app or
 * window behind them. A target is an object whose `kind` decides whether a `label` is needed.
 * Failures are compared word for word, so a change of wording in the converter has to be made in
 * the table as well.
 */
#include "commands/event/event_target.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tesvine::commands::event {
namespace {

using nlohmann::json;

TEST(EventTarget, EveryKindRoundTripsThroughItsJsonForm) {
  struct Case {
    EventTarget target;
    json form;
  };
  const Case cases[] = {
      {EventTarget::any(), {{"kind", "Any"}}},
      {EventTarget::anyLabel("main"), {{"kind", "AnyLabel"}, {"label", "main"}}},
      {EventTarget::app(), {{"kind", "App"}}},
      {EventTarget::window("main"), {{"kind", "Window"}, {"label", "main"}}},
      {EventTarget::webview("side/panel"), {{"kind", "Webview"}, {"label", "side/panel"}}},
      {EventTarget::webviewWindow(""), {{"kind", "WebviewWindow"}, {"label", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form.dump());
    EXPECT_EQ(eventTargetToJson(c.target), c.form);
    // Two json values can be equal and still print differently, as 1 and 1.0 do, so the written
    // text is compared too.
    EXPECT_EQ(eventTargetToJson(c.target).dump(), c.form.dump());
    auto read = eventTargetFromJson(c.form);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, c.target);
  }
}

TEST(EventTarget, UnusedMembersAreIgnored) {
  // A number would be refused as the label of a kind that carries one, but Any takes no label, so
  // the 7 goes unread.
  auto any = eventTargetFromJson({{"kind", "Any"}, {"label", 7}, {"extra", true}});
  ASSERT_TRUE(any) << any.error();
  EXPECT_EQ(*any, EventTarget::any());

  auto window = eventTargetFromJson({{"label", "main"}, {"kind", "Window"}, {"extra", nullptr}});
  ASSERT_TRUE(window) << window.error();
  EXPECT_EQ(*window, EventTarget::window("main"));
}

TEST(EventTarget, BadTargetsFailWithConverterMessages) {
  struct Case {
    json value;
    std::string_view message;
  };
  // The kind is settled before the label: `window` in lower case fails as an unknown variant
  // although its label is good, and an object with just a label fails for want of a kind.
  const Case cases[] = {
      {"Any", "invalid type: string \"Any\", expected an event target"},
      {json::array({"Window", "main"}), "invalid type: sequence, expected an event target"},
      {nullptr, "invalid type: null, expected an event target"},
      {json::object(), "missing field `kind`"},
      {{{"label", "main"}}, "missing field `kind`"},
      {{{"kind", 3}}, "invalid type: integer `3`, expected an event target kind"},
      {{{"kind", nullptr}}, "invalid type: null, expected an event target kind"},
      {{{"kind", "window"}, {"label", "main"}},
       "unknown variant `window`, expected one of `Any`, `AnyLabel`, `App`, `Window`, "
       "`Webview`, `WebviewWindow`"},
      {{{"kind", ""}},
       "unknown variant ``, expected one of `Any`, `AnyLabel`, `App`, `Window`, `Webview`, "
       "`WebviewWindow`"},
      {{{"kind", "Window"}}, "missing field `label`"},
      {{{"kind", "AnyLabel"}, {"label", nullptr}}, "invalid type: null, expected a string"},
      {{{"kind", "Webview"}, {"label", 1.5}},
       "invalid type: floating point `1.5`, expected a string"},
      {{{"kind", "WebviewWindow"}, {"label", {{"x", 1}}}}, "invalid type: map, expected a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    auto read = eventTargetFromJson(c.value);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), c.message);
    // Command arguments read targets through the same converter.
    auto argument = bridge::convertJson<EventTarget>(c.value);
    ASSERT_FALSE(argument);
    EXPECT_EQ(argument.error(), c.message);
  }
}

}  // namespace
}  // namespace tesvine::commands::event
