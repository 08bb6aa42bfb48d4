// A window record as the window-creation commands receive it from a page.
#include "context/window_settings_reader.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto json = tesvine::fuzz::pageJson(tesvine::fuzz::text(data, size));
  if (!json) return 0;
  auto settings = tesvine::readWindowSettings(*json);
  tesvine::fuzz::require(settings || !settings.error().empty());
  return 0;
}
