/*
 * Runs the menu commands against the headless platform and checks both their JSON answers and the
 * menu bars and popups the platform recorded. Creating a menu or item answers an array with its
 * resource id first and its identifier second, and later commands name the object by that id,
 * mostly together with its kind. A menu has to be set on a window or on the application before a
 * bar can be read back. User actions are played by calling the events of the recorded bar, and
 * what the page gets is found in the scripts evaluated in its web view.
 */
#include "commands/menu/menu_group.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "commands/image/image_group.h"
#include "commands/resources/resources_group.h"
#include "unit/commands/group_call.h"

namespace tesvine::commands {
namespace {

using platform::MenuAction;
using platform::MenuItemKind;
using testing::Answer;

// The channel number 77 comes back in the runCallback(77 scripts that the tests count.
const std::string kHandler = "__CHANNEL__:77";

// gtest builds a new fixture for each test, so the resources, identifiers and windows of one test
// do not reach another. The tests that expect fixed identifiers such as 1000 rely on this.
class MenuCalls : public testing::GroupCalls {
 protected:
  // Answers the value, failing the test on an error.
  nlohmann::json ok(const std::string& command, nlohmann::json body) {
    Answer answer = call(group, command, body);
    // EXPECT and not ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value. After a failure the error value is returned and the test goes on with it.
    EXPECT_TRUE(answer.ok) << command << " " << body.dump() << ": " << answer.value;
    return answer.value;
  }
  // Without options the command gets an explicit null, which a Menu accepts. A Predefined item
  // does not: it needs the field `item`.
  nlohmann::json make(const std::string& kind, nlohmann::json options = nullptr) {
    return ok("new", {{"kind", kind}, {"options", options}, {"handler", kHandler}});
  }
  // Takes the pairs from `new` as well as the triples from `items` and `remove_at`, since the
  // resource id comes first in both.
  nlohmann::json target(const nlohmann::json& ref, const std::string& kind) {
    return {{"rid", ref[0]}, {"kind", kind}};
  }
  // Null while neither the window nor the application has a menu. Tests call it again after a
  // change to see the current record.
  const platform::headless::MenuBarRecord* bar(const std::string& window = "main") {
    return app.platform.menus()->menuBar(window);
  }
  // Channel messages the page received, as evaluated scripts.
  int scriptsMentioning(const std::string& text) {
    int count = 0;
    for (const auto& script : app.platform.webview("main")->evaluated) {
      // Counts scripts, not occurrences: a script that holds the text twice adds one.
      if (script.find(text) != std::string::npos) ++count;
    }
    return count;
  }

