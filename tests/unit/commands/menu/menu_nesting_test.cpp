/*
 * Checks the limit on menu depth for menus put together from separately made submenus. Helpers
 * build chains of known depth, join them by resource id and walk down to the innermost submenu.
 * The tests then go past the limit through the different commands that can join or show menus, and
 * also fill a shown bar exactly to the limit. The depth of a combined menu is that of the place
 * where a part is put plus that of the part, so the numbers in the tests have to be added up along
 * the chain.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "commands/menu/menu_description.h"
#include "commands/menu/menu_group.h"
#include "unit/commands/group_call.h"

namespace tesvine::commands {
namespace {

using testing::Answer;

const std::string kHandler = "__CHANNEL__:77";
const std::string kTooDeep = "menu error: menus may not nest deeper than 32 levels";

// Menus nested by composing objects, past what a single description may hold.
class MenuNesting : public testing::GroupCalls {
 protected:
  nlohmann::json ok(const std::string& command, nlohmann::json body) {
    Answer answer = call(group, command, body);
    EXPECT_TRUE(answer.ok) << command << " " << body.dump() << ": " << answer.value;
    return answer.value;
  }
  // A submenu holding `levels` levels of items: submenus down to one plain item.
  nlohmann::json chain(int levels) {
    nlohmann::json entry = {{"text", "leaf"}};
    // Wraps the entry from the inside out. For chain(3) the loop runs twice, giving level, level
    // and leaf below the top submenu, which is not counted itself.
    for (int i = 1; i < levels; ++i) entry = {{"text", "level"}, {"items", {entry}}};
    return ok("new", {{"kind", "Submenu"},
                      {"options", {{"text", "top"}, {"items", {entry}}}},
                      {"handler", kHandler}});
  }
  nlohmann::json menu() {
    return ok("new", {{"kind", "Menu"}, {"options", nullptr}, {"handler", kHandler}});
  }
  nlohmann::json items(const nlohmann::json& container, const std::string& kind) {
    return ok("items", {{"rid", container[0]}, {"kind", kind}});
  }
  // The submenu of chain(levels) that holds the leaf.
  nlohmann::json innermost(nlohmann::json submenu, int levels) {
    // One step fewer than there are levels, because the last level is the leaf: chain(1) is its
    // own innermost submenu, and chain(16) takes 15 steps.
    for (int i = 1; i < levels; ++i) submenu = items(submenu, "Submenu")[0];
    return submenu;
  }
  // The menu is one level deeper than the chain, as the submenu itself becomes its first level: a
  // chain(31) makes 32.
  nlohmann::json menuHolding(const nlohmann::json& submenu) {
    return ok("new", {{"kind", "Menu"},
                      {"options", {{"items", {{submenu[0], "Submenu"}}}}},
                      {"handler", kHandler}});
  }
  // A menu of 1 + 15 + 18 levels, made from parts that each pass: a menu of 17 levels, then
  // 17 more below its innermost submenu, which is not shown and so checked only itself.
  nlohmann::json tooDeepUnshownMenu() {
    nlohmann::json deep = chain(16);
    nlohmann::json bar = menuHolding(deep);
    ok("append", {{"rid", innermost(deep, 16)[0]},
                  {"kind", "Submenu"},
                  {"items", {{chain(17)[0], "Submenu"}}}});
    return bar;
  }
  // How many levels the window's bar shows, following the first item that has items.
  int shownLevels() {
    const auto* bar = app.platform.menus()->menuBar("main");
    if (!bar) return 0;
    int levels = 0;
    const std::vector<platform::MenuNode>* nodes = &bar->items;
    // A level counts when its list has items, so an empty submenu adds none, and a bar without
    // items gives 0.
    while (!nodes->empty()) {
      ++levels;
      const std::vector<platform::MenuNode>* next = nullptr;
      for (const auto& node : *nodes) {
        if (!node.items.empty()) next = &node.items;
      }
      if (!next) break;
      nodes = next;
    }
    return levels;
  }

  MenuGroup group;
};

TEST_F(MenuNesting, EveryWayPastTheLimitIsTheMenuErrorNeverACut) {
  // The chain lengths below and the text of kTooDeep are written for a limit of 32. If the limit
  // changes, compilation stops here until they are worked out again.
  static_assert(menu::kDeepestMenu == 32);
  struct Case {
    std::string name;
    // Builds the menus; answers the call that goes one level too far.
    std::function<Answer()> tooDeep;
  };
  const Case cases[] = {
      {"new with an existing submenu as its item",
       [this] {
         // 32 levels pass as a submenu of their own. Inside a menu they come below one more level,
         // which makes 33.
         nlohmann::json deep = chain(32);
         return call(group, "new",
                     {{"kind", "Menu"},
                      {"options", {{"items", {{deep[0], "Submenu"}}}}},
                      {"handler", kHandler}});
       }},
      {"append to a menu",
       [this] {
         nlohmann::json deep = chain(32);
         nlohmann::json bar = menu();
         return call(group, "append",
                     {{"rid", bar[0]}, {"kind", "Menu"}, {"items", {{deep[0], "Submenu"}}}});
       }},
      {"prepend to a submenu",
       [this] {
         nlohmann::json deep = chain(32);
         // The outer submenu can be as small as it gets: the chain's top becomes one of its items,
         // and the 32 levels below that make 33.
         nlohmann::json outer = chain(1);
         return call(group, "prepend",
                     {{"rid", outer[0]}, {"kind", "Submenu"}, {"items", {{deep[0], "Submenu"}}}});
       }},
      {"insert deep inside the shown menu bar",
       [this] {
         // The chain ends at level 17 of the shown bar. Its innermost submenu is at level 16, so a
         // new submenu there with 17 levels below it would reach 34, though each part passes
         // alone.
         nlohmann::json deep = chain(16);
         ok("set_as_window_menu", {{"rid", menuHolding(deep)[0]}});
         return call(group, "insert",
                     {{"rid", innermost(deep, 16)[0]},
                      {"kind", "Submenu"},
                      {"items", {{chain(17)[0], "Submenu"}}},
                      {"position", 0}});
       }},
      {"set as the window's menu",
       [this] {
         return call(group, "set_as_window_menu", {{"rid", tooDeepUnshownMenu()[0]}});
       }},
      {"set as the application's menu",
       [this] {
         return call(group, "set_as_app_menu", {{"rid", tooDeepUnshownMenu()[0]}});
       }},
      {"popup",
       [this] {
         return call(group, "popup", {{"rid", tooDeepUnshownMenu()[0]}, {"kind", "Menu"}});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so the popups are compared with the number before the call. A
    // refused menu must not have opened one.
    const auto popupsBefore = app.platform.menus()->popups().size();
    Answer answer = c.tooDeep();
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, kTooDeep);
    EXPECT_EQ(app.platform.menus()->popups().size(), popupsBefore);
  }
}

TEST_F(MenuNesting, AtTheLimitEveryLevelIsShownAndNoItemGoesFurther) {
  // With the menu around it this chain fills the 32 levels exactly. Its innermost submenu is at
  // level 31 and its items are at level 32.
  nlohmann::json deep = chain(31);
  ok("set_as_window_menu", {{"rid", menuHolding(deep)[0]}});
  EXPECT_EQ(shownLevels(), 32);
  const nlohmann::json inner = innermost(deep, 31);
  // An empty submenu at the last level has nothing to cut; one with an item has.
  ok("append", {{"rid", inner[0]},
                {"kind", "Submenu"},
                {"items", {{{"text", "empty"}, {"items", nlohmann::json::array()}}}}});
  // The new submenu would be at level 32 and its item x at 33.
  Answer deeper = call(group, "append",
                       {{"rid", inner[0]},
                        {"kind", "Submenu"},
                        {"items", {{{"text", "deeper"}, {"items", {{{"text", "x"}}}}}}}});
  EXPECT_FALSE(deeper.ok);
  EXPECT_EQ(deeper.value, kTooDeep);
  // The leaf and the empty submenu: the refused append has left nothing behind, in the submenu or
  // in the bar.
  EXPECT_EQ(items(inner, "Submenu").size(), 2u);
  EXPECT_EQ(shownLevels(), 32);
}

}  // namespace
}  // namespace tesvine::commands
