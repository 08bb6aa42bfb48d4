#pragma once
// A call's JSON text read by a scan, where it is in the plain form the bridge's own sender
// writes: one object of the members cmd, callback, error, payload and options (null), each
// once, the first three as a string without escapes and as whole numbers, and the invoke-key
// field where asked for. The scan hands back the payload as its text, for the JSON reader to
// read alone, so the envelope is not built into a value that is taken apart again at once.
// Any other form, valid or not, is left to the full reader, whose messages the page gets.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tesvine::bridge {

struct ScannedCall {
  std::string_view command;
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
  std::string_view payload;    // the payload's JSON text, as it stands in the call's text
  std::string_view invokeKey;  // empty unless a key field was asked for
};

// `keyField`: the name of the invoke-key member that the text must hold; empty for none.
// Everything the scan accepts is valid JSON as far as the payload's text is, and reads as
// the full reader reads it.
std::optional<ScannedCall> scanPlainCall(std::string_view text, std::string_view keyField);

}  // namespace tesvine::bridge