  MenuGroup group;
};

TEST_F(MenuCalls, APickedItemSendsItsIdentifierOnItsChannel) {
  nlohmann::json item = make("MenuItem", {{"id", "a"}, {"text", "A"}});
  ASSERT_EQ(item.size(), 2u);
  EXPECT_EQ(item[1], "a");
  // An entry of resource id and kind puts an existing item into the menu, where an object would
  // describe a new one.
  nlohmann::json bar = make("Menu", {{"items", {nlohmann::json{item[0], "MenuItem"}}}});
  EXPECT_EQ(ok("set_as_window_menu", {{"rid", bar[0]}}), nullptr);

  ASSERT_NE(this->bar(), nullptr);
  ASSERT_EQ(this->bar()->items.size(), 1u);
  const platform::MenuNode& node = this->bar()->items[0];
  EXPECT_EQ(node.text, "A");
  // Plays the user's pick. The key identifies the item to the platform, and the second argument is
  // the check state, which matters for check items.
  this->bar()->events.activated(node.key, false);
  // The identifier is the message, sent to the channel number in kHandler, and index 0 marks the
  // first message on that channel.
  EXPECT_EQ(scriptsMentioning("runCallback(77, { message: \"a\", index: 0 })"), 1);
}

// The bar stays in the window, as it does across a navigation; its channels were the dead
// document's, and the next document gets nothing of them.
TEST_F(MenuCalls, AnItemPickedAfterItsDocumentsProcessEndedReachesNoPage) {
  nlohmann::json item = make("MenuItem", {{"id", "a"}, {"text", "A"}});
  nlohmann::json bar = make("Menu", {{"items", {nlohmann::json{item[0], "MenuItem"}}}});
  EXPECT_EQ(ok("set_as_window_menu", {{"rid", bar[0]}}), nullptr);
  ASSERT_NE(this->bar(), nullptr);
  // The key is copied before the document goes away, so the pick below can name the item just as
  // the surviving bar would.
  const std::uint64_t key = this->bar()->items.at(0).key;
  app.platform.loseDocument("main");
  this->bar()->events.activated(key, false);
  EXPECT_EQ(scriptsMentioning("runCallback(77"), 0);
}

// The menu takes 1000 and its first item 1001. The item with its own identifier still uses up
// 1002, so the third gets 1003.
TEST_F(MenuCalls, IdentifiersCountFromAThousandAndItemsKeepTheirOrder) {
  nlohmann::json menu = make(
      "Menu",
      {{"items", {{{"text", "one"}}, {{"text", "two"}, {"id", "named"}}, {{"text", "three"}}}}});
  EXPECT_EQ(menu[1], "1000");
  nlohmann::json items = ok("items", target(menu, "Menu"));
  ASSERT_EQ(items.size(), 3u);
  const char* ids[] = {"1001", "named", "1003"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i][1], ids[i]);
    EXPECT_EQ(items[i][2], "MenuItem");
    EXPECT_EQ(ok("text", target(items[i], "MenuItem")),
              (std::array<const char*, 3>{"one", "two", "three"}[i]));
  }
  // get finds by identifier among the direct items.
  EXPECT_EQ(ok("get", {{"rid", menu[0]}, {"kind", "Menu"}, {"id", "named"}}), items[1]);
  // An identifier that is not found answers null and is no error.
  EXPECT_EQ(ok("get", {{"rid", menu[0]}, {"kind", "Menu"}, {"id", "none"}}), nullptr);
}

// The fields of an entry decide its kind: `item` makes a Predefined, `checked` a Check, `icon` an
// Icon and `items` a Submenu. An entry whose `checked` is not a boolean does not fail but falls
// through to a plain MenuItem.
TEST_F(MenuCalls, ItemEntriesAreTriedFormByForm) {
  nlohmann::json menu = make("Menu");
  EXPECT_EQ(ok("append", {{"rid", menu[0]},
                          {"kind", "Menu"},
                          {"items",
                           {{{"item", "Copy"}},
                            {{"text", "c"}, {"checked", true}},
                            {{"text", "i"}, {"icon", "edit-copy"}},
                            {{"text", "s"}, {"items", nlohmann::json::array()}},
                            {{"text", "p"}, {"checked", "not a boolean"}}}}}),
            nullptr);
  nlohmann::json items = ok("items", target(menu, "Menu"));
  std::vector<std::string> kinds;
  for (const auto& entry : items) kinds.push_back(entry[2]);
  EXPECT_EQ(kinds,
            (std::vector<std::string>{"Predefined", "Check", "Icon", "Submenu", "MenuItem"}));
  // A predefined item made without a text answers a text of its own.
  EXPECT_EQ(ok("text", target(items[0], "Predefined")), "Copy");

  // A bare number fits none of the forms, so the argument is refused as a whole.
  EXPECT_EQ(call(group, "append", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", {5}}}).error(),
            "invalid args `items` for command `append`: data did not match any form of a menu "
            "item entry");
}

TEST_F(MenuCalls, KindChecksAndErrors) {
  nlohmann::json menu = make("Menu");
  nlohmann::json item = make("MenuItem", {{"text", "x"}});
  const std::string invalidMenu = "The resource id " + menu[0].dump() + " is invalid.";
  // A kind that matches the resource but lacks the command gives the kind error, while a kind that
  // does not match gives the invalid id error, as the first two rows show with the same menu. The
  // rows share one menu and run in order: the append of the menu to itself fails, so the menu is
  // still empty when position 3 is tried.
  const std::tuple<std::string, nlohmann::json, std::string> cases[] = {
      {"text", target(menu, "Menu"), "unexpected menu item kind"},
      {"text", target(menu, "MenuItem"), invalidMenu},
      {"text", {{"rid", 1}, {"kind", "Menu"}}, "The resource id 1 is invalid."},
      {"append",
       {{"rid", item[0]}, {"kind", "MenuItem"}, {"items", nlohmann::json::array()}},
       "unexpected menu item kind"},
      {"set_icon",
       {{"rid", item[0]}, {"kind", "MenuItem"}, {"icon", "x"}},
       "unexpected menu item kind"},
      {"is_checked", {{"rid", item[0]}}, "The resource id " + item[0].dump() + " is invalid."},
      {"set_accelerator",
       {{"rid", item[0]}, {"kind", "MenuItem"}, {"accelerator", "Ctrl+Foo"}},
       "invalid args `accelerator` for command `set_accelerator`: \"Foo\" is not recognised as "
       "a valid key for an accelerator"},
      {"append",
       {{"rid", menu[0]}, {"kind", "Menu"}, {"items", {{menu[0], "Menu"}}}},
       "menu error: a menu cannot contain itself"},
      {"insert",
       {{"rid", menu[0]}, {"kind", "Menu"}, {"items", {{item[0], "MenuItem"}}}, {"position", 3}},
       "menu error: position 3 is past the end of the menu"},
      {"new",
       {{"kind", "Predefined"}, {"handler", kHandler}},
       "invalid args `options` for command `new`: missing field `item`"},
      {"new",
       {{"kind", "MenuItem"}, {"handler", "nope"}},
       "invalid channel value `nope`, expected a string in the `__CHANNEL__:ID` format"},
  };
  for (const auto& [command, body, message] : cases) {
    SCOPED_TRACE(command + " " + body.dump());
    Answer answer = call(group, command, body);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, message);
  }
  EXPECT_EQ(ok("set_as_help_menu_for_nsapp", {{"rid", menu[0]}}), nullptr);
  EXPECT_EQ(ok("set_as_windows_menu_for_nsapp", {{"rid", menu[0]}}), nullptr);
}

