/*
 * Checks the built-in access policy against a hand-written catalogue, then checks the decisions
 * drawn from it. The expected tables are plain word lists, which small helpers turn into
 * permission names such as `allow-scale-factor` and command keys such as
 * `plugin:window|scale_factor`. The catalogue tests compare groups and bundles, the granted-table
 * test compares the flattened result, and the decision tests pass callers and keys through
 * `resolveAccess`. These share one policy built on first use and read as constant. The fixture at
 * the end builds its own small table for each test, covering patterns, remote origins and refusals
 * that the built-in data lacks.
 */
#include "context/access_policy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tesvine {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Splits on any run of whitespace, so the long literals in the catalogue can be broken freely as
// long as each piece ends with a space. Without that space two command names would fuse into one.
// Empty text gives an empty list.
std::vector<std::string> split(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// Permission names use hyphens where commands use underscores: `set_icon_as_template` becomes
// `set-icon-as-template`. The argument is a copy, so the caller keeps the command spelling for its
// other checks.
std::string hyphens(std::string name) {
  std::replace(name.begin(), name.end(), '_', '-');
  return name;
}

// The two lists are compared differently. `commands` is looked up name by name, so its order is
// free, while `defaultSet` must match the stored bundle element by element.
struct GroupExpectation {
  std::string key;
  std::string commands;    // every catalogued command
  std::string defaultSet;  // the default bundle, in stored order
};

// The catalogue as the product defines it, written out independently of the code.
const std::vector<GroupExpectation>& expectedGroups() {
  // Built once and handed out by reference, so loops over it may keep references to its entries. A
  // new command has to be added to `commands`, and also to `defaultSet` if pages get it by
  // default, which changes the total of 88 checked below.
  static const std::vector<GroupExpectation> groups = {
      {"core:app",
       "app_hide app_show bundle_type default_window_icon fetch_data_store_identifiers identifier "
       "name register_listener remove_data_store remove_listener set_app_theme "
       "set_dock_visibility tesvine_version version",
       "version name tesvine_version identifier bundle_type register_listener remove_listener"},
      {"core:event", "emit emit_to listen unlisten", "listen unlisten emit emit_to"},
      {"core:image", "from_bytes from_path new rgba size", "new from_bytes from_path rgba size"},
      {"core:menu",
       "new append prepend insert remove remove_at items get popup create_default "
       "set_as_app_menu set_as_window_menu text set_text is_enabled set_enabled set_accelerator "
       "set_as_windows_menu_for_nsapp set_as_help_menu_for_nsapp is_checked set_checked set_icon",
       "new append prepend insert remove remove_at items get popup create_default "
       "set_as_app_menu set_as_window_menu text set_text is_enabled set_enabled set_accelerator "
       "set_as_windows_menu_for_nsapp set_as_help_menu_for_nsapp is_checked set_checked set_icon"},
      {"core:path", "basename dirname extname is_absolute join normalize resolve resolve_directory",
       "resolve_directory resolve normalize join dirname extname basename is_absolute"},
      {"core:resources", "close", "close"},
      {"core:tray",
       "get_by_id new remove_by_id set_icon set_icon_as_template set_menu "
       "set_show_menu_on_left_click set_temp_dir_path set_title set_tooltip set_visible",
       "new get_by_id remove_by_id set_icon set_menu set_tooltip set_title set_visible "
       "set_temp_dir_path set_icon_as_template set_show_menu_on_left_click"},
      {"core:webview",
       "clear_all_browsing_data create_webview create_webview_window get_all_webviews "
       "internal_toggle_devtools print reparent set_webview_auto_resize "
       "set_webview_background_color set_webview_focus set_webview_position set_webview_size "
       "set_webview_zoom webview_close webview_hide webview_position webview_show webview_size",
       "get_all_webviews webview_position webview_size internal_toggle_devtools"},
      {"core:window",
       "available_monitors center close create current_monitor cursor_position destroy "
       "get_all_windows hide inner_position inner_size internal_toggle_maximize is_always_on_top "
       "is_closable is_decorated is_enabled is_focused is_fullscreen is_maximizable is_maximized "
       "is_minimizable is_minimized is_resizable is_visible maximize minimize monitor_from_point "
       "outer_position outer_size primary_monitor request_user_attention scale_factor "
       "set_always_on_bottom set_always_on_top set_background_color set_badge_count "
       "set_badge_label set_closable set_content_protected set_cursor_grab set_cursor_icon "
       "set_cursor_position set_cursor_visible set_decorations set_effects set_enabled "
       "set_focus set_focusable set_fullscreen set_icon set_ignore_cursor_events set_max_size "
       "set_maximizable set_min_size set_minimizable set_overlay_icon set_position "
       "set_progress_bar set_resizable set_shadow set_simple_fullscreen set_size "
       "set_size_constraints set_skip_taskbar set_theme set_title set_title_bar_style "
       "set_visible_on_all_workspaces show start_dragging start_resize_dragging theme title "
       "toggle_maximize unmaximize unminimize",
       "get_all_windows scale_factor inner_position outer_position inner_size outer_size "
       "is_fullscreen is_minimized is_maximized is_focused is_decorated is_resizable "
       "is_maximizable is_minimizable is_closable is_visible is_enabled title current_monitor "
       "primary_monitor monitor_from_point available_monitors cursor_position theme "
       "is_always_on_top internal_toggle_maximize"},
      {"log", "log", "log"},
  };
  return groups;
}

// Every group of the umbrella bundle contributes its default set; "log" is not a member.
std::set<std::string> expectedGrantedKeys() {
  // Flattens the default sets into the keys the dispatcher uses.
  std::set<std::string> keys;
  for (const auto& group : expectedGroups()) {
    // Besides not belonging to the umbrella, `log` has no `core:` prefix, and taking a substring
    // from position 5 of a three-letter string would throw.
    if (group.key == "log") continue;
    // Removes the five characters of `core:`, so `core:window` with `scale_factor` gives
    // `plugin:window|scale_factor`.
    const std::string plugin = group.key.substr(std::string("core:").size());
    for (const auto& command : split(group.defaultSet))
      keys.insert("plugin:" + plugin + "|" + command);
  }
  return keys;
}

// One instance serves all the tests of the built-in data. It is constant, so no test can influence
// another through it.
const AccessPolicy& policy() {
  static const AccessPolicy built = createAccessPolicy();
  return built;
}

// The most favourable caller: a local page in window `main` and web view `main`. If a key is
// refused here, the caller's identity is not the reason.
std::optional<Allowance> fromMain(std::string_view key) {
  return resolveAccess(policy(), key, "main", "main", OriginClass::local());
}

// Compares in both directions, so a missing entry fails and so does an extra one.
TEST(PermissionCatalogue, HoldsBothEntriesOfEveryCommandAndEachDefaultBundle) {
  std::vector<std::string> keys;
  for (const auto& [key, group] : policy().groups) keys.push_back(key);
  // ElementsAre checks order and count as well as content, so an additional group fails here even
  // though the loop below would not visit it.
  EXPECT_THAT(keys,
              ElementsAre("core", "core:app", "core:event", "core:image", "core:menu", "core:path",
                          "core:resources", "core:tray", "core:webview", "core:window", "log"));

  for (const auto& expected : expectedGroups()) {
    SCOPED_TRACE(expected.key);
    auto found = policy().groups.find(expected.key);
    // The iterator is dereferenced next, so a missing group must end the test.
    ASSERT_NE(found, policy().groups.end());
    const auto& group = found->second;
    const auto commands = split(expected.commands);
    // Two entries per command, one allowing and one denying: the four commands of `core:event`
    // need eight. Together with the lookups below, the exact count rules out entries the catalogue
    // doesn't list.
    ASSERT_EQ(group.permissions.size(), 2 * commands.size());
    for (const auto& command : commands) {
      auto allow = group.permissions.find("allow-" + hyphens(command));
      auto deny = group.permissions.find("deny-" + hyphens(command));
      ASSERT_NE(allow, group.permissions.end()) << command;
      ASSERT_NE(deny, group.permissions.end()) << command;
      EXPECT_EQ(allow->second.identifier, "allow-" + hyphens(command));
      EXPECT_THAT(allow->second.allowedCommands, ElementsAre(command));
      // Each entry works in one direction only: an allowing entry refuses nothing and a denying
      // entry allows nothing.
      EXPECT_TRUE(allow->second.refusedCommands.empty());
      EXPECT_EQ(deny->second.identifier, "deny-" + hyphens(command));
      EXPECT_TRUE(deny->second.allowedCommands.empty());
      EXPECT_THAT(deny->second.refusedCommands, ElementsAre(command));
    }
    // The bundle stores permission names, not commands, and has only `allow-` members. For
    // `core:event` it reads allow-listen, allow-unlisten, allow-emit, allow-emit-to.
    std::vector<std::string> members;
    for (const auto& command : split(expected.defaultSet))
      members.push_back("allow-" + hyphens(command));
    EXPECT_EQ(group.defaultBundle.identifier, "default");
    EXPECT_EQ(group.defaultBundle.description, "");
    // Order counts here, which is why `defaultSet` is written in stored order and not
    // alphabetically.
    EXPECT_THAT(group.defaultBundle.members, ElementsAreArray(members));
  }
}

// The entry is named with hyphens while the command inside keeps its underscore. Mixing up the two
// spellings would leave a grant that matches no call.
TEST(PermissionCatalogue, RuntimeVersionCommandHasItsOwnEntries) {
  const auto& app = policy().groups.at("core:app").permissions;
  ASSERT_TRUE(app.contains("allow-tesvine-version"));
  EXPECT_THAT(app.at("allow-tesvine-version").allowedCommands, ElementsAre("tesvine_version"));
  EXPECT_THAT(app.at("deny-tesvine-version").refusedCommands, ElementsAre("tesvine_version"));
}

// The umbrella owns no permissions and works by reference: each member is a group key followed by
// `:default`. `log:default` is not among them, which is why `plugin:log|log` stays refused.
TEST(PermissionCatalogue, UmbrellaBundleNamesTheNineGroupDefaultsInOrder) {
  const auto& umbrella = policy().groups.at("core");
  EXPECT_TRUE(umbrella.permissions.empty());
  EXPECT_EQ(umbrella.defaultBundle.identifier, "default");
  EXPECT_THAT(umbrella.defaultBundle.members,
              ElementsAre("core:path:default", "core:event:default", "core:window:default",
                          "core:webview:default", "core:app:default", "core:image:default",
                          "core:resources:default", "core:menu:default", "core:tray:default"));
}

TEST(GrantedTable, IsExactlyTheUmbrellaBundleForLocalPagesInMain) {
  const auto expected = expectedGrantedKeys();
  // Guards the expectation itself, for instance against a lost space in a literal. By group: app
  // 7, event 4, image 5, menu 22, path 8, resources 1, tray 11, webview 4 and window 26, together
  // 88.
  ASSERT_EQ(expected.size(), 88u);
  std::set<std::string> actual;
  for (const auto& [key, grants] : policy().granted) {
    actual.insert(key);
    SCOPED_TRACE(key);
    // One grant per key, asserted because `front()` on an empty list is undefined. A duplicate
    // from merging bundles would fail here too.
    ASSERT_EQ(grants.size(), 1u);
    const auto& grant = grants.front();
    EXPECT_EQ(grant.requiredOrigin, OriginClass::local());
    ASSERT_EQ(grant.windowPatterns.size(), 1u);
    EXPECT_EQ(grant.windowPatterns.front().text(), "main");
    // With no web-view pattern the window label alone decides, which the decision test below
    // relies on.
    EXPECT_TRUE(grant.webviewPatterns.empty());
    EXPECT_FALSE(grant.scopeRef.has_value());
  }
  // Set equality finds both a key that should not be granted and one that is missing.
  EXPECT_EQ(actual, expected);
  // Nothing is refused explicitly: commands outside the default sets are turned down because they
  // have no grant.
  EXPECT_TRUE(policy().refused.empty());
  EXPECT_FALSE(policy().appCommandsChecked);
}

// Takes each of the 88 keys and varies one property of the caller at a time, so a failure points
// to the window label or the origin.
TEST(AccessDecision, GrantsEveryGrantedKeyOnlyToLocalCallersInMain) {
  for (const auto& key : expectedGrantedKeys()) {
    SCOPED_TRACE(key);
    auto allowance = fromMain(key);
    // Asserted, because the lines below look inside the allowance.
    ASSERT_TRUE(allowance.has_value());
    ASSERT_EQ(allowance->size(), 1u);
    EXPECT_EQ(allowance->front().windowPatterns.front().text(), "main");

    // The window label decides; the web view's own label does not stand in for it.
    EXPECT_TRUE(resolveAccess(policy(), key, "main", "side", OriginClass::local()));
    // Near misses of `main`: other case, longer, unrelated, empty, padded and cut short. The web
    // view is still called `main`, so a check that fell back to its label would wrongly pass.
    for (const char* window : {"Main", "main2", "other", "", " main", "mai"}) {
      EXPECT_FALSE(resolveAccess(policy(), key, window, "main", OriginClass::local())) << window;
    }
    // Both labels match here, which leaves the remote origin as the sole reason for refusal.
    EXPECT_FALSE(resolveAccess(policy(), key, "main", "main",
                               OriginClass::remote("https://accounts.example.com")));
  }
}

TEST(AccessDecision, RefusesEverythingOutsideTheGrantedTable) {
  // The entry with an embedded zero byte passes its length, 28, explicitly: 27 characters plus the
  // zero. Without the length the string would stop at the zero and equal the granted
  // `plugin:window|is_fullscreen`.
  const std::vector<std::string> refused = {
      // Catalogued but not in any default bundle, a sample from every group that has them.
      "plugin:app|app_hide", "plugin:app|app_show", "plugin:app|default_window_icon",
      "plugin:app|fetch_data_store_identifiers", "plugin:app|remove_data_store",
      "plugin:app|set_app_theme", "plugin:app|set_dock_visibility", "plugin:webview|create_webview",
      "plugin:webview|create_webview_window", "plugin:webview|print",
      "plugin:webview|set_webview_zoom", "plugin:webview|webview_close", "plugin:window|set_title",
      "plugin:window|close", "plugin:window|create", "plugin:window|destroy",
      "plugin:window|maximize", "plugin:window|toggle_maximize", "plugin:window|start_dragging",
      "plugin:window|set_icon",
      // Catalogued, but its group is not part of the umbrella bundle.
      "plugin:log|log", "log|log", "plugin:core:log|log",
      // Groups the host does not have, and the permission names themselves.
      "plugin:fs|read_file", "plugin:shell|open", "plugin:app|allow-version",
      "plugin:core:window|is_fullscreen", "core:window:default",
      // Exact keys only: case, extra parts, padding and missing parts all count.
      "plugin:Window|is_fullscreen", "plugin:window|Is_Fullscreen", "Plugin:window|is_fullscreen",
      "plugin:window|is_fullscreen|extra", "plugin:window|is_fullscreen ",
      " plugin:window|is_fullscreen", "plugin:window|is-fullscreen", "plugin:window|",
      "plugin:window", "plugin:|is_fullscreen", "window|is_fullscreen", "is_fullscreen",
      std::string("plugin:window|is_fullscreen\0", 28),
      // Not prefixed: the dispatcher never asks, and the table has no such key either.
      "version", "", "plugin:__TESVINE_CHANNEL__|fetch"};
  // Asked through `fromMain`, so window, web view and origin all fit and the key alone is
  // responsible.
  for (const auto& key : refused) {
    EXPECT_FALSE(fromMain(key)) << key;
  }
}

// `internal_toggle_devtools` shows the split: the decision here is yes, and the window group tests
// see the call fail later with "not found" and not with the ACL message.
TEST(AccessDecision, KeysTheHostCannotServeAreStillGranted) {
  // The decision grants by table; whether a group answers them is the dispatcher's business.
  for (const char* key : {"plugin:tray|new", "plugin:tray|set_show_menu_on_left_click",
                          "plugin:app|register_listener", "plugin:app|remove_listener",
                          "plugin:webview|internal_toggle_devtools", "plugin:app|tesvine_version",
                          "plugin:resources|close", "plugin:path|resolve_directory"}) {
    EXPECT_TRUE(fromMain(key)) << key;
  }
}

// A hand-made table exercising what the built-in data does not: web-view patterns, remote
// grants, several grants per key and refusals.
class CustomPolicy : public ::testing::Test {
 protected:
  // The parse result is dereferenced without a check, so only well-formed patterns may be passed
  // in.
  static GlobPattern glob(std::string_view text) { return *GlobPattern::parse(text); }

  // Builds one table row. An empty window or web-view list means that side matches nothing, not
  // everything; the other list can still admit the caller.
  static CommandGrant grant(OriginClass origin, std::vector<std::string_view> windows,
                            std::vector<std::string_view> webviews, std::string scope = {}) {
    CommandGrant g;
    g.requiredOrigin = std::move(origin);
    for (auto w : windows) g.windowPatterns.push_back(glob(w));
    for (auto v : webviews) g.webviewPatterns.push_back(glob(v));
    // An empty scope leaves `scopeRef` unset, which `scopes` shows as "-".
    if (!scope.empty()) g.scopeRef = scope;
    return g;
  }

  // Reduces a decision to the scope names of the grants that matched, which serve as labels for
  // the table rows. `nullopt` means refused.
  std::optional<std::vector<std::string>> scopes(std::string_view key, std::string_view window,
                                                 std::string_view webview,
                                                 const OriginClass& origin) const {
    // The result is also compared with `isAccessAllowed`, so each table case below tests both
    // functions and they can't drift apart.
    auto allowance = resolveAccess(policy_, key, window, webview, origin);
    // The yes-or-no form must decide alike in every case the tables try.
    EXPECT_EQ(isAccessAllowed(policy_, key, window, webview, origin), allowance.has_value())
        << key << " " << window << " " << webview;
    if (!allowance) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& g : *allowance) out.push_back(g.scopeRef.value_or("-"));
    return out;
  }

  // Runs before each test on a new fixture object, so a test may alter `policy_` without affecting
  // the next.
  void SetUp() override {
    // The rows overlap on purpose. Window `tool-1` fits the first and the fourth, the second goes
    // by web view alone, and the third differs in origin. Their order here is the order expected
    // in the results.
    policy_.granted["plugin:demo|run"] = {
        grant(OriginClass::local(), {"tool-*"}, {}, "tools"),
        grant(OriginClass::local(), {}, {"panel-[0-9]"}, "panels"),
        grant(OriginClass::remote("https://partner.example"), {"main"}, {}, "partner"),
        grant(OriginClass::local(), {"main", "tool-1"}, {}, "main-or-tool-1"),
    };
    // Granted and refused with identical patterns, so neither side is more specific and only
    // precedence can decide.
    policy_.granted["plugin:demo|blocked"] = {grant(OriginClass::local(), {"*"}, {"*"})};
    policy_.refused["plugin:demo|blocked"] = {grant(OriginClass::local(), {"*"}, {"*"})};
  }

  AccessPolicy policy_;
};

