#include "commands/menu/menu_group.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "bridge/arguments.h"
#include "commands/image/image.h"
#include "commands/menu/menu_description.h"
#include "commands/menu/menu_object.h"
#include "commands/menu/menu_state.h"
#include "commands/resource_access.h"
#include "context/application_context.h"
#include "host/app_core.h"

namespace tesvine::commands {
namespace {

using bridge::CallAnswer;
using menu::ItemDescription;
using menu::ItemEntry;
using menu::MenuKind;
using menu::MenuObject;
using platform::MenuAction;
using MenuPtr = std::shared_ptr<MenuObject>;

// A command is accepted only if its name stands here. A new name also needs a branch in run,
// because whatever run does not match goes to itemProperty, whose last branch takes it for
// `set_icon`.
constexpr std::array<std::string_view, 22> kCommands = {
    "new",
    "create_default",
    "append",
    "prepend",
    "insert",
    "remove",
    "remove_at",
    "items",
    "get",
    "popup",
    "set_as_app_menu",
    "set_as_window_menu",
    "text",
    "set_text",
    "is_enabled",
    "set_enabled",
    "set_accelerator",
    "is_checked",
    "set_checked",
    "set_icon",
    "set_as_windows_menu_for_nsapp",
    "set_as_help_menu_for_nsapp",
};

const char* kUnexpectedKind = "unexpected menu item kind";

// One command's work, on the main thread with the model.
class MenuCall {
 public:
  MenuCall(AppCore& core, const bridge::Invocation& invocation)
      : core_(core), invocation_(invocation), args_(invocation), state_(menu::menuState(core)) {}

  Result<nlohmann::json> run();

 private:
  template <typename T>
  Result<T> arg(std::string_view key) const {
    return args_.required<T>(key);
  }

  // `rid` of `kind` in the caller's table.
  Result<MenuPtr> object(ResourceId rid, MenuKind kind) const {
    auto found = findInWebView<MenuObject>(core_, invocation_.webviewLabel, rid);
    // A number that exists but belongs to another kind gets the same error as an unknown number,
    // so callers can rely on the kind they asked for.
    if (!found || (*found)->kind() != kind) return Error{invalidResourceMessage(rid)};
    return found;
  }
  // The object the command acts on, from its `rid` and `kind`.
  Result<MenuPtr> target() const {
    auto rid = arg<ResourceId>("rid");
    if (!rid) return Error{rid.error()};
    auto kind = arg<MenuKind>("kind");
    if (!kind) return Error{kind.error()};
    return object(*rid, *kind);
  }
  // For commands that fit a single kind: the page's `kind` argument is not read, and an object of
  // another kind fails the lookup.
  Result<MenuPtr> targetOfKind(MenuKind kind) const {
    auto rid = arg<ResourceId>("rid");
    if (!rid) return Error{rid.error()};
    return object(*rid, kind);
  }

  // Gives the page an array it can refer to the object by: [rid, id], or [rid, id, kind] when the
  // caller asks for the kind, for example [5, "copy", "MenuItem"].
  Result<nlohmann::json> reference(const MenuPtr& menu, bool withKind) const {
    auto rid = numberInWebView(core_, invocation_.webviewLabel, menu);
    if (!rid) return Error{rid.error()};
    nlohmann::json ref = {*rid, menu->id()};
    if (withKind) ref.push_back(std::string(menu::kindText(menu->kind())));
    return ref;
  }

  // The number is taken atomically and differs for each object made here. It also becomes the id
  // when the page gives none: with nextNumber at 7, the object gets number 7 and id "7", and the
  // next one gets 8.
  MenuPtr make(MenuKind kind, const std::optional<std::string>& id) {
    const std::uint64_t number = state_.nextNumber.fetch_add(1);
    return std::make_shared<MenuObject>(kind, number, id.value_or(std::to_string(number)));
  }
  // Handlers are keyed by id and not by object, so a later item with the same id replaces the
  // earlier handler. Without a handler the map stays as it is, including an entry already there
  // for that id.
  void registerHandler(const MenuPtr& menu, const std::optional<bridge::ChannelId>& handler) {
    if (!handler) return;
    std::lock_guard lock(state_.mutex);
    state_.handlers.insert_or_assign(
        menu->id(), bridge::Channel::page(core_, invocation_.webviewLabel, handler->callback));
  }

