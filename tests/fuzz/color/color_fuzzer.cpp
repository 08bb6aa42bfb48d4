// Colours: the raw text as a hexadecimal colour, and as JSON for the other forms.
#include "context/color_reader.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = tesvine::fuzz::text(data, size);
  auto hex = tesvine::parseHexColor(input);
  tesvine::fuzz::require(hex || !hex.error().empty());
  if (const auto json = tesvine::fuzz::pageJson(input)) {
    auto color = tesvine::readColor(*json);
    tesvine::fuzz::require(color || !color.error().empty());
    auto optional = tesvine::readOptionalColor(*json);
    tesvine::fuzz::require(optional.ok() == (color.ok() || json->is_null()));
  }
  return 0;
}
