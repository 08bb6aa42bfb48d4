/*
 * Turns trees of MenuNode into a GTK menu bar inside a window or a context menu over it, and
 * carries out what the user picks. setMenuBar() and popup() make one MenuContext per menu and pass
 * it down through appendItems() and makeItem(), which call each other for submenus. The signal
 * closures of the items share that context and end in onActivate(), which runs a predefined action
 * first and then reports the item's key. The bar's own state hangs on the GtkWindow, so it lasts
 * from one setMenuBar() call to the next. Replaced bars and closed popups are destroyed from an
 * idle callback, since one of their handlers may still be running.
 */
#include "platform/gtk/menus/gtk_native_menus.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/gtk/web_view/gtk_native_web_view.h"
#include "platform/gtk/window/gtk_native_window.h"

namespace tesvine::platform::gtk {
namespace {

// The name under which barState() stores and finds the BarState on the window.
constexpr const char* kBarKey = "tesvine-menu-bar";
constexpr int kIconSize = 16;

// What the items of one shown menu act on. Shared by the items' signal closures; the
// widgets are watched weakly, since the window or the view may go first.
struct MenuContext {
  MenuEvents events;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;

  // GObject is given the addresses of the two members themselves and writes null there when the
  // widget goes. The context must therefore stay where it was made, which is why it cannot be
  // copied.
  MenuContext(MenuEvents e, GtkWindow* w, WebKitWebView* v)
      : events(std::move(e)), window(w), view(v) {
    if (window) g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&window));
    if (view) g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&view));
  }
  // A widget that outlives the context must forget these addresses, or it would later write null
  // into freed memory. A member that is already null has nothing left to unregister.
  ~MenuContext() {
    if (window)
      g_object_remove_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&window));
    if (view) g_object_remove_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&view));
  }
  MenuContext(const MenuContext&) = delete;
  MenuContext& operator=(const MenuContext&) = delete;
};

// Belongs to the signal closure of one item. It holds its own copies, so the MenuNode list need
// not outlive the call that built the menu.
struct ItemData {
  std::shared_ptr<MenuContext> context;
  std::uint64_t key;
  MenuItemKind kind;
  MenuAction action;
  std::optional<AboutDetails> about;
};

// The window's bar, kept on the GtkWindow.
struct BarState {
  // The box and the bar are owned by their GTK containers; these are plain pointers.
  GtkWidget* box = nullptr;
  // Null while the window has no menu bar, though the box stays.
  GtkWidget* bar = nullptr;
  // An owned reference, released when the bar is replaced or removed, or by freeBarState().
  GtkAccelGroup* accelerators = nullptr;
};