  Result<platform::MenuIcon> icon(const menu::IconValue& value) const;
  Result<MenuPtr> build(const ItemDescription& description, MenuKind kind, bool fromOptions);
  Result<std::vector<MenuPtr>> entries(const std::vector<ItemEntry>& list);
  Status place(const MenuPtr& container, std::vector<MenuPtr> items, std::size_t position);

  Result<nlohmann::json> create();
  Result<nlohmann::json> createDefault();
  Result<nlohmann::json> addItems(std::string_view how);
  Result<nlohmann::json> remove(bool atPosition);
  Result<nlohmann::json> listOrGet(bool get);
  Result<nlohmann::json> popup();
  Result<nlohmann::json> setAsMenu(bool forApp);
  Result<nlohmann::json> itemProperty();
  Result<nlohmann::json> checkProperty();

  AppCore& core_;
  const bridge::Invocation& invocation_;
  bridge::Arguments args_;
  menu::MenuState& state_;
};

// A name is passed on unchecked as soon as it is found, while both image forms go on to the size
// check below.
Result<platform::MenuIcon> MenuCall::icon(const menu::IconValue& value) const {
  platform::MenuIcon result;
  if (const auto* name = std::get_if<std::string>(&value.value)) {
    result.name = *name;
    return result;
  }
  if (const auto* rid = std::get_if<ResourceId>(&value.value)) {
    auto image = findInWebView<Image>(core_, invocation_.webviewLabel, *rid);
    if (!image) return Error{image.error()};
    result.image = platform::RgbaImage{(*image)->rgba(), (*image)->width(), (*image)->height()};
  } else {
    result.image = std::get<platform::RgbaImage>(value.value);
  }
  // Both remaining branches have set the image, so it can be dereferenced. The check multiplies in
  // 64 bits to keep large sizes from wrapping; a 16 x 16 icon must bring exactly 1024 bytes.
  const platform::RgbaImage& image = *result.image;
  // Pixels are read as width x height x 4 bytes; anything else cannot be shown.
  if (image.width == 0 || image.height == 0 ||
      static_cast<std::uint64_t>(image.width) * image.height * 4 != image.pixels.size()) {
    return Error{"menu error: the icon's bytes do not fill its width and height"};
  }
  return result;
}

// Makes one object and, for a container, everything below it by way of entries, which calls back
// into build for each new item. Members that do not apply to the kind are ignored, except that a
// predefined item must say which action it stands for.
Result<MenuPtr> MenuCall::build(const ItemDescription& d, MenuKind kind, bool fromOptions) {
  if (kind == MenuKind::Predefined && !d.item) {
    return Error{"invalid args `options` for command `new`: missing field `item`"};
  }
  MenuPtr menu = make(kind, d.id);
  menu->enabled = d.enabled.value_or(true);
  // Only a check item can start checked; for other kinds the member is dropped without an error.
  menu->checked = kind == MenuKind::Check && d.checked.value_or(false);
  if (kind == MenuKind::MenuItem || kind == MenuKind::Check || kind == MenuKind::Icon) {
    menu->accelerator = d.accelerator;
  }
  if (kind == MenuKind::Predefined) {
    menu->action = d.item->action;
    if (d.item->about) {
      menu->about = d.item->about->details;
      if (d.item->about->icon) {
        auto image = icon(*d.item->about->icon);
        if (!image) return Error{image.error()};
        // Only pixels carry over to the about details. An icon given by name leaves them without
        // one.
        if (image->image) menu->about->icon = image->image;
      }
    } else if (menu->action == MenuAction::About) {
      // An About item always ends up with details, even if the page sent none, so they are then
      // present but empty.
      menu->about = platform::AboutDetails{};
    }
    // A text from the page wins, even an empty one; the default is used only when the member is
    // absent.
    menu->text = d.text.value_or(std::string(menu::defaultActionText(menu->action)));
  } else if (kind != MenuKind::Menu) {
    menu->text = d.text.value_or("");
  }
  if ((kind == MenuKind::Icon || kind == MenuKind::Submenu) && d.icon) {
    auto shown = icon(*d.icon);
    if (!shown) return Error{shown.error()};
    menu->icon = std::move(shown).value();
  }
  // An error in any nested item abandons this object too, so the caller receives either a complete
  // tree or an error.
  if (menu->isContainer()) {
    auto items = entries(d.items);
    if (!items) return Error{items.error()};
    menu->items = std::move(items).value();
  }
  // For the object that `new` itself creates, the handler is a separate argument and create
  // registers it. Nested items carry theirs in the description, so they are registered here.
  if (!fromOptions) registerHandler(menu, d.handler);
  return menu;
}

// Turns an `items` array into objects in the same order. An existing object is shared and not
// rebuilt, so one item may sit in several menus and a later change to it concerns them all. The
// first entry that fails ends the work.
Result<std::vector<MenuPtr>> MenuCall::entries(const std::vector<ItemEntry>& list) {
  std::vector<MenuPtr> items;
  items.reserve(list.size());
  for (const ItemEntry& entry : list) {
    if (const auto* existing = std::get_if<menu::ExistingObject>(&entry.value)) {
      auto found = object(existing->rid, existing->kind);
      if (!found) return Error{found.error()};
      items.push_back(std::move(found).value());
    } else {
      const auto& description = std::get<ItemDescription>(entry.value);
      auto made = build(description, description.kind, false);
      if (!made) return Error{made.error()};
      items.push_back(std::move(made).value());
    }
  }
  return items;
}

Status MenuCall::place(const MenuPtr& container, std::vector<MenuPtr> items, std::size_t position) {
  if (!container->isContainer()) return Error{kUnexpectedKind};
  for (const MenuPtr& item : items) {
    // A menu inside itself would have no end to show.
    if (item->holds(container.get())) return Error{"menu error: a menu cannot contain itself"};
  }
  if (position > container->items.size()) {
    return Error{"menu error: position " + std::to_string(position) +
                 " is past the end of the menu"};
  }
  const auto at = container->items.begin() + static_cast<std::ptrdiff_t>(position);
  const std::size_t count = items.size();
  container->items.insert(at, std::make_move_iterator(items.begin()),
                          std::make_move_iterator(items.end()));
  // The container may sit deep inside a menu bar: every menu it reaches counts.
  Status nested = menu::checkNesting(*container);
  if (nested) nested = menu::checkShownNesting(core_);
  if (!nested) {
    const auto first = container->items.begin() + static_cast<std::ptrdiff_t>(position);
    container->items.erase(first, first + static_cast<std::ptrdiff_t>(count));
  }
  return nested;
}

Result<nlohmann::json> MenuCall::create() {
  auto kind = arg<MenuKind>("kind");
  if (!kind) return Error{kind.error()};
  auto options = args_.optional<menu::CreationOptions>("options");
  if (!options) return Error{options.error()};
  auto handler = args_.channel("handler");
  if (!handler) return Error{handler.error()};
  const ItemDescription fields = *options ? (*options)->fields : ItemDescription{};
  auto made = build(fields, *kind, true);
  if (!made) return Error{made.error()};
  // Items given as existing objects may bring their own levels along.
  if (Status nested = menu::checkNesting(**made); !nested) return Error{nested.error()};
  auto rid = keepInWebView(core_, invocation_.webviewLabel, *made);
  if (!rid) return Error{rid.error()};
  registerHandler(*made, *handler);
  return nlohmann::json{*rid, (*made)->id()};
}

// Describes the default menu in the same form the page would use and sends it through build, so
// both follow the same rules. Only the Window and Help submenus have fixed ids; the other objects
// take their number as id.
Result<nlohmann::json> MenuCall::createDefault() {
  const AppConfiguration& configuration = core_.context().configuration;
  auto predefined = [](MenuAction action) {
    ItemDescription d;
    d.kind = MenuKind::Predefined;
    // No about details and no text are given, so build fills in the action's default text.
    d.item = menu::PredefinedValue{action, std::nullopt};
    return ItemEntry{d};
  };
  auto submenu = [](std::string text, std::optional<std::string> id, std::vector<ItemEntry> items) {
    ItemDescription d;
    d.kind = MenuKind::Submenu;
    d.text = std::move(text);
    d.id = std::move(id);
    d.items = std::move(items);
    return d;
  };
  menu::AboutDescription about;
  about.details.name = configuration.productName;
  about.details.version = configuration.version;
  ItemDescription aboutItem;
  aboutItem.kind = MenuKind::Predefined;
  aboutItem.item = menu::PredefinedValue{MenuAction::About, about};

  ItemDescription bar;
  bar.kind = MenuKind::Menu;
  bar.items = {
      ItemEntry{submenu("File", std::nullopt,
                        {predefined(MenuAction::CloseWindow), predefined(MenuAction::Quit)})},
      ItemEntry{submenu("Edit", std::nullopt,
                        {predefined(MenuAction::Undo), predefined(MenuAction::Redo),
                         predefined(MenuAction::Separator), predefined(MenuAction::Cut),
                         predefined(MenuAction::Copy), predefined(MenuAction::Paste),
                         predefined(MenuAction::SelectAll)})},
      ItemEntry{submenu("Window", std::string(MenuGroup::kDefaultWindowSubmenuId),
                        {predefined(MenuAction::Minimize), predefined(MenuAction::Maximize),
                         predefined(MenuAction::CloseWindow)})},
      ItemEntry{
          submenu("Help", std::string(MenuGroup::kDefaultHelpSubmenuId), {ItemEntry{aboutItem}})},
  };
  auto made = build(bar, MenuKind::Menu, true);
  if (!made) return Error{made.error()};
  return reference(*made, false);
}

// Handles `append`, `prepend` and `insert`, which differ only in the position. It stays 0 for
// `prepend`, is read from the page for `insert` and is set to the end for `append`.
Result<nlohmann::json> MenuCall::addItems(std::string_view how) {
  auto container = target();
  if (!container) return Error{container.error()};
  auto list = arg<std::vector<ItemEntry>>("items");
  if (!list) return Error{list.error()};
  std::size_t position = 0;
  if (how == "insert") {
    auto at = arg<std::size_t>("position");
    if (!at) return Error{at.error()};
    position = *at;
  }
  // place checks this as well, but entries registers handlers as it builds, so a target that
  // cannot hold items is refused before that starts.
  if (!(*container)->isContainer()) return Error{kUnexpectedKind};
  auto items = entries(*list);
  if (!items) return Error{items.error()};
  if (how == "append") position = (*container)->items.size();
  if (Status placed = place(*container, std::move(items).value(), position); !placed) {
    return Error{placed.error()};
  }
  if (Status shown = menu::showMenuBars(core_); !shown) return Error{shown.error()};
  return nlohmann::json(nullptr);
}

// Removes by position or by object. Only the menu's own entry goes; the object lives on as long as
// something else shares it.
Result<nlohmann::json> MenuCall::remove(bool atPosition) {
  auto container = target();
  if (!container) return Error{container.error()};
  if (!(*container)->isContainer()) return Error{kUnexpectedKind};
  // This must be a reference to the container's own list, as erasing from a copy would leave the
  // menu unchanged.
  auto& items = (*container)->items;
  if (atPosition) {
    auto position = arg<std::size_t>("position");
    if (!position) return Error{position.error()};
    // Unlike `insert`, a position past the end is no error here and answers null. With 3 items,
    // position 3 already counts as past the end.
    if (*position >= items.size()) return nlohmann::json(nullptr);
    // Keeps the object alive after the erase, since its reference is still needed for the answer.
    MenuPtr removed = items[*position];
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(*position));
    if (Status shown = menu::showMenuBars(core_); !shown) return Error{shown.error()};
    return reference(removed, true);
  }
  auto item = arg<menu::ExistingObject>("item");
  if (!item) return Error{item.error()};
  auto found = object(item->rid, item->kind);
  if (!found) return Error{found.error()};
  // Compares the pointers and not the ids. If the same object was added twice, only its first
  // entry is removed.
  auto it = std::find(items.begin(), items.end(), *found);
  if (it == items.end()) return Error{"menu error: the item is not in this menu"};
  items.erase(it);
  if (Status shown = menu::showMenuBars(core_); !shown) return Error{shown.error()};
  return nlohmann::json(nullptr);
}

// `items` lists the direct entries and `get` looks for an id among them. Neither goes down into
// submenus.
Result<nlohmann::json> MenuCall::listOrGet(bool get) {
  auto container = target();
  if (!container) return Error{container.error()};
  std::optional<std::string> id;
  if (get) {
    auto wanted = arg<std::string>("id");
    if (!wanted) return Error{wanted.error()};
    id = *wanted;
  }
  if (!(*container)->isContainer()) return Error{kUnexpectedKind};
  nlohmann::json list = nlohmann::json::array();
  for (const MenuPtr& item : (*container)->items) {
    if (id && item->id() != *id) continue;
    auto ref = reference(item, true);
    if (!ref) return Error{ref.error()};
    // Ids need not be unique, so the first match in menu order is the answer.
    if (id) return ref;
    list.push_back(std::move(ref).value());
  }
  return id ? nlohmann::json(nullptr) : list;
}

Result<nlohmann::json> MenuCall::popup() {
  auto menu = target();
  if (!menu) return Error{menu.error()};
  if (!(*menu)->isContainer()) return Error{kUnexpectedKind};
  auto label = args_.optional<std::string>("window");
  if (!label) return Error{label.error()};
  auto at = args_.optional<menu::MenuPosition>("at");
  if (!at) return Error{at.error()};
  const std::string windowLabel = label->value_or(invocation_.windowLabel);
  auto window = core_.nativeWindow(windowLabel);
  // An unknown window is not an error: nothing is shown and the answer is null.
  if (!window) return nlohmann::json(nullptr);
  // Stays empty when the page gives no `at`, leaving the place to showPopup.
  std::optional<platform::PhysicalPosition> position;
  if (*at) {
    // Logical positions are multiplied by the window's scale factor, physical ones are taken as
    // they are. At scale 1.5, a logical x of 101 becomes 151.5 and is rounded to 152.
    const double scale = (*at)->logical ? window->scaleFactor() : 1.0;
    auto pixel = [scale](double value) {
      constexpr double kLimit = std::numeric_limits<std::int32_t>::max();
      // The clamp has to come before the cast, because converting a double outside the range of
      // int32 is undefined behaviour.
      return static_cast<std::int32_t>(std::clamp(std::round(value * scale), -kLimit, kLimit));
    };
    position = platform::PhysicalPosition{pixel((*at)->x), pixel((*at)->y)};
  }
  if (Status shown = menu::showPopup(core_, windowLabel, *menu, position); !shown) {
    return Error{shown.error()};
  }
  return nlohmann::json(nullptr);
}

Result<nlohmann::json> MenuCall::setAsMenu(bool forApp) {
  auto menu = targetOfKind(MenuKind::Menu);
  if (!menu) return Error{menu.error()};
  if (Status nested = menu::checkNesting(**menu); !nested) return Error{nested.error()};
  MenuPtr previous;
  if (forApp) {
    previous = std::exchange(state_.appMenu, *menu);
  } else {
    auto label = args_.optional<std::string>("window");
    if (!label) return Error{label.error()};
    const std::string windowLabel = label->value_or(invocation_.windowLabel);
    if (!core_.nativeWindow(windowLabel)) return nlohmann::json(nullptr);
    MenuPtr& slot = state_.windowMenus[windowLabel];
    previous = std::exchange(slot, *menu);
  }
  if (Status shown = menu::showMenuBars(core_); !shown) return Error{shown.error()};
  if (!previous) return nlohmann::json(nullptr);
  return reference(previous, false);
}

// Reads or sets one property. Getters return early without refreshing the menu bars, and setters
// read their argument completely before they assign, so a bad value leaves the item as it was.
Result<nlohmann::json> MenuCall::itemProperty() {
  const std::string& command = invocation_.command;
  auto item = target();
  if (!item) return Error{item.error()};
  MenuObject& object = **item;
  const MenuKind kind = object.kind();
  if (kind == MenuKind::Menu) return Error{kUnexpectedKind};
  if (command == "text") return nlohmann::json(object.text);
  if (command == "is_enabled") return nlohmann::json(object.enabled);
  if (command == "set_text") {
    auto text = arg<std::string>("text");
    if (!text) return Error{text.error()};
    object.text = *text;
  } else if (command == "set_enabled") {
    auto enabled = arg<bool>("enabled");
    if (!enabled) return Error{enabled.error()};
    object.enabled = *enabled;
  } else if (command == "set_accelerator") {
    if (kind != MenuKind::MenuItem && kind != MenuKind::Check && kind != MenuKind::Icon) {
      return Error{kUnexpectedKind};
    }
    auto accelerator = args_.optional<menu::Accelerator>("accelerator");
    if (!accelerator) return Error{accelerator.error()};
    // An empty optional is assigned too, which takes the accelerator away.
    object.accelerator = *accelerator;
  } else {  // set_icon
    if (kind != MenuKind::Icon && kind != MenuKind::Submenu) return Error{kUnexpectedKind};
    auto value = args_.optional<menu::IconValue>("icon");
    if (!value) return Error{value.error()};
    // Stays empty when no icon is given, so the assignment below then clears the old one.
    std::optional<platform::MenuIcon> shown;
    if (*value) {
      auto made = icon(**value);
      if (!made) return Error{made.error()};
      shown = std::move(made).value();
    }
    object.icon = std::move(shown);
  }
  if (Status shown = menu::showMenuBars(core_); !shown) return Error{shown.error()};
  return nlohmann::json(nullptr);
}

Result<nlohmann::json> MenuCall::checkProperty() {
  // The kind is fixed here, so asking about any other item fails as an invalid resource.
  auto item = targetOfKind(MenuKind::Check);
  if (!item) return Error{item.error()};
  if (invocation_.command == "is_checked") return nlohmann::json((*item)->checked);
  auto checked = arg<bool>("checked");
  if (!checked) return Error{checked.error()};
  (*item)->checked = *checked;
  if (Status shown = menu::showMenuBars(core_); !shown) return Error{shown.error()};
  return nlohmann::json(nullptr);
}

Result<nlohmann::json> MenuCall::run() {
  const std::string& command = invocation_.command;
  if (command == "new") return create();
  if (command == "create_default") return createDefault();
  if (command == "append" || command == "prepend" || command == "insert") {
    return addItems(command);
  }
  if (command == "remove" || command == "remove_at") return remove(command == "remove_at");
  if (command == "items" || command == "get") return listOrGet(command == "get");
  if (command == "popup") return popup();
  if (command == "set_as_app_menu" || command == "set_as_window_menu") {
    return setAsMenu(command == "set_as_app_menu");
  }
  if (command == "is_checked" || command == "set_checked") return checkProperty();
  if (command == "set_as_windows_menu_for_nsapp" || command == "set_as_help_menu_for_nsapp") {
    // Roles of another operating system's application menu.
    return nlohmann::json(nullptr);
  }
  // Reached by the text, enabled, accelerator and icon commands, which itemProperty tells apart by
  // name.
  return itemProperty();
}

}  // namespace

// Returns false only for a name outside kCommands. True means the command was taken, even if it
// later fails, as errors travel through the resolver.
bool MenuGroup::handle(AppCore& core, bridge::Invocation invocation) {
  if (std::find(kCommands.begin(), kCommands.end(), invocation.command) == kCommands.end()) {
    return false;
  }
  // The model and the native menus belong to the main thread.
  std::weak_ptr<AppCore> weak = core.weak_from_this();
  // Copied before the invocation is moved into the task, so that a failed post can still be
  // answered below.
  const bridge::Resolver resolver = invocation.resolver;
  Status posted = core.runOnMainThread([weak, invocation = std::move(invocation)] {
    // The task holds only a weak pointer and so does not prolong the core's life. If the core is
    // gone by the time it runs, the call ends without an answer.
    auto alive = weak.lock();
    if (!alive) return;
    Result<nlohmann::json> result = MenuCall(*alive, invocation).run();
    invocation.resolver.resolve(result ? CallAnswer::value(*result)
                                       : CallAnswer::error(result.error()));
  });
  if (!posted) resolver.resolve(CallAnswer::error(posted.error()));
  return true;
}

}  // namespace tesvine::commands
