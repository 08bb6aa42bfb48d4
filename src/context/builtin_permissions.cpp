/*
 * Expands compact, space-separated command lists into the permission catalogue that access
 * decisions draw on. Each table row becomes a group whose commands get a permitting and a refusing
 * entry, plus a default bundle that refers to the permitting ones by identifier. One further group
 * holds no entries and only bundles the defaults of the core groups. The host's single grant names
 * that bundle, so editing a row's default list changes what the main window is granted.
 */
#include "context/builtin_permissions.h"

#include <algorithm>
#include <iterator>

#include "context/page_contract.h"

namespace tesvine {
namespace {

// Taken from the page contract so that the catalogue and the pages use one spelling of this
// command.
constexpr std::string_view kVersionCommand = contract::kRuntimeVersionCommand;

// One command group's catalogue, command names separated by spaces. Each command gets an
// "allow-" and a "deny-" entry; the default bundle holds the "allow-" entries of the commands
// listed in `defaultSet`, in that order.
struct GroupTable {
  // A view, so it has to refer to text that outlives the table, such as a literal. The two lists
  // are owned strings because some rows are joined together at run time.
  std::string_view key;
  std::string commands;
  std::string defaultSet;
};

// A command added only to a row's first list gets its two entries but stays out of the default
// bundle. It has to be added to the second list as well to be part of the default.
std::vector<GroupTable> groupTables() {
  // Joined into both core:app lists below. The literals on either side of it need a space at the
  // join, or two command names would run together into one.
  const std::string version(kVersionCommand);
  // Used for both lists of core:menu, so each menu command added here also enters that group's
  // default bundle.
  const std::string menu =
      "new append prepend insert remove remove_at items get popup create_default "
      "set_as_app_menu set_as_window_menu text set_text is_enabled set_enabled set_accelerator "
      "set_as_windows_menu_for_nsapp set_as_help_menu_for_nsapp is_checked set_checked set_icon";
  return {
      {"core:app",
       "app_hide app_show bundle_type default_window_icon fetch_data_store_identifiers "
       "identifier name register_listener remove_data_store remove_listener set_app_theme "
       "set_dock_visibility " +
           version + " version",
       "version name " + version + " identifier bundle_type register_listener remove_listener"},
      {"core:event", "emit emit_to listen unlisten", "listen unlisten emit emit_to"},
      {"core:image", "from_bytes from_path new rgba size", "new from_bytes from_path rgba size"},
      {"core:menu", menu, menu},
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
       "get_all_windows hide inner_position inner_size internal_toggle_maximize "
       "is_always_on_top is_closable is_decorated is_enabled is_focused is_fullscreen "
       "is_maximizable is_maximized is_minimizable is_minimized is_resizable is_visible "
       "maximize minimize monitor_from_point outer_position outer_size primary_monitor "
       "request_user_attention scale_factor set_always_on_bottom set_always_on_top "
       "set_background_color set_badge_count set_badge_label set_closable "
       "set_content_protected set_cursor_grab set_cursor_icon set_cursor_position "
       "set_cursor_visible set_decorations set_effects set_enabled set_focus set_focusable "
       "set_fullscreen set_icon set_ignore_cursor_events set_max_size set_maximizable "
       "set_min_size set_minimizable set_overlay_icon set_position set_progress_bar "
       "set_resizable set_shadow set_simple_fullscreen set_size set_size_constraints "
       "set_skip_taskbar set_theme set_title set_title_bar_style "
       "set_visible_on_all_workspaces show start_dragging start_resize_dragging theme title "
       "toggle_maximize unmaximize unminimize",
       "get_all_windows scale_factor inner_position outer_position inner_size outer_size "
       "is_fullscreen is_minimized is_maximized is_focused is_decorated is_resizable "
       "is_maximizable is_minimizable is_closable is_visible is_enabled title current_monitor "
       "primary_monitor monitor_from_point available_monitors cursor_position theme "
       "is_always_on_top internal_toggle_maximize"},
      {"log", "log", "log"},
  };
}

// Splits at spaces and skips empty pieces, so doubled, leading or trailing spaces do no harm: "new
// rgba " gives "new" and "rgba". Only the space character separates; a tab or line break would
// become part of a name.
std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    if (end > pos) out.emplace_back(text.substr(pos, end - pos));
    // After the last word this is one past the size, which ends the loop.
    pos = end + 1;
  }
  return out;
}

// The umbrella group holds no permissions of its own, only a bundle of the others' defaults.
constexpr std::string_view kUmbrellaKey = "core";
// Each member is a group key, a colon and the bundle name. A new core group has to be added here
// to be part of "core:default". The log group is not listed, so its default is not included.
constexpr std::string_view kUmbrellaMembers[] = {
    "core:path:default",      "core:event:default", "core:window:default",
    "core:webview:default",   "core:app:default",   "core:image:default",
    "core:resources:default", "core:menu:default",  "core:tray:default"};

constexpr std::string_view kDefaultBundle = "default";

// Identifiers use hyphens where commands use underscores. Two commands that differ only in that
// character would therefore share one identifier.
std::string hyphenated(std::string_view command) {
  std::string out(command);
  std::replace(out.begin(), out.end(), '_', '-');
  return out;
}

}  // namespace

std::string allowIdentifier(std::string_view command) {
  return "allow-" + hyphenated(command);
}
std::string denyIdentifier(std::string_view command) {
  return "deny-" + hyphenated(command);
}

// For core:resources, the command "close" yields the entries "allow-close" and "deny-close", and
// the default bundle holds "allow-close".
std::map<std::string, GroupPermissions, std::less<>> builtInPermissionGroups() {
  std::map<std::string, GroupPermissions, std::less<>> groups;
  for (const auto& table : groupTables()) {
    GroupPermissions group;
    // The entries keep the command's original spelling with underscores; only the identifiers are
    // hyphenated. A command repeated in the list changes nothing, because emplace keeps the first
    // entry under a key.
    for (const auto& command : words(table.commands)) {
      auto allow = allowIdentifier(command);
      auto deny = denyIdentifier(command);
      group.permissions.emplace(allow, PermissionEntry{allow, {command}, {}});
      group.permissions.emplace(deny, PermissionEntry{deny, {}, {command}});
    }
    group.defaultBundle.identifier = kDefaultBundle;
    // Names here are not checked against the command list. A misspelled one would put an
    // identifier into the bundle that has no entry in this group.
    for (const auto& command : words(table.defaultSet)) {
      group.defaultBundle.members.push_back(allowIdentifier(command));
    }
    groups.emplace(table.key, std::move(group));
  }
  // Its permission map stays empty, so the references in the bundle are all it contributes.
  GroupPermissions umbrella;
  umbrella.defaultBundle.identifier = kDefaultBundle;
  umbrella.defaultBundle.members.assign(std::begin(kUmbrellaMembers), std::end(kUmbrellaMembers));
  groups.emplace(kUmbrellaKey, std::move(umbrella));
  return groups;
}

// The reference joins the umbrella group's key and its bundle name, so renaming either means
// changing it here too. The web view list is empty, which leaves the window label "main" as the
// only pattern. The result holds views, so its texts have to be literals or otherwise outlive it.
BuiltInGrant builtInGrant() {
  return {"core:default", {"main"}, {}};
}

}  // namespace tesvine