// X key names of the W3C code values.
guint keyvalOf(std::string_view code) {
  // Swaps one prefix for another: "Numpad7" with "KP_" becomes "KP_7".
  auto ranged = [&code](std::string_view prefix, std::string_view xPrefix) -> std::string {
    if (!code.starts_with(prefix)) return {};
    return std::string(xPrefix) + std::string(code.substr(prefix.size()));
  };
  std::string name;
  if (code.size() == 4 && code.starts_with("Key")) {
    // X tells "q" from "Q", and Shift travels separately as a modifier, so the letter is lowered:
    // "KeyQ" gives "q".
    name = std::string(1, static_cast<char>(code[3] - 'A' + 'a'));
  } else if (code.size() == 6 && code.starts_with("Digit")) {
    name = std::string(1, code[5]);
  } else if (code.size() == 7 && code.starts_with("Numpad") && code[6] >= '0' && code[6] <= '9') {
    name = ranged("Numpad", "KP_");
  } else if (code.size() <= 3 && code.starts_with("F")) {
    // Function keys have the same name on both sides, such as "F5".
    name = std::string(code);
  } else {
    // Codes that no rule above covers. The array size is written out, so a new row needs the 40
    // raised with it.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 40> kNames = {{
        {"Backquote", "grave"},
        {"Backslash", "backslash"},
        {"BracketLeft", "bracketleft"},
        {"BracketRight", "bracketright"},
        {"Comma", "comma"},
        {"Equal", "equal"},
        {"Minus", "minus"},
        {"Period", "period"},
        {"Quote", "apostrophe"},
        {"Semicolon", "semicolon"},
        {"Slash", "slash"},
        {"Backspace", "BackSpace"},
        {"CapsLock", "Caps_Lock"},
        {"Enter", "Return"},
        {"Space", "space"},
        {"Tab", "Tab"},
        {"Delete", "Delete"},
        {"End", "End"},
        {"Home", "Home"},
        {"Insert", "Insert"},
        {"PageDown", "Page_Down"},
        {"PageUp", "Page_Up"},
        {"PrintScreen", "Print"},
        {"ScrollLock", "Scroll_Lock"},
        {"Escape", "Escape"},
        {"ArrowDown", "Down"},
        {"ArrowLeft", "Left"},
        {"ArrowRight", "Right"},
        {"ArrowUp", "Up"},
        {"NumLock", "Num_Lock"},
        {"NumpadAdd", "KP_Add"},
        {"NumpadDecimal", "KP_Decimal"},
        {"NumpadDivide", "KP_Divide"},
        {"NumpadEnter", "KP_Enter"},
        {"NumpadEqual", "KP_Equal"},
        {"NumpadMultiply", "KP_Multiply"},
        {"NumpadSubtract", "KP_Subtract"},
        {"AudioVolumeDown", "XF86AudioLowerVolume"},
        {"AudioVolumeUp", "XF86AudioRaiseVolume"},
        {"AudioVolumeMute", "XF86AudioMute"},
    }};
    for (const auto& [w3c, x] : kNames) {
      if (w3c == code) name = std::string(x);
    }
  }
  // gdk_keyval_from_name() also answers GDK_KEY_VoidSymbol for a name it does not know, so callers
  // have one value to test for.
  return name.empty() ? GDK_KEY_VoidSymbol : gdk_keyval_from_name(name.c_str());
}

// Returns a new reference the caller must release, or null when the image cannot be used. A side
// of 0 or less keeps the natural size; otherwise the result is a square of that side, whatever the
// proportions of the source.
GdkPixbuf* pixbufOf(const RgbaImage& image, int side) {
  // The pixel buffer must hold exactly four bytes per pixel: 16 by 16 needs 1024. The cast comes
  // first so that the product is formed in 64 bits; in 32 bits 65536 by 65536 would wrap to 0. The
  // limit of 4096 also keeps the row length, at most 16384 bytes, well inside an int.
  if (image.width == 0 || image.height == 0 ||
      static_cast<std::uint64_t>(image.width) * image.height * 4 != image.pixels.size() ||
      image.width > 4096 || image.height > 4096) {
    return nullptr;
  }
  // Copies the pixels, so the pixbuf does not depend on the image staying alive.
  GBytes* bytes = g_bytes_new(image.pixels.data(), image.pixels.size());
  GdkPixbuf* full =
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                static_cast<int>(image.height), static_cast<int>(image.width * 4));
  // The pixbuf holds its own reference to the bytes.
  g_bytes_unref(bytes);
  if (side <= 0) return full;
  GdkPixbuf* scaled = gdk_pixbuf_scale_simple(full, side, side, GDK_INTERP_BILINEAR);
  g_object_unref(full);
  return scaled;
}

