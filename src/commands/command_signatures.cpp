/*
 * Describes commands, the types they use and the payloads of the built-in events as tables of
 * text. Types are written as TypeScript expressions, so the C++ compiler checks neither their
 * spelling nor whether they agree with the command handlers: a changed argument or answer has to
 * be changed here by hand too. The tables refer to each other by type name only. Each accessor at
 * the end builds its table on first use and returns that same table afterwards.
 */
#include "commands/command_signatures.h"

#include "commands/event/builtin_events.h"
#include "context/page_contract.h"

namespace tesvine::commands {
namespace {

using A = ArgumentSignature;
using F = FieldSignature;

// Stands as the third value of an argument or field, where a bare `false` would tell the reader
// nothing. Entries that leave it out take the default of their type.
constexpr bool kOptional = false;

// The window and web-view queries act on the caller's own window unless `label` names one.
std::vector<CommandSignature> windowQueries() {
  // These commands differ only in name and result type, so a pair is enough for each.
  // internal_toggle_maximize is no query, but it takes the same optional `label` and therefore
  // fits here. A command with other arguments, such as monitor_from_point, belongs in
  // buildCommands.
  const std::pair<std::string_view, std::string_view> queries[] = {
      {"scale_factor", "number"},
      {"inner_position", "PhysicalPosition"},
      {"outer_position", "PhysicalPosition"},
      {"inner_size", "PhysicalSize"},
      {"outer_size", "PhysicalSize"},
      {"is_fullscreen", "boolean"},
      {"is_minimized", "boolean"},
      {"is_maximized", "boolean"},
      {"is_focused", "boolean"},
      {"is_decorated", "boolean"},
      {"is_resizable", "boolean"},
      {"is_maximizable", "boolean"},
      {"is_minimizable", "boolean"},
      {"is_closable", "boolean"},
      {"is_visible", "boolean"},
      {"is_enabled", "boolean"},
      {"is_always_on_top", "boolean"},
      {"title", "string"},
      {"theme", "Theme"},
      {"current_monitor", "Monitor | null"},
      {"primary_monitor", "Monitor | null"},
      {"available_monitors", "Monitor[]"},
      {"cursor_position", "PhysicalPosition"},
      {"internal_toggle_maximize", "null"},
  };
  std::vector<CommandSignature> out;
  for (const auto& [command, result] : queries) {
    // The pair for title becomes group "window", command "title", one optional string `label` and
    // the result "string". The texts are string literals, so they stay valid after the local array
    // is gone.
    out.push_back({"window", command, {{"label", "string", kOptional}}, result});
  }
  return out;
}

// Joins the rows written out here with those of windowQueries. The commands that AppGroup answers
// through refusedCommand, such as set_app_theme, have no row.
std::vector<CommandSignature> buildCommands() {
  // Arguments that several rows share. A change to one of them changes each row that names it:
  // `path`, for example, serves both the path group and the image command from_path.
  const A path{"path", "string"};
  const A paths{"paths", "string[]"};
  const A rid{"rid", "number"};
  const A kind{"kind", "MenuKind"};
  const A label{"label", "string", kOptional};
  // A row holds the group, the command, its arguments and the type of a successful answer; errors
  // are not described. So basename in group "path" takes a required `path` and an optional `ext`
  // and answers a string. A result of "null" means that success carries no value, while "string |
  // null" marks a value that may be absent, as with the app's name, which AppGroup sends through
  // optionalText. The runtime version command takes its name from the same constant that AppGroup
  // compares with, so the two cannot drift apart.
  std::vector<CommandSignature> out = {
      {"path",
       "resolve_directory",
       {{"directory", "number"}, {"path", "string", kOptional}},
       "string"},
      {"path", "resolve", {paths}, "string"},
      {"path", "normalize", {path}, "string"},
      {"path", "join", {paths}, "string"},
      {"path", "dirname", {path}, "string"},
      {"path", "extname", {path}, "string"},
      {"path", "basename", {path, {"ext", "string", kOptional}}, "string"},
      {"path", "is_absolute", {path}, "boolean"},

      {"event",
       "listen",
       {{"event", "string"}, {"target", "EventTarget"}, {"handler", "number"}},
       "number"},
      {"event", "unlisten", {{"event", "string"}, {"eventId", "number"}}, "null"},
      {"event", "emit", {{"event", "string"}, {"payload", "unknown", kOptional}}, "null"},
      {"event",
       "emit_to",
       {{"target", "EventTarget"}, {"event", "string"}, {"payload", "unknown", kOptional}},
       "null"},

      {"window", "get_all_windows", {}, "string[]"},
      {"window", "monitor_from_point", {{"x", "number"}, {"y", "number"}, label}, "Monitor | null"},

      {"webview", "get_all_webviews", {}, "WebviewInfo[]"},
      {"webview", "webview_position", {label}, "PhysicalPosition"},
      {"webview", "webview_size", {label}, "PhysicalSize"},

      {"app", "version", {}, "string | null"},
      {"app", "name", {}, "string | null"},
      {"app", contract::kRuntimeVersionCommand, {}, "string"},
      {"app", "identifier", {}, "string"},
      {"app", "bundle_type", {}, "PackageKind | null"},

      {"image", "new", {{"rgba", "number[]"}, {"width", "number"}, {"height", "number"}}, "number"},
      // The host decodes no image files: both answer an error.
      {"image", "from_bytes", {{"bytes", "number[]"}}, "number"},
      {"image", "from_path", {path}, "number"},
      {"image", "rgba", {rid}, "number[]"},
      {"image", "size", {rid}, "PhysicalSize"},

      {"resources", "close", {rid}, "null"},

      {"menu",
       "new",
       {kind, {"options", "MenuItemOptions", kOptional}, {"handler", "Channel"}},
       "MenuReference"},
      {"menu", "create_default", {}, "MenuReference"},
      {"menu", "append", {rid, kind, {"items", "MenuItemEntry[]"}}, "null"},
      {"menu", "prepend", {rid, kind, {"items", "MenuItemEntry[]"}}, "null"},
      {"menu", "insert", {rid, kind, {"items", "MenuItemEntry[]"}, {"position", "number"}}, "null"},
      {"menu", "remove", {rid, kind, {"item", "MenuObjectRef"}}, "null"},
      {"menu", "remove_at", {rid, kind, {"position", "number"}}, "MenuItemReference | null"},
      {"menu", "items", {rid, kind}, "MenuItemReference[]"},
      {"menu", "get", {rid, kind, {"id", "string"}}, "MenuItemReference | null"},
      {"menu",
       "popup",
       {rid, kind, {"window", "string", kOptional}, {"at", "MenuPosition", kOptional}},
       "null"},
      {"menu", "set_as_app_menu", {rid}, "MenuReference | null"},
      {"menu",
       "set_as_window_menu",
       {rid, {"window", "string", kOptional}},
       "MenuReference | null"},
      {"menu", "text", {rid, kind}, "string"},
      {"menu", "set_text", {rid, kind, {"text", "string"}}, "null"},
      {"menu", "is_enabled", {rid, kind}, "boolean"},
      {"menu", "set_enabled", {rid, kind, {"enabled", "boolean"}}, "null"},
      {"menu", "set_accelerator", {rid, kind, {"accelerator", "string", kOptional}}, "null"},
      {"menu", "set_as_windows_menu_for_nsapp", {}, "null"},
      {"menu", "set_as_help_menu_for_nsapp", {}, "null"},
      {"menu", "is_checked", {rid}, "boolean"},
      {"menu", "set_checked", {rid, {"checked", "boolean"}}, "null"},
      {"menu", "set_icon", {rid, kind, {"icon", "MenuIcon", kOptional}}, "null"},
  };
  // The queries go to the end, so the "window" rows do not stand together: get_all_windows and
  // monitor_from_point come much earlier. Code that wants the commands of one group has to look
  // through the whole table.
  auto queries = windowQueries();
  out.insert(out.end(), queries.begin(), queries.end());
  return out;
}

// An entry has a name, a list of fields and an alias, and uses one of the last two: PhysicalSize
// lists `width` and `height` and leaves the alias empty, while Theme has no fields and is a union
// of two string literals. The quotes inside the alias texts belong to the type; without them,
// light would read as the name of another type.
std::vector<NamedTypeSignature> buildNamedTypes() {
  // Both position types share these fields. They stay separate names because MenuPosition tells
  // physical from logical coordinates.
  const F x{"x", "number"};
  const F y{"y", "number"};
  // Order here is no order of definition: MenuItemOptions names MenuItemEntry, which follows it
  // and refers back to it, so that submenu items can nest to any depth. Some types wrap a value in
  // an object whose single key says which case it is: a menu position is {"Physical": {"x": 10,
  // "y": 20}} or the same under "Logical". References to menu objects are tuples instead, such as
  // [5, "Submenu"] for MenuObjectRef. The text of PredefinedAction is joined from adjacent
  // literals, so each piece but the last must end with the bar and a space.
  return {
      {"PhysicalSize", {{"width", "number"}, {"height", "number"}}, {}},
      {"PhysicalPosition", {x, y}, {}},
      {"LogicalPosition", {x, y}, {}},
      {"WorkArea", {{"position", "PhysicalPosition"}, {"size", "PhysicalSize"}}, {}},
      {"Monitor",
       {{"name", "string | null"},
        {"size", "PhysicalSize"},
        {"position", "PhysicalPosition"},
        {"workArea", "WorkArea"},
        {"scaleFactor", "number"}},
       {}},
      {"Theme", {}, "\"light\" | \"dark\""},
      {"PackageKind", {}, R"("deb" | "rpm" | "appimage" | "msi" | "nsis" | "app" | "dmg")"},
      {"WebviewInfo", {{"window_label", "string"}, {"label", "string"}}, {}},
      {"EventTargetKind",
       {},
       R"("Any" | "AnyLabel" | "App" | "Window" | "Webview" | "WebviewWindow")"},
      {"EventTarget", {{"kind", "EventTargetKind"}, {"label", "string", kOptional}}, {}},
      {"MenuKind", {}, R"("Menu" | "MenuItem" | "Predefined" | "Submenu" | "Check" | "Icon")"},
      {"MenuObjectRef", {}, "[number, MenuKind]"},
      {"MenuReference", {}, "[number, string]"},
      {"MenuItemReference", {}, "[number, string, MenuKind]"},
      {"Rgba", {{"rgba", "number[]"}, {"width", "number"}, {"height", "number"}}, {}},
      {"MenuIcon", {}, "string | number | Rgba"},
      {"PredefinedAction",
       {},
       R"("Separator" | "Copy" | "Cut" | "Paste" | "SelectAll" | "Undo" | "Redo" | )"
       R"("Minimize" | "Maximize" | "Fullscreen" | "Hide" | "HideOthers" | "ShowAll" | )"
       R"("CloseWindow" | "Quit" | "About" | "Services")"},
      {"AboutMetadata",
       {{"name", "string", kOptional},
        {"version", "string", kOptional},
        {"shortVersion", "string", kOptional},
        {"authors", "string[]", kOptional},
        {"comments", "string", kOptional},
        {"copyright", "string", kOptional},
        {"license", "string", kOptional},
        {"website", "string", kOptional},
        {"websiteLabel", "string", kOptional},
        {"credits", "string", kOptional},
        {"icon", "MenuIcon", kOptional}},
       {}},
      {"AboutItem", {{"About", "AboutMetadata | null"}}, {}},
      {"MenuItemOptions",
       {{"id", "string", kOptional},
        {"text", "string", kOptional},
        {"enabled", "boolean", kOptional},
        {"checked", "boolean", kOptional},
        {"accelerator", "string", kOptional},
        {"handler", "Channel", kOptional},
        {"icon", "MenuIcon", kOptional},
        {"item", "PredefinedAction | AboutItem", kOptional},
        {"items", "MenuItemEntry[]", kOptional}},
       {}},
      {"MenuItemEntry", {}, "MenuObjectRef | MenuItemOptions"},
      {"PhysicalAt", {{"Physical", "PhysicalPosition"}}, {}},
      {"LogicalAt", {{"Logical", "LogicalPosition"}}, {}},
      {"MenuPosition", {}, "PhysicalAt | LogicalAt"},
      {"ScaleChange", {{"scaleFactor", "number"}, {"size", "PhysicalSize"}}, {}},
      {"DragPosition", {{"position", "PhysicalPosition"}}, {}},
      {"DragDrop", {{"paths", "string[]"}, {"position", "PhysicalPosition"}}, {}},
      {"Labelled", {{"label", "string"}}, {}},
  };
}

}  // namespace

const std::vector<CommandSignature>& commandSignatures() {
  // A local static is built once, even when several threads make the first call together, and
  // lives until the program ends. Callers may therefore keep the reference.
  static const std::vector<CommandSignature> table = buildCommands();
  return table;
}

const std::vector<NamedTypeSignature>& namedTypeSignatures() {
  // Built on the first call like the command table, and independent of it: neither accessor has to
  // be called before the other.
  static const std::vector<NamedTypeSignature> table = buildNamedTypes();
  return table;
}

// Pairs each built-in event with the type of its payload; "null" marks an event that carries none.
// The names come from the constants in event::builtin, so a renamed event needs no change here,
// but a changed payload does.
const std::vector<EventSignature>& builtInEventSignatures() {
  namespace b = event::builtin;
  // The drag events differ in what they carry: entering and dropping bring the paths and the
  // position, moving over the window brings the position alone, and leaving brings nothing. A
  // scale change reports the size together with the new factor.
  static const std::vector<EventSignature> table = {
      {b::kResize, "PhysicalSize"},
      {b::kMove, "PhysicalPosition"},
      {b::kCloseRequested, "null"},
      {b::kDestroyed, "null"},
      {b::kFocus, "null"},
      {b::kBlur, "null"},
      {b::kScaleChange, "ScaleChange"},
      {b::kThemeChanged, "Theme"},
      {b::kDragEnter, "DragDrop"},
      {b::kDragOver, "DragPosition"},
      {b::kDragDrop, "DragDrop"},
      {b::kDragLeave, "null"},
      {b::kWindowCreated, "Labelled"},
      {b::kWebviewCreated, "Labelled"},
  };
  return table;
}

}  // namespace tesvine::commands
