/*
 * Takes apart the text of a posted call and builds the texts that answer it. splitReplyCallText
 * serves the way in and copies nothing. The builders whose reply names a callback go through
 * tagged, so tag, id and one space have the same layout in each; notACallReply has no id to name.
 */
#include "bridge/reply_message.h"

#include <charconv>

namespace tesvine::bridge {
namespace {

// Ten characters hold the largest id, 4294967295, so std::to_chars cannot run out of room. An id
// of 7 with tag 'o' and the text null gives "o7 null".
std::string tagged(char tag, std::uint32_t id, std::string_view rest) {
  char digits[10];
  const auto end = std::to_chars(digits, digits + sizeof digits, id).ptr;
  std::string reply;
  reply.reserve(1 + static_cast<std::size_t>(end - digits) + 1 + rest.size());
  reply += tag;
  reply.append(digits, end);
  reply += ' ';
  reply += rest;
  return reply;
}

}  // namespace

Result<ReplyCallText> splitReplyCallText(std::string_view text) {
  const auto keyEnd = text.find('\n');
  if (keyEnd == std::string_view::npos) return Error{"the message has no invoke key line"};
  const auto originEnd = text.find('\n', keyEnd + 1);
  if (originEnd == std::string_view::npos) return Error{"the message has no origin line"};
  // The views point into `text`, which must outlive them. Line feeds after the second one stay
  // part of the call.
  return ReplyCallText{
      .invokeKey = text.substr(0, keyEnd),
      .origin = text.substr(keyEnd + 1, originEnd - keyEnd - 1),
      .call = text.substr(originEnd + 1),
  };
}

std::string resultReply(std::uint32_t callback, std::string_view json) {
  return tagged('o', callback, json);
}

std::string errorReply(std::uint32_t error, std::string_view json) {
  return tagged('e', error, json);
}

std::string bytesReply(std::uint32_t callback, std::string_view jsonArray) {
  return tagged('a', callback, jsonArray);
}

std::string parkedBytesReply(std::uint32_t callback, std::uint32_t error, std::uint32_t dataId) {
  return tagged('b', callback, std::to_string(error) + " " + std::to_string(dataId));
}

std::string besideBytesReply(std::uint32_t callback, std::uint32_t error, std::size_t size) {
  return tagged('r', callback, std::to_string(error) + " " + std::to_string(size));
}

std::string notACallReply(std::string_view why) {
  return "x" + std::string(why);
}

}  // namespace tesvine::bridge