TEST_F(MenuCalls, WindowMenusReplaceEachOtherAndTheAppMenuCoversEveryWindow) {
  addWindow("second");
  nlohmann::json first = make("Menu", {{"items", {{{"text", "first"}}}}});
  nlohmann::json second = make("Menu", {{"items", {{{"text", "second"}}}}});
  EXPECT_EQ(ok("set_as_window_menu", {{"rid", first[0]}}), nullptr);
  // Setting a menu answers the one it replaces, as the same pair `new` gave, or null if the window
  // had none.
  EXPECT_EQ(ok("set_as_window_menu", {{"rid", second[0]}}), first);
  EXPECT_EQ(bar("main")->items.at(0).text, "second");
  EXPECT_EQ(bar("second"), nullptr);
  // A window that does not exist answers null, and the bar of the main window stays as it was.
  EXPECT_EQ(ok("set_as_window_menu", {{"rid", first[0]}, {"window", "nowhere"}}), nullptr);

  EXPECT_EQ(ok("set_as_app_menu", {{"rid", first[0]}}), nullptr);
  // The second window has no menu of its own, so it takes the application's.
  EXPECT_EQ(bar("second")->items.at(0).text, "first");
  EXPECT_EQ(bar("main")->items.at(0).text, "second");  // its own menu comes first

  // A change to a shown item shows at once.
  nlohmann::json items = ok("items", target(first, "Menu"));
  ok("set_text", {{"rid", items[0][0]}, {"kind", "MenuItem"}, {"text", "renamed"}});
  ok("set_enabled", {{"rid", items[0][0]}, {"kind", "MenuItem"}, {"enabled", false}});
  EXPECT_EQ(bar("second")->items.at(0).text, "renamed");
  EXPECT_FALSE(bar("second")->items.at(0).enabled);
}

