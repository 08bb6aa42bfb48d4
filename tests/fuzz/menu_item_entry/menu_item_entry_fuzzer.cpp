// What a page sends to build menus: item entries (nested to any depth), creation options,
// pop-up positions and icons.
#include "commands/menu/menu_description.h"
#include "fuzz_input.h"

namespace {

template <typename T>
void read(const nlohmann::json& value) {
  auto result = tesvine::bridge::convertJson<T>(value);
  tesvine::fuzz::require(result || !result.error().empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto json = tesvine::fuzz::pageJson(tesvine::fuzz::text(data, size));
  if (!json) return 0;
  namespace menu = tesvine::commands::menu;
  read<menu::ItemEntry>(*json);
  read<std::vector<menu::ItemEntry>>(*json);
  read<menu::CreationOptions>(*json);
  read<menu::MenuPosition>(*json);
  read<menu::IconValue>(*json);
  read<menu::PredefinedValue>(*json);
  read<menu::MenuKind>(*json);
  return 0;
}
