#pragma once
// The wire form of calls that the bridge's own script world posts with a reply, and of the
// replies.
//
// The posted text is three parts, each of the first two ended by a line feed:
//   <invoke key> LF <the sending document's origin> LF <the call as JSON>
// The bridge world writes the first two; neither can hold a line feed (a Z85 key, a
// serialised origin), so the page's JSON text can never reach into them.
//
// A reply is one text; its first character says what it holds:
//   o<callback> <JSON>           the call's result
//   e<error> <JSON>              the call's error value
//   a<callback> <JSON array>     a result of raw bytes, as their values
//   b<callback> <error> <data>   a result of raw bytes parked under that channel data id,
//                                which the page fetches over the "ipc" scheme
//   r<callback> <error> <size>   a result of raw bytes that travel beside the text, where the
//                                transport carries bytes (the engine's direct-call function);
//                                the page checks their size
//   x<text>                      the text was no call: why, for the page's console

#include <cstdint>
#include <string>
#include <string_view>

#include "support/result.h"

namespace tesvine::bridge {

struct ReplyCallText {
  std::string_view invokeKey;
  std::string_view origin;
  std::string_view call;
};

Result<ReplyCallText> splitReplyCallText(std::string_view text);

std::string resultReply(std::uint32_t callback, std::string_view json);
std::string errorReply(std::uint32_t error, std::string_view json);
std::string bytesReply(std::uint32_t callback, std::string_view jsonArray);
std::string parkedBytesReply(std::uint32_t callback, std::uint32_t error, std::uint32_t dataId);
std::string besideBytesReply(std::uint32_t callback, std::uint32_t error, std::size_t size);
std::string notACallReply(std::string_view why);

}  // namespace tesvine::bridge