TEST_F(CustomPolicy, KeepsMatchingGrantsInTableOrder) {
  using Scopes = std::vector<std::string>;
  const auto local = OriginClass::local();
  // `tool-1` matches `tool-*` and is also named in the last row. The rows between drop out: web
  // view `x` is not a panel, and the partner row wants a remote origin.
  EXPECT_EQ(scopes("plugin:demo|run", "tool-1", "x", local), (Scopes{"tools", "main-or-tool-1"}));
  EXPECT_EQ(scopes("plugin:demo|run", "tool-2", "x", local), (Scopes{"tools"}));
  // A web-view pattern admits the web view whatever window holds it.
  EXPECT_EQ(scopes("plugin:demo|run", "elsewhere", "panel-3", local), (Scopes{"panels"}));
  // Window and web view each satisfy a different row, and both are kept; matching one does not end
  // the search.
  EXPECT_EQ(scopes("plugin:demo|run", "tool-9", "panel-3", local), (Scopes{"tools", "panels"}));
  // `[0-9]` stands for exactly one character, so `panel-3` fits and `panel-10` does not. The
  // window fits no row either, hence the refusal.
  EXPECT_EQ(scopes("plugin:demo|run", "elsewhere", "panel-10", local), std::nullopt);
  EXPECT_EQ(scopes("plugin:demo|run", "main", "x", local), (Scopes{"main-or-tool-1"}));
}

