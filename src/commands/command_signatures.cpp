/*
 * Describes, as constant data, the commands a page can send to the host, the types they mention,
 * the folder numbers and the built-in events. Two builder functions assemble the command and type
 * tables, with the uniform window commands generated from a shorter list, and the public functions
 * at the end hand out each table by const reference. The tables refer to one another only by name:
 * a type is a piece of TypeScript text such as "Monitor | null", and nothing here checks that the
 * name in it exists. The entries are descriptions and run no command, so a changed entry leaves
 * the command's behaviour as it was.
 */
#include "commands/command_signatures.h"

#include "commands/event/builtin_events.h"
#include "context/page_contract.h"

namespace tesvine::commands {
namespace {

using A = ArgumentSignature;
using F = FieldSignature;

// Goes in the third place of an argument or field, where false marks one that may be left out;
// entries that must be given omit the third value and take the member's default. The flag is the
// sole sign of an optional argument, since position tells nothing: in menu.new the optional
// `options` stands before `handler`, which is required.
constexpr bool kOptional = false;

// Failures that several commands share, as the page API reports them.
constexpr std::string_view kNoWindow = "NotFoundError when `label` names no window.";
// Shared by webview_position and webview_size. The window commands use the window wording instead,
// because their `label` is looked up among windows, and a window and a web view are told apart
// even where the labels agree.
constexpr std::string_view kNoWebview = "NotFoundError when `label` names no web view.";
// Shared by image.rgba and image.size. The lookup is bound to the caller's page, so a number that
// another page received counts as not found here.
constexpr std::string_view kNoImage =
    "NotFoundError when `rid` holds no image of the caller's page.";
// For menu commands that act on one object given by `rid` and `kind`. A command that looks up a
// second object or parses further input, such as remove or set_accelerator, spells out its own
// failures, so a change here does not reach those.
constexpr std::string_view kNoMenuObject =
    "NotFoundError when `rid` holds no menu object of that kind in the caller's page; "
    "InvalidArgumentError (`kind`) when the operation does not fit the kind.";
// For append, prepend and insert, which take a list of items and so can fail in more ways than the
// other menu commands. Its first sentence repeats the one in kNoMenuObject; a change to that
// wording has to be made in both places.
constexpr std::string_view kNoContainer =
    "NotFoundError when `rid` holds no menu object of that kind in the caller's page; "
    "InvalidArgumentError (`kind`) when it is not a Menu or Submenu, or (`items`) when an entry "
    "fits no form of an item; TesvineError (\"menu error: ...\") when the menu cannot take "
    "the items there.";

// The window queries act on the caller's own window unless `label` names one.
std::vector<CommandSignature> windowQueries() {
  // Holds just the parts in which the window commands differ; the group, the argument and the
  // failure text are the same for each and are filled in by the loop below. The views point at
  // string literals, which live as long as the program, so what is built from them stays valid
  // after this local array is gone.
  struct Query {
    // The command's name within the "window" group, without the group in front.
    std::string_view command;
    // The type of the answer as TypeScript text. A name that TypeScript does not know itself, such
    // as PhysicalSize, has to match an entry of buildNamedTypes letter for letter.
    std::string_view result;
    // One sentence on what the answer means, or, for a command that answers null, on what it does.
    std::string_view answers;
  };
  // A row fits here only if the command takes nothing but an optional `label` and fails only when
  // that names no window. The commands get_all_windows, with no argument, and monitor_from_point,
  // with `x` and `y`, therefore stand in buildCommands. The last row changes the window instead of
  // asking about it, but it has the same shape and so shares the loop.
  const Query queries[] = {
      {"scale_factor", "number",
       "The window's scale factor: physical pixels per logical pixel (1 at 96 dpi)."},
      {"inner_position", "PhysicalPosition",
       "Where the top-left corner of the window's content area is on the desktop, in physical "
       "pixels."},
      {"outer_position", "PhysicalPosition",
       "Where the top-left corner of the window, frame included, is on the desktop, in physical "
       "pixels."},
      {"inner_size", "PhysicalSize", "The size of the window's content area, in physical pixels."},
      {"outer_size", "PhysicalSize",
       "The size of the whole window, frame included, in physical pixels."},
      {"is_fullscreen", "boolean", "Whether the window fills the screen."},
      {"is_minimized", "boolean", "Whether the window is minimised."},
      {"is_maximized", "boolean", "Whether the window is maximised."},
      {"is_focused", "boolean", "Whether the window has the input focus."},
      {"is_decorated", "boolean", "Whether the window has the system's frame and title bar."},
      {"is_resizable", "boolean", "Whether the user may resize the window."},
      {"is_maximizable", "boolean", "Whether the window offers to maximise."},
      {"is_minimizable", "boolean", "Whether the window offers to minimise."},
      {"is_closable", "boolean", "Whether the window offers to close."},
      {"is_visible", "boolean", "Whether the window is shown."},
      {"is_enabled", "boolean", "Whether the window takes the user's input."},
      {"is_always_on_top", "boolean", "Whether the window is kept above other windows."},
      {"title", "string", "The window's title."},
      {"theme", "Theme", "Whether the window is drawn light or dark."},
      {"current_monitor", "Monitor | null",
       "The monitor the window is on, or null when there is none."},
      {"primary_monitor", "Monitor | null",
       "The system's primary monitor, or null when it names none."},
      {"available_monitors", "Monitor[]", "Every monitor of the desktop."},
      {"cursor_position", "PhysicalPosition",
       "Where the pointer is on the desktop, in physical pixels."},
      {"internal_toggle_maximize", "null",
       "Maximises the window, or restores it when it is maximised; nothing when it may not be "
       "maximised."},
  };
  std::vector<CommandSignature> out;
  for (const auto& query : queries) {
    // The parts are given by position: group, command, arguments, result type, meaning of the
    // answer, failures. Result and meaning are both text, so swapping them would still compile. As
    // an example, the row for "title" becomes group "window", command "title", one optional string
    // argument `label`, result "string", and the failure text kNoWindow.
    out.push_back({"window",
                   query.command,
                   {{"label", "string", kOptional}},
                   query.result,
                   query.answers,
                   kNoWindow});
  }
  return out;
}

// Builds the whole command table in one go: the entries written out by hand first, then those of
// windowQueries. It makes a new vector at each call, so callers go through commandSignatures,
// which keeps one. A type named in an entry is defined in buildNamedTypes, apart from TypeScript's
// own types, Channel, and Folder, which is in enumSignatures.
std::vector<CommandSignature> buildCommands() {
  // These arguments are copied into each entry that lists them, so a change to one alters all its
  // commands at once. This one is the required form, used by five path commands and
  // image.from_path; resolve_directory writes its own `path`, because there it may be left out.
  const A path{"path", "string"};
  // For path.resolve and path.join. The order of the parts counts, as they are joined from first
  // to last.
  const A paths{"paths", "string[]"};
  // The number under which the host holds an object for a page, as image.new or menu.new answered
  // it. Images, menus and menu items share this form, which is why resources.close can take the
  // number alone, with no kind beside it.
  const A rid{"rid", "number"};
  // Goes beside `rid` where a menu command serves several kinds of object. Commands made for a
  // single kind take `rid` alone: set_as_app_menu and set_as_window_menu for menus, is_checked and
  // set_checked for check items.
  const A kind{"kind", "MenuKind"};
  // Optional, with the caller's own window or web view as the fallback. It means a window in
  // monitor_from_point but a web view in webview_position and webview_size, so each entry has to
  // pair it with the matching failure text. The commands made by windowQueries do not use this
  // value; they write the same argument themselves.
  const A label{"label", "string", kOptional};
  // The list that append, prepend and insert take. An entry either points to an existing menu
  // object or describes a new one, so both forms can be mixed in one call.
  const A items{"items", "MenuItemEntry[]"};
  // The parts of an entry have the same order as in windowQueries. Where the result is null, the
  // meaning is worded "Nothing, once ..." and tells what has been done by the time the answer
  // comes. One app command takes its name from the page contract's constant and not from a
  // literal, so that its spelling here follows the contract.
  std::vector<CommandSignature> out = {
      {"path",
       "resolve_directory",
       {{"directory", "Folder"}, {"path", "string", kOptional}},
       "string",
       "Where the folder is on this machine, with `path` joined to it when given (inside the "
       "executable's folder, `path` is kept below it).",
       "NotFoundError (\"unknown path\") when this system has no such folder or cannot say "
       "where it is."},
      {"path",
       "resolve",
       {paths},
       "string",
       "An absolute path: the parts joined in turn onto the shell's current folder, with \".\" "
       "and \"..\" resolved.",
       "TesvineError when the current folder cannot be read."},
      {"path",
       "normalize",
       {path},
       "string",
       "The path with \".\" and \"..\" parts resolved, without making it absolute.",
       ""},
      {"path",
       "join",
       {paths},
       "string",
       "The parts joined with the system's separator and normalised; \".\" when nothing is "
       "left.",
       ""},
      {"path",
       "dirname",
       {path},
       "string",
       "The path without its last part.",
       "NotFoundError (\"path does not have a parent\") for a path without one, such as a "
       "root."},
      {"path",
       "extname",
       {path},
       "string",
       "The last part's extension, without the dot.",
       "NotFoundError (\"path does not have an extension\") when the last part has none (a "
       "leading dot does not count)."},
      {"path",
       "basename",
       {path, {"ext", "string", kOptional}},
       "string",
       "The last part, with `ext` cut from its end when it ends with it.",
       "NotFoundError (\"path does not have a basename\") when the path ends at a root or in "
       "\"..\"."},
      {"path",
       "is_absolute",
       {path},
       "boolean",
       "Whether the path is absolute on this system.",
       ""},

      {"event",
       "listen",
       {{"event", "string"}, {"target", "EventScope"}, {"handler", "number"}},
       "number",
       "The new listener's number; the host then runs the page callback `handler` for each "
       "`event` that reaches `target`. Use events.listen, which does the page's part too.",
       "InvalidArgumentError (`event`) for a name with other characters than letters, digits "
       "and \"-\", \"/\", \":\", \"_\"."},
      {"event",
       "unlisten",
       {{"event", "string"}, {"eventId", "number"}},
       "null",
       "Nothing: the host forgets the listener (also when it had none by that number).",
       "InvalidArgumentError (`event`) for a malformed event name."},
      {"event",
       "emit",
       {{"event", "string"}, {"payload", "unknown", kOptional}},
       "null",
       "Nothing, once the event went to every listener of that name.",
       "InvalidArgumentError (`event`) for a malformed event name."},
      {"event",
       "emit_to",
       {{"target", "EventScope"}, {"event", "string"}, {"payload", "unknown", kOptional}},
       "null",
       "Nothing, once the event went to the listeners whose target matches `target`.",
       "InvalidArgumentError (`event`) for a malformed event name."},

      {"window", "get_all_windows", {}, "string[]", "The labels of all windows.", ""},
      {"window",
       "monitor_from_point",
       {{"x", "number"}, {"y", "number"}, label},
       "Monitor | null",
       "The monitor that holds the desktop point (`x`, `y`, physical pixels), or null when "
       "none does.",
       kNoWindow},

      {"webview",
       "get_all_webviews",
       {},
       "WebviewInfo[]",
       "Every web view, with its label and the label of its window.",
       ""},
      {"webview",
       "webview_position",
       {label},
       "PhysicalPosition",
       "Where the web view (the caller's, or the one `label` names) sits in its window, in "
       "physical pixels.",
       kNoWebview},
      {"webview",
       "webview_size",
       {label},
       "PhysicalSize",
       "The size of the web view (the caller's, or the one `label` names), in physical pixels.",
       kNoWebview},

      {"app",
       "version",
       {},
       "string | null",
       "The hosted application's version as the shell's configuration records it (\"0.2.0\"), "
       "or null when none is recorded. Not the shell's own version: see tesvineVersion.",
       ""},
      {"app",
       "name",
       {},
       "string | null",
       "The product name (\"Tesvine\"), or null when none is recorded.",
       ""},
      {"app",
       contract::kRuntimeVersionCommand,
       {},
       "string",
       "The version of the shell program itself, which runs the page; it follows the shell's "
       "releases, not the application's (see version).",
       ""},
      {"app",
       "identifier",
       {},
       "string",
       "The application identifier (\"com.tesvine.app\"), which also names the application's "
       "folders.",
       ""},
      {"app",
       "bundle_type",
       {},
       "PackageKind | null",
       "The kind of package the running shell was installed from, or null when it was not "
       "installed from one.",
       ""},

      {"image",
       "new",
       {{"rgba", "number[]"}, {"width", "number"}, {"height", "number"}},
       "number",
       "The resource number of a new image of the caller's page, holding the bytes (4 per "
       "pixel, row by row) as given; release it with resources.close.",
       ""},
      // The host decodes no image files: both answer an error.
      {"image",
       "from_bytes",
       {{"bytes", "number[]"}},
       "number",
       "Never answers: this shell decodes no image files.",
       "UnavailableError always; make images from RGBA bytes with image.new."},
      {"image",
       "from_path",
       {path},
       "number",
       "Never answers: this shell decodes no image files.",
       "UnavailableError always; make images from RGBA bytes with image.new."},
      {"image", "rgba", {rid}, "number[]", "The image's bytes as they were stored.", kNoImage},
      {"image", "size", {rid}, "PhysicalSize", "The image's width and height in pixels.", kNoImage},

      {"resources",
       "close",
       {rid},
       "null",
       "Nothing, once the host let go of the object (image, menu, menu item): its number means "
       "nothing afterwards.",
       "NotFoundError when the host holds nothing under `rid`."},

      {"menu",
       "new",
       {kind, {"options", "MenuItemOptions", kOptional}, {"handler", "Channel<string>"}},
       "MenuReference",
       "The resource number and identifier of a new menu object of that kind, built from "
       "`options`; picks of the new item arrive on `handler` as the item's identifier.",
       "InvalidArgumentError when `options` lack what the kind needs or an item entry fits no "
       "form; TesvineError (\"menu error: ...\") when the menu cannot be built."},
      {"menu",
       "create_default",
       {},
       "MenuReference",
       "The resource number and identifier of a new default menu bar: File, Edit, Window and "
       "Help.",
       ""},
      {"menu",
       "append",
       {rid, kind, items},
       "null",
       "Nothing, once the items were added at the end of the menu.",
       kNoContainer},
      {"menu",
       "prepend",
       {rid, kind, items},
       "null",
       "Nothing, once the items were added at the start of the menu, in their order.",
       kNoContainer},
      {"menu",
       "insert",
       {rid, kind, items, {"position", "number"}},
       "null",
       "Nothing, once the items were added from index `position` on.",
       kNoContainer},
      {"menu",
       "remove",
       {rid, kind, {"item", "MenuObjectRef"}},
       "null",
       "Nothing, once the item was taken out of the menu.",
       "NotFoundError when `rid` or `item` holds no menu object of that kind; TesvineError "
       "(\"menu error: ...\") when the item is not in the menu."},
      {"menu",
       "remove_at",
       {rid, kind, {"position", "number"}},
       "MenuItemReference | null",
       "The item that was at index `position`, now taken out, or null when there was none.",
       kNoMenuObject},
      {"menu",
       "items",
       {rid, kind},
       "MenuItemReference[]",
       "The menu's items in order.",
       kNoMenuObject},
      {"menu",
       "get",
       {rid, kind, {"id", "string"}},
       "MenuItemReference | null",
       "The menu's item with the identifier `id`, or null when it has none.",
       kNoMenuObject},
      {"menu",
       "popup",
       {rid, kind, {"window", "string", kOptional}, {"at", "MenuPosition", kOptional}},
       "null",
       "Nothing, once the menu was shown as a pop-up over the window (the caller's unless "
       "`window` names one) at `at`, or at the pointer; nothing is shown when `window` names "
       "no window.",
       kNoMenuObject},
      {"menu",
       "set_as_app_menu",
       {rid},
       "MenuReference | null",
       "The menu that was the menu bar of every window before, or null; the menu is now.",
       "NotFoundError when `rid` holds no menu of the caller's page."},
      {"menu",
       "set_as_window_menu",
       {rid, {"window", "string", kOptional}},
       "MenuReference | null",
       "The menu that was the menu bar of the window (the caller's unless `window` names one) "
       "before, or null; the menu is now. Null and no change when `window` names no window.",
       "NotFoundError when `rid` holds no menu of the caller's page."},
      {"menu", "text", {rid, kind}, "string", "The item's text.", kNoMenuObject},
      {"menu",
       "set_text",
       {rid, kind, {"text", "string"}},
       "null",
       "Nothing, once the item shows `text`.",
       kNoMenuObject},
      {"menu",
       "is_enabled",
       {rid, kind},
       "boolean",
       "Whether the item can be picked.",
       kNoMenuObject},
      {"menu",
       "set_enabled",
       {rid, kind, {"enabled", "boolean"}},
       "null",
       "Nothing, once the item can or cannot be picked.",
       kNoMenuObject},
      {"menu",
       "set_accelerator",
       {rid, kind, {"accelerator", "string", kOptional}},
       "null",
       "Nothing, once the item has the keyboard shortcut (none without `accelerator`).",
       "As the other item commands, and InvalidArgumentError or TesvineError with the parser's "
       "message for a shortcut that does not read (modifiers first, one key)."},
      {"menu",
       "set_as_windows_menu_for_nsapp",
       {},
       "null",
       "Nothing: a role of another operating system's menus.",
       ""},
      {"menu",
       "set_as_help_menu_for_nsapp",
       {},
       "null",
       "Nothing: a role of another operating system's menus.",
       ""},
      {"menu",
       "is_checked",
       {rid},
       "boolean",
       "Whether the check item is checked.",
       "NotFoundError when `rid` holds no check item of the caller's page."},
      {"menu",
       "set_checked",
       {rid, {"checked", "boolean"}},
       "null",
       "Nothing, once the check item is checked or not.",
       "NotFoundError when `rid` holds no check item of the caller's page."},
      {"menu",
       "set_icon",
       {rid, kind, {"icon", "MenuIcon", kOptional}},
       "null",
       "Nothing, once the item shows the icon (none without `icon`).",
       "As the other item commands, and TesvineError (\"menu error: ...\") when the icon's "
       "bytes do not fill its width and height."},
  };
  // The generated entries go to the end, so the "window" group stands in two places:
  // get_all_windows and monitor_from_point between the event and webview commands, the rest after
  // the menu commands. Code that wants a group's commands together has to collect them by group
  // name and cannot rely on their being neighbours.
  auto queries = windowQueries();
  out.insert(out.end(), queries.begin(), queries.end());
  return out;
}

// Builds the list of types that commands and events mention. Because types refer to each other by
// name in text, an entry may use one that comes later, and types may be recursive: MenuItemOptions
// has `items` of MenuItemEntry, which may again be MenuItemOptions, and this is how a submenu
// nests. ScaleChange, DragPosition, DragDrop and Labelled are used by events alone.
std::vector<NamedTypeSignature> buildNamedTypes() {
  // Shared by PhysicalPosition and LogicalPosition, which have the same fields and differ only in
  // their unit. The shape of a bare position does not tell which one it is, so MenuPosition wraps
  // it under the key Physical or Logical.
  const F x{"x", "number"};
  const F y{"y", "number"};
  // Each entry fills one of two parts and leaves the other as {}: a list of fields for an object
  // type, or the text of a type expression for anything else. PhysicalSize has the fields width
  // and height and no text; Theme has no fields and the text "light" | "dark". In the long raw
  // literals each piece but the last ends with a bar and a space, since adjacent pieces are joined
  // with nothing between them.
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
      // Not "EventTarget": the page API's names must leave the page's own globals visible.
      {"EventScopeKind",
       {},
       R"("Any" | "AnyLabel" | "App" | "Window" | "Webview" | "WebviewWindow")"},
      {"EventScope", {{"kind", "EventScopeKind"}, {"label", "string", kOptional}}, {}},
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
        {"handler", "Channel<string>", kOptional},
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

// The one shared command table. Callers may keep the reference and pointers to its entries,
// because the vector is const and stays in place until the program's static objects are destroyed.
const std::vector<CommandSignature>& commandSignatures() {
  // Built at the first call, not at program start, so it does not depend on the order in which
  // other files' globals are set up. The language makes this first call safe when several threads
  // arrive together: one builds, the others wait. If building throws, the next call tries again.
  static const std::vector<CommandSignature> table = buildCommands();
  return table;
}

// Kept in the same way as the command table, but built independently of it, so the two can be
// asked for in either order. A type renamed here has to be renamed in the texts of the commands,
// the events and the other types too, as the compiler cannot notice a stale name.
const std::vector<NamedTypeSignature>& namedTypeSignatures() {
  static const std::vector<NamedTypeSignature> table = buildNamedTypes();
  return table;
}

// Each member carries its number explicitly, so moving a row changes nothing, while changing a
// number makes pages name a different folder: 7 means Downloads wherever that row stands. The
// numbers run from 1 to 23 without a gap, so a new member needs one from 24 on. Members such as
// AppConfig build on another one: Config's folder, then the application identifier.
const std::vector<EnumSignature>& enumSignatures() {
  // The numbers are the host's; the names say what each folder is for. Both systems' folders
  // are in the README ("Folders of resolve_directory").
  static const std::vector<EnumSignature> table = {
      {"Folder",
       "The folders that path.resolveDirectory names, by the number the host reads.",
       {
           {"Music", 1, "The user's music folder."},
           {"Cache", 2, "Local application data on Windows; the cache home on Linux."},
           {"Config", 3, "Roaming application data on Windows; the config home on Linux."},
           {"Data", 4, "Roaming application data on Windows; the data home on Linux."},
           {"LocalData", 5, "Local application data on Windows; the data home on Linux."},
           {"Documents", 6, "The user's documents folder."},
           {"Downloads", 7, "The user's downloads folder."},
           {"Pictures", 8, "The user's pictures folder."},
           {"Public", 9, "The public (shared) folder."},
           {"Videos", 10, "The user's videos folder."},
           {"ExecutableFolder", 11,
            "The folder of the running shell; a joined `path` stays inside it."},
           {"Temp", 12, "The system's temporary folder."},
           {"AppConfig", 13, "Config, then the application identifier."},
           {"AppData", 14, "Data, then the application identifier."},
           {"AppLocalData", 15, "LocalData, then the application identifier."},
           {"AppCache", 16, "Cache, then the application identifier."},
           {"AppLogs", 17,
            "The application's log folder: local data (the state home on Linux), the "
            "identifier, then \"logs\"."},
           {"Desktop", 18, "The user's desktop folder."},
           {"UserExecutables", 19,
            "The user's own programs (~/.local/bin); \"unknown path\" on Windows."},
           {"Fonts", 20, "The user's fonts (data home/fonts); \"unknown path\" on Windows."},
           {"Home", 21, "The user's home (profile) folder."},
           {"Runtime", 22,
            "The user's runtime folder (XDG_RUNTIME_DIR); \"unknown path\" on Windows."},
           {"Templates", 23, "The user's templates folder."},
       }},
  };
  return table;
}

// Pairs each built-in event with the type of its payload and says when it occurs. The names come
// from the constants in the event group's header instead of being typed again here, so a renamed
// event keeps its description. An event that carries no data has the payload type "null".
const std::vector<EventSignature>& builtInEventSignatures() {
  namespace b = event::builtin;
  // The payloads of a drag differ from step to step: entering and dropping carry the paths and the
  // position, moving carries the position alone, and leaving carries nothing, so a listener that
  // needs the paths during the drag has to keep them from the enter event. The two creation events
  // share the payload Labelled, so only the event's name tells whether the label is a window's or
  // a web view's.
  static const std::vector<EventSignature> table = {
      {b::kResize, "PhysicalSize", "The window's content area changed size."},
      {b::kMove, "PhysicalPosition", "The window moved."},
      {b::kCloseRequested, "null",
       "The user or the system asked the window to close; a listener scoped to the window "
       "(Window or WebviewWindow) keeps it open."},
      {b::kDestroyed, "null", "The window is gone."},
      {b::kFocus, "null", "The window gained the input focus."},
      {b::kBlur, "null", "The window lost the input focus."},
      {b::kScaleChange, "ScaleChange", "The window's scale factor changed."},
      {b::kThemeChanged, "Theme", "The window turned light or dark."},
      {b::kDragEnter, "DragDrop", "Files were dragged onto the window."},
      {b::kDragOver, "DragPosition", "The drag moved."},
      {b::kDragDrop, "DragDrop", "The files were dropped."},
      {b::kDragLeave, "null", "The drag left without a drop."},
      {b::kWindowCreated, "Labelled", "A window was created."},
      {b::kWebviewCreated, "Labelled", "A web view was created."},
  };
  return table;
}

}  // namespace tesvine::commands
