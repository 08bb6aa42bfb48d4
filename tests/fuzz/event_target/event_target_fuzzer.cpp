// Event targets from JSON and event names from raw text. A target that reads back from its
// own JSON must be the same target; a name that passes the check must be safe between single
// quotes in a script, which the checks below state byte by byte.
#include "commands/event/event_name.h"
#include "commands/event/event_target.h"
#include "fuzz_input.h"
#include "support/utf8.h"

namespace {

using tesvine::fuzz::require;
namespace event = tesvine::commands::event;

void checkName(std::string_view name) {
  auto fromArgument = event::EventName::fromArgument(name);
  auto forEmission = event::EventName::forEmission(name);
  require(fromArgument.ok() == forEmission.ok());
  if (!fromArgument) return;
  require(fromArgument->text() == name);
  for (const char byte : name) {
    const auto c = static_cast<unsigned char>(byte);
    if (c >= 0x80) continue;
    require((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
            c == '-' || c == '/' || c == ':' || c == '_');
  }
  const auto decoded = tesvine::decodeUtf8(name, tesvine::IllFormedUtf8::Stop);
  require(decoded.wellFormed);
  for (const char32_t c : decoded.codePoints) require(c != 0x2028 && c != 0x2029);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = tesvine::fuzz::text(data, size);
  checkName(input);
  if (const auto json = tesvine::fuzz::pageJson(input)) {
    if (auto target = event::eventTargetFromJson(*json)) {
      auto again = event::eventTargetFromJson(event::eventTargetToJson(*target));
      require(again.ok());
      require(again->kind == target->kind && again->label == target->label);
    }
    if (json->is_string()) {
      auto name = tesvine::bridge::convertJson<event::EventName>(*json);
      require(name.ok() == event::isValidEventName(json->get<std::string>()));
    }
  }
  return 0;
}