void showAbout(const MenuContext& context, const AboutDetails& details) {
  GtkWidget* dialog = gtk_about_dialog_new();
  GtkAboutDialog* about = GTK_ABOUT_DIALOG(dialog);
  if (details.name) gtk_about_dialog_set_program_name(about, details.name->c_str());
  if (details.version) gtk_about_dialog_set_version(about, details.version->c_str());
  if (details.comments) gtk_about_dialog_set_comments(about, details.comments->c_str());
  if (details.copyright) gtk_about_dialog_set_copyright(about, details.copyright->c_str());
  if (details.license) gtk_about_dialog_set_license(about, details.license->c_str());
  if (details.website) gtk_about_dialog_set_website(about, details.website->c_str());
  if (details.websiteLabel) {
    gtk_about_dialog_set_website_label(about, details.websiteLabel->c_str());
  }
  if (!details.authors.empty()) {
    std::vector<const gchar*> authors;
    for (const auto& author : details.authors) authors.push_back(author.c_str());
    // GTK expects a null-terminated array. It copies the strings, so the borrowed pointers need
    // only last for the call.
    authors.push_back(nullptr);
    gtk_about_dialog_set_authors(about, authors.data());
  }
  if (details.icon) {
    // Side 0 leaves the logo at its own size.
    if (GdkPixbuf* logo = pixbufOf(*details.icon, 0)) {
      gtk_about_dialog_set_logo(about, logo);
      g_object_unref(logo);
    }
  }
  if (context.window) gtk_window_set_transient_for(GTK_WINDOW(dialog), context.window);
  // The dialog is not run modally: this function returns at once, and any response, closing
  // included, destroys the dialog.
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

// Window and view are tested before use, because either may have been destroyed while the menu was
// up and its pointer is then null.
void runAction(const ItemData& data) {
  MenuContext& context = *data.context;
  auto edit = [&context](const char* command) {
    if (context.view) webkit_web_view_execute_editing_command(context.view, command);
  };
  GtkWindow* window = context.window;
  switch (data.action) {
    case MenuAction::Copy:
      return edit(WEBKIT_EDITING_COMMAND_COPY);
    case MenuAction::Cut:
      return edit(WEBKIT_EDITING_COMMAND_CUT);
    case MenuAction::Paste:
      return edit(WEBKIT_EDITING_COMMAND_PASTE);
    case MenuAction::SelectAll:
      return edit(WEBKIT_EDITING_COMMAND_SELECT_ALL);
    case MenuAction::Undo:
      return edit(WEBKIT_EDITING_COMMAND_UNDO);
    case MenuAction::Redo:
      return edit(WEBKIT_EDITING_COMMAND_REDO);
    case MenuAction::Minimize:
      if (window) gtk_window_iconify(window);
      return;
    case MenuAction::Maximize:
      if (!window) return;
      // A toggle: a maximized window is restored.
      if (gtk_window_is_maximized(window)) return gtk_window_unmaximize(window);
      return gtk_window_maximize(window);
    case MenuAction::Fullscreen: {
      if (!window) return;
      // GTK 3 has no getter for the fullscreen state, so it is read from the GdkWindow. A window
      // not yet realized has none and counts as not fullscreen.
      GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
      const bool full = native && (gdk_window_get_state(native) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
      return full ? gtk_window_unfullscreen(window) : gtk_window_fullscreen(window);
    }
    case MenuAction::Hide:
      if (window) gtk_widget_hide(GTK_WIDGET(window));
      return;
    case MenuAction::CloseWindow:
      // Takes the same path as the close button, through "delete-event", so a handler can still
      // refuse.
      if (window) gtk_window_close(window);
      return;
    case MenuAction::Quit:
      if (context.events.quit) context.events.quit();
      return;
    case MenuAction::About:
      return showAbout(context, data.about.value_or(AboutDetails{}));
    case MenuAction::Separator:
    case MenuAction::HideOthers:
    case MenuAction::ShowAll:
    case MenuAction::Services:
      // No such thing on this desktop.
      return;
  }
}

// Runs for plain, check and predefined items; separators and submenu parents are never connected
// to it.
void onActivate(GtkMenuItem* item, gpointer pointer) {
  const auto& data = *static_cast<ItemData*>(pointer);
  // Keep the context alive through whatever the handlers do to the menu.
  const std::shared_ptr<MenuContext> context = data.context;
  bool checked = false;
  if (data.kind == MenuItemKind::Check) {
    // GTK flips the check mark before connected handlers run, so this is the state after the
    // click.
    checked = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)) != FALSE;
  }
  if (data.kind == MenuItemKind::Predefined) runAction(data);
  // Predefined items are reported as well, after their action has run.
  if (context->events.activated) context->events.activated(data.key, checked);
}

// GObject calls this when the closure is finalised. Dropping the last item's share also ends the
// MenuContext, unless a running onActivate() still holds it.
void freeItemData(gpointer data, GClosure*) {
  delete static_cast<ItemData*>(data);
}

