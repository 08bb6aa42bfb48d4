// Menu shortcuts as a page writes them. A shortcut that parses, written back with its
// modifier names and its key's code name, parses to the same shortcut.
#include <string>

#include "commands/menu/accelerator.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace menu = tesvine::commands::menu;
  auto accelerator = menu::parseAccelerator(tesvine::fuzz::text(data, size));
  if (!accelerator) {
    tesvine::fuzz::require(!accelerator.error().empty());
    return 0;
  }
  (void)menu::shownText(*accelerator);
  (void)menu::labelWithAccelerator("Item", *accelerator);
  std::string written;
  if (menu::hasModifier(accelerator->modifiers, menu::Modifier::Alt)) written += "Alt+";
  if (menu::hasModifier(accelerator->modifiers, menu::Modifier::Ctrl)) written += "Ctrl+";
  if (menu::hasModifier(accelerator->modifiers, menu::Modifier::Shift)) written += "Shift+";
  if (menu::hasModifier(accelerator->modifiers, menu::Modifier::Meta)) written += "Super+";
  written += menu::keyCodeName(accelerator->key);
  auto again = menu::parseAccelerator(written);
  tesvine::fuzz::require(again.ok() && *again == *accelerator);
  return 0;
}
