/*
 * Hands out a body's kept text, whole or cut down to one member.
 */
#include "bridge/body_text.h"

#include "bridge/json_member_text.h"

namespace tesvine::bridge {

std::optional<std::string_view> BodyText::body() const {
  if (!owner) return std::nullopt;
  if (member.empty()) return text;
  return memberText(text, member);
}

}  // namespace tesvine::bridge