// Builds the row by hand, as a plain GtkMenuItem has no place for an icon beside its label.
GtkWidget* itemContent(const MenuNode& node) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  if (node.icon) {
    GtkWidget* image = nullptr;
    // A bitmap that pixbufOf() refuses leaves the item with its text alone; the icon name is not
    // tried instead.
    if (node.icon->image) {
      if (GdkPixbuf* pixbuf = pixbufOf(*node.icon->image, kIconSize)) {
        image = gtk_image_new_from_pixbuf(pixbuf);
        g_object_unref(pixbuf);
      }
    } else {
      image = gtk_image_new_from_icon_name(node.icon->name.c_str(), GTK_ICON_SIZE_MENU);
    }
    if (image) gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(box), gtk_label_new(node.text.c_str()), FALSE, FALSE, 0);
  if (node.shortcut) {
    // Shown as this host writes shortcuts, not as GTK would.
    GtkWidget* shortcut = gtk_label_new(node.shortcut->shown.c_str());
    // The style class lets the theme draw the text as it draws GTK's own shortcuts.
    gtk_style_context_add_class(gtk_widget_get_style_context(shortcut), "accelerator");
    gtk_box_pack_end(GTK_BOX(box), shortcut, FALSE, FALSE, 0);
  }
  return box;
}

// Declared ahead because makeItem() and appendItems() call each other.
void appendItems(GtkMenuShell* shell, const std::vector<MenuNode>& nodes,
                 const std::shared_ptr<MenuContext>& context, GtkAccelGroup* accelerators);

// The widget comes back with a floating reference, which the menu shell takes over on append. A
// null accelerators means that shortcuts are shown but not bound.
GtkWidget* makeItem(const MenuNode& node, const std::shared_ptr<MenuContext>& context,
                    GtkAccelGroup* accelerators) {
  if (node.kind == MenuItemKind::Predefined && node.action == MenuAction::Separator) {
    return gtk_separator_menu_item_new();
  }
  GtkWidget* item = nullptr;
  if (node.kind == MenuItemKind::Check) {
    item = gtk_check_menu_item_new();
    // Must come before "activate" is connected below: changing the state emits that signal, and
    // building a menu with a checked item would otherwise be reported as a pick.
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), node.checked);
  } else {
    item = gtk_menu_item_new();
  }
  gtk_container_add(GTK_CONTAINER(item), itemContent(node));
  gtk_widget_set_sensitive(item, node.enabled);

  // Children share the context and the accelerator group. Returning here leaves the parent
  // unconnected, so opening a submenu reports nothing.
  if (node.kind == MenuItemKind::Submenu) {
    GtkWidget* submenu = gtk_menu_new();
    if (accelerators) gtk_menu_set_accel_group(GTK_MENU(submenu), accelerators);
    appendItems(GTK_MENU_SHELL(submenu), node.items, context, accelerators);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
    return item;
  }
  if (node.shortcut && accelerators) {
    const guint keyval = keyvalOf(node.shortcut->code);
    // Ctrl+Shift with "KeyS" becomes the key "s" with the control and shift masks; Alt is the Mod1
    // mask in GDK.
    unsigned modifiers = 0;
    if (node.shortcut->ctrl) modifiers |= GDK_CONTROL_MASK;
    if (node.shortcut->shift) modifiers |= GDK_SHIFT_MASK;
    if (node.shortcut->alt) modifiers |= GDK_MOD1_MASK;
    // A code with no X key keeps its shortcut text but binds nothing.
    if (keyval != GDK_KEY_VoidSymbol) {
      gtk_widget_add_accelerator(item, "activate", accelerators, keyval,
                                 static_cast<GdkModifierType>(modifiers), GTK_ACCEL_VISIBLE);
    }
  }
  auto* data = new ItemData{context, node.key, node.kind, node.action, node.about};
  // From here the closure owns data and frees it through freeItemData() when the item goes.
  g_signal_connect_data(item, "activate", G_CALLBACK(onActivate), data, freeItemData,
                        GConnectFlags(0));
  return item;
}