// The check state can change from two sides, by a pick in the bar and by set_checked from the
// page. Both must end up in the item and in the bar.
TEST_F(MenuCalls, CheckItemsFollowTheUserAndThePage) {
  nlohmann::json check =
      make("Check", {{"id", "c"}, {"text", "C"}, {"accelerator", "ctrl+shift+s"}});
  nlohmann::json menu = make("Menu", {{"items", {{check[0], "Check"}}}});
  ok("set_as_window_menu", {{"rid", menu[0]}});
  const platform::MenuNode node = bar()->items.at(0);
  EXPECT_EQ(node.kind, MenuItemKind::Check);
  ASSERT_TRUE(node.shortcut);
  // The accelerator was given in lower case. It is shown in its usual spelling, and the key is
  // kept as the code KeyS apart from the modifiers.
  EXPECT_EQ(node.shortcut->shown, "Ctrl+Shift+S");
  EXPECT_EQ(node.shortcut->code, "KeyS");
  EXPECT_TRUE(node.shortcut->ctrl && node.shortcut->shift && !node.shortcut->alt);

  // The pick reports the new state, true, and is_checked knows it right away. The bar is read
  // after a run of the event loop, which lets work the pick may have queued finish first.
  bar()->events.activated(node.key, true);
  EXPECT_EQ(ok("is_checked", {{"rid", check[0]}}), true);
  app.platform.eventLoop().run({});
  EXPECT_TRUE(bar()->items.at(0).checked);
  ok("set_checked", {{"rid", check[0]}, {"checked", false}});
  EXPECT_FALSE(bar()->items.at(0).checked);
}

// A logical position is multiplied by the window's scale factor and rounded: at a factor of 2,
// (10.4, 20) becomes (21, 40). A physical one passes unchanged, also when negative, and without
// `at` the popup has no position.
TEST_F(MenuCalls, PopupsGoToTheWindowAtPhysicalPixels) {
  nlohmann::json menu = make("Menu", {{"items", {{{"text", "x"}}}}});
  ok("popup",
     {{"rid", menu[0]}, {"kind", "Menu"}, {"at", {{"Logical", {{"x", 10.4}, {"y", 20}}}}}});
  ok("popup", {{"rid", menu[0]}, {"kind", "Menu"}, {"at", {{"Physical", {{"x", -3}, {"y", 4}}}}}});
  ok("popup", {{"rid", menu[0]}, {"kind", "Menu"}});
  ok("popup", {{"rid", menu[0]}, {"kind", "Menu"}, {"window", "nowhere"}});
  const auto& popups = app.platform.menus()->popups();
  // Four calls but three popups: the one for the unknown window succeeds without opening anything.
  ASSERT_EQ(popups.size(), 3u);
  const double scale = app.platform.window("main")->description.scaleFactor;
  EXPECT_EQ(popups[0].at, (platform::PhysicalPosition{static_cast<int>(std::round(10.4 * scale)),
                                                      static_cast<int>(std::round(20 * scale))}));
  EXPECT_EQ(popups[1].at, (platform::PhysicalPosition{-3, 4}));
  EXPECT_EQ(popups[2].at, std::nullopt);
  EXPECT_EQ(popups[0].windowLabel, "main");
  // `Elsewhere` is neither of the two position forms, so the call is refused.
  EXPECT_EQ(
      call(group, "popup", {{"rid", menu[0]}, {"kind", "Menu"}, {"at", {{"Elsewhere", 1}}}}).ok,
      false);
}

TEST_F(MenuCalls, TheDefaultMenu) {
  nlohmann::json menu = ok("create_default", nlohmann::json::object());
  ok("set_as_window_menu", {{"rid", menu[0]}});
  const auto& items = bar()->items;
  ASSERT_EQ(items.size(), 4u);
  // Order and separators count, since whole lists of actions are compared. CloseWindow stands in
  // both File and Window.
  const std::vector<std::pair<std::string, std::vector<MenuAction>>> expected = {
      {"File", {MenuAction::CloseWindow, MenuAction::Quit}},
      {"Edit",
       {MenuAction::Undo, MenuAction::Redo, MenuAction::Separator, MenuAction::Cut,
        MenuAction::Copy, MenuAction::Paste, MenuAction::SelectAll}},
      {"Window", {MenuAction::Minimize, MenuAction::Maximize, MenuAction::CloseWindow}},
      {"Help", {MenuAction::About}},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(items[i].kind, MenuItemKind::Submenu);
    EXPECT_EQ(items[i].text, expected[i].first);
    std::vector<MenuAction> actions;
    for (const auto& item : items[i].items) {
      EXPECT_EQ(item.kind, MenuItemKind::Predefined);
      actions.push_back(item.action);
    }
    EXPECT_EQ(actions, expected[i].second);
  }
  // The About item carries the name and version to show, so the platform need not ask for them.
  const auto& about = items[3].items.at(0).about;
  ASSERT_TRUE(about);
  EXPECT_EQ(about->name, "Tesvine");
  EXPECT_EQ(about->version, "0.2.0");
  nlohmann::json submenus = ok("items", target(menu, "Menu"));
  // These two submenus have fixed identifiers instead of counted ones, so they can be found by
  // identifier in a default menu.
  EXPECT_EQ(submenus[2][1], std::string(MenuGroup::kDefaultWindowSubmenuId));
  EXPECT_EQ(submenus[3][1], std::string(MenuGroup::kDefaultHelpSubmenuId));
}