// Window `main` appears in a remote row and a local row, so the same label gives different scopes
// depending on the origin.
TEST_F(CustomPolicy, MatchesOriginKindAndRemoteOrigin) {
  using Scopes = std::vector<std::string>;
  // The local row `main-or-tool-1` also names `main` but is left out for a remote caller.
  EXPECT_EQ(scopes("plugin:demo|run", "main", "x", OriginClass::remote("https://partner.example")),
            (Scopes{"partner"}));
  // Being remote is not enough; the origin itself has to match the one in the grant.
  EXPECT_EQ(scopes("plugin:demo|run", "main", "x", OriginClass::remote("https://other.example")),
            std::nullopt);
  // The origin fits but the partner row admits only `main`, and the local rows that name `tool-1`
  // do not apply to a remote page.
  EXPECT_EQ(
      scopes("plugin:demo|run", "tool-1", "x", OriginClass::remote("https://partner.example")),
      std::nullopt);
}

// Asks the same question twice, with and without the refusal, to show that the refusal caused the
// first answer.
TEST_F(CustomPolicy, RefusalOverridesAGrant) {
  EXPECT_EQ(scopes("plugin:demo|blocked", "main", "main", OriginClass::local()), std::nullopt);
  // The grant stays in place, so the yes that follows shows it was valid all along.
  policy_.refused.clear();
  EXPECT_TRUE(scopes("plugin:demo|blocked", "main", "main", OriginClass::local()));
}

}  // namespace
}  // namespace tesvine