void appendItems(GtkMenuShell* shell, const std::vector<MenuNode>& nodes,
                 const std::shared_ptr<MenuContext>& context, GtkAccelGroup* accelerators) {
  for (const MenuNode& node : nodes) {
    gtk_menu_shell_append(shell, makeItem(node, context, accelerators));
  }
}

// Null for no web view or one of another backend. Editing actions then do nothing, and popup()
// takes its point relative to the window.
WebKitWebView* viewOf(NativeWebView* webview) {
  auto* gtkView = dynamic_cast<GtkNativeWebView*>(webview);
  return gtkView ? gtkView->view() : nullptr;
}

// Called by GObject when the window drops its data. The widgets are left to their containers; only
// the accelerator group is owned here.
void freeBarState(gpointer data) {
  auto* state = static_cast<BarState*>(data);
  if (state->accelerators) g_object_unref(state->accelerators);
  delete state;
}

// The box that holds the bar above the window's content, made the first time.
BarState& barState(GtkWindow* window) {
  if (auto* state = static_cast<BarState*>(g_object_get_data(G_OBJECT(window), kBarKey))) {
    return *state;
  }
  auto* state = new BarState;
  state->box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  if (GtkWidget* content = gtk_bin_get_child(GTK_BIN(window))) {
    // Removing the content drops the window's reference, which may be the last one, so a temporary
    // one carries it over to the box.
    g_object_ref(content);
    gtk_container_remove(GTK_CONTAINER(window), content);
    // Packed from the end and expanding, so that a bar packed later from the start lands above it
    // and takes just its own height.
    gtk_box_pack_end(GTK_BOX(state->box), content, TRUE, TRUE, 0);
    g_object_unref(content);
  }
  gtk_container_add(GTK_CONTAINER(window), state->box);
  gtk_widget_show(state->box);
  g_object_set_data_full(G_OBJECT(window), kBarKey, state, freeBarState);
  return *state;
}

// Gives the window's focus widget back its focus when it goes. Held by a weak pointer: a
// widget destroyed meanwhile is left alone.
class KeepFocus {
 public:
  // The window itself is not watched, so this object must not outlive it.
  explicit KeepFocus(GtkWindow* window) : window_(window), focus_(gtk_window_get_focus(window)) {
    if (focus_) g_object_add_weak_pointer(G_OBJECT(focus_), reinterpret_cast<gpointer*>(&focus_));
  }
  ~KeepFocus() {
    if (!focus_) return;
    g_object_remove_weak_pointer(G_OBJECT(focus_), reinterpret_cast<gpointer*>(&focus_));
    // Focus is restored only if the widget still sits in this window and has really lost it.
    if (gtk_widget_get_toplevel(focus_) == GTK_WIDGET(window_) &&
        gtk_window_get_focus(window_) != focus_) {
      gtk_widget_grab_focus(focus_);
    }
  }
  KeepFocus(const KeepFocus&) = delete;
  KeepFocus& operator=(const KeepFocus&) = delete;

 private:
  GtkWindow* window_;
  GtkWidget* focus_;
};

// GTK emits a menu's "deactivate" before the picked item's "activate", so destroying the menu at
// once would lose the pick. The extra reference keeps the widget valid until the idle callback
// runs, which then releases it.
void destroyLater(GtkWidget* widget) {
  g_idle_add(
      [](gpointer data) -> gboolean {
        gtk_widget_destroy(GTK_WIDGET(data));
        g_object_unref(data);
        return G_SOURCE_REMOVE;
      },
      g_object_ref(widget));
}

}  // namespace

