#pragma once
// The JSON text a call's body was read from, kept beside the parsed body: the parsed value
// keeps an object's members sorted by name, so a value that the host passes on unread (an
// event's payload) is taken from the text, where the page's own order is. Copies share the
// text; nothing is copied until a command asks for a member.

#include <memory>
#include <optional>
#include <string_view>

namespace tesvine::bridge {

struct BodyText {
  std::shared_ptr<const void> owner;  // keeps `text` alive
  std::string_view text;              // JSON that parsed without error
  std::string_view member;            // when not empty, the body is this member of `text`

  // The text of the body itself; nothing when no text was kept.
  std::optional<std::string_view> body() const;
};

}  // namespace tesvine::bridge