TEST_F(MenuCalls, IconsFromImagesAndRemovalAnswersObjects) {
  ImageGroup images;
  // The image is made by another command group and then named by its number in the icon's options,
  // so both groups must use the same resources. The 16 values fill 2 by 2 pixels of four bytes.
  Answer image =
      call(images, "new", {{"rgba", std::vector<int>(16, 200)}, {"width", 2}, {"height", 2}});
  ASSERT_TRUE(image.ok);
  nlohmann::json icon = make("Icon", {{"text", "i"}, {"icon", image.value}});
  nlohmann::json menu = make("Menu", {{"items", {{icon[0], "Icon"}, {{"text", "plain"}}}}});
  ok("set_as_window_menu", {{"rid", menu[0]}});
  ok("append", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", {{{"item", "Separator"}}}}});
  ASSERT_EQ(bar()->items.size(), 3u);  // appending shows at once too
  // The icon is at 0, the plain item at 1 and the appended separator at 2, so this takes the
  // separator off again.
  ok("remove_at", {{"rid", menu[0]}, {"kind", "Menu"}, {"position", 2}});
  ASSERT_TRUE(bar()->items.at(0).icon && bar()->items.at(0).icon->image);
  EXPECT_EQ(bar()->items.at(0).icon->image->width, 2u);
  // One pixel needs four bytes and gets two. The error comes from the menu and not from argument
  // reading, as the bytes themselves are valid.
  EXPECT_EQ(call(group, "set_icon",
                 {{"rid", icon[0]},
                  {"kind", "Icon"},
                  {"icon", {{"rgba", {1, 2}}, {"width", 1}, {"height", 1}}}})
                .error(),
            "menu error: the icon's bytes do not fill its width and height");
  // A null icon takes the icon away, and the item keeps its kind and text.
  ok("set_icon", {{"rid", icon[0]}, {"kind", "Icon"}, {"icon", nullptr}});
  EXPECT_FALSE(bar()->items.at(0).icon);

  // Closing the page's number leaves the item in the menu; remove_at hands it back under a
  // number again.
  ResourcesGroup resources;
  ASSERT_TRUE(call(resources, "close", {{"rid", icon[0]}}).ok);
  nlohmann::json removed = ok("remove_at", {{"rid", menu[0]}, {"kind", "Menu"}, {"position", 0}});
  EXPECT_EQ(removed[2], "Icon");
  EXPECT_EQ(ok("text", target(removed, "Icon")), "i");
  // A position past the end answers null here, whereas `insert` gives an error for one.
  EXPECT_EQ(ok("remove_at", {{"rid", menu[0]}, {"kind", "Menu"}, {"position", 5}}), nullptr);
  // `remove` names the item by resource id and kind, not by position. It is the last one left, and
  // the bar stays in the window with no items.
  ok("remove", {{"rid", menu[0]},
                {"kind", "Menu"},
                {"item", {ok("items", target(menu, "Menu"))[0][0], "MenuItem"}}});
  EXPECT_TRUE(bar()->items.empty());
}

// A failure of the platform's menu service reaches the page as an ordinary error answer, with the
// service's own text after the prefix.
TEST_F(MenuCalls, AFailingMenuServiceIsAMenuError) {
  nlohmann::json menu = make("Menu");
  app.platform.menus()->fail("no bar today");
  EXPECT_EQ(call(group, "set_as_window_menu", {{"rid", menu[0]}}).error(),
            "menu error: no bar today");
}

}  // namespace
}  // namespace tesvine::commands