// Replaces the window's bar. Null items removes it and leaves the content in its box, while an
// empty list installs an empty bar.
Status GtkNativeMenus::setMenuBar(NativeWindow& window, NativeWebView* webview,
                                  const std::vector<MenuNode>* items, MenuEvents events) {
  auto* gtkWindow = dynamic_cast<GtkNativeWindow*>(&window);
  if (!gtkWindow || !gtkWindow->widget()) return Error{"the window is gone"};
  GtkWindow* native = gtkWindow->widget();
  // Moving the content into the bar's box takes the keyboard focus from it, and so does a
  // bar that goes: the widget that had it gets it back, or the first key typed after the
  // bar came would only bring the focus back into the page.
  KeepFocus keep(native);
  BarState& state = barState(native);
  if (state.bar) {
    // The old bar may be the one whose item is being picked right now.
    gtk_widget_hide(state.bar);
    destroyLater(state.bar);
    // Cleared at once, as the old widget is now left to the idle callback and a later call must
    // not handle it again.
    state.bar = nullptr;
  }
  if (state.accelerators) {
    // The window holds a reference of its own; without this call the old shortcuts would go on
    // working next to the new ones.
    gtk_window_remove_accel_group(native, state.accelerators);
    g_object_unref(state.accelerators);
    // Keeps freeBarState() from releasing the group a second time if no new bar follows.
    state.accelerators = nullptr;
  }
  if (!items) return okStatus();

  auto context = std::make_shared<MenuContext>(std::move(events), native, viewOf(webview));
  state.accelerators = gtk_accel_group_new();
  gtk_window_add_accel_group(native, state.accelerators);
  state.bar = gtk_menu_bar_new();
  appendItems(GTK_MENU_SHELL(state.bar), *items, context, state.accelerators);
  gtk_box_pack_start(GTK_BOX(state.box), state.bar, FALSE, FALSE, 0);
  gtk_widget_show_all(state.bar);
  return okStatus();
}

// The point is in physical pixels, measured from the top left of the web view if there is one,
// else of the window. Without a point the menu opens at the pointer. The call returns while the
// menu is still open, and picks arrive through the events.
Status GtkNativeMenus::popup(NativeWindow& window, NativeWebView* webview,
                             const std::vector<MenuNode>& items, std::optional<PhysicalPosition> at,
                             MenuEvents events) {
  auto* gtkWindow = dynamic_cast<GtkNativeWindow*>(&window);
  if (!gtkWindow || !gtkWindow->widget()) return Error{"the window is gone"};
  GtkWindow* native = gtkWindow->widget();
  auto context = std::make_shared<MenuContext>(std::move(events), native, viewOf(webview));

  GtkWidget* menu = gtk_menu_new();
  // No accelerator group: the menu lives only while it is shown, so its shortcuts are display
  // text.
  appendItems(GTK_MENU_SHELL(menu), items, context, nullptr);
  gtk_widget_show_all(menu);
  gtk_menu_attach_to_widget(GTK_MENU(menu), GTK_WIDGET(native), nullptr);
  // The menu goes once it closes, after the picked item has been told.
  g_signal_connect(menu, "deactivate",
                   G_CALLBACK(+[](GtkWidget* shown, gpointer) { destroyLater(shown); }), nullptr);

  // Null until the window is realized; the menu then falls back to the pointer even if a point was
  // given.
  GdkWindow* area = gtk_widget_get_window(GTK_WIDGET(native));
  if (at && area) {
    // GTK works in application pixels: at scale 2 the point 200,100 becomes 100,50.
    const int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(native)));
    GdkRectangle point{at->x / scale, at->y / scale, 1, 1};
    // The client area is what lies below the menu bar, where the page is, so a page can
    // pass its own event coordinates.
    if (WebKitWebView* view = context->view) {
      int x = 0;
      int y = 0;
      // Adds the view's offset in the window: below a bar 30 pixels high, 100,50 becomes 100,80.
      // If the two widgets share no toplevel the call fails and the point stays as it was.
      if (gtk_widget_translate_coordinates(GTK_WIDGET(view), GTK_WIDGET(native), point.x, point.y,
                                           &x, &y)) {
        point.x = x;
        point.y = y;
      }
    }
    // Puts the menu's top left corner on the point. The null event makes GTK use the one being
    // handled.
    gtk_menu_popup_at_rect(GTK_MENU(menu), area, &point, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, nullptr);
  } else {
    gtk_menu_popup_at_pointer(GTK_MENU(menu), nullptr);
  }
  return okStatus();
}

}  // namespace tesvine::platform::gtk
