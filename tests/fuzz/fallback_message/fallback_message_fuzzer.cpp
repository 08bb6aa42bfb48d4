// The text a page posts when the call scheme is out of reach.
#include "bridge/fallback_message.h"
#include "bridge/json_text.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto message = tesvine::bridge::parseFallbackMessage(tesvine::fuzz::text(data, size));
  if (message) {
    (void)tesvine::bridge::dumpJson(message->payload);
  } else {
    tesvine::fuzz::require(!message.error().empty());
  }
  return 0;
}
