#pragma once
// Finding a member's value in a JSON object's text, so that the host can pass a value on as
// the page wrote it. The parsed value keeps an object's members sorted by name; the text is
// the only place where the page's own order is kept.

#include <optional>
#include <string_view>

namespace tesvine::bridge {

// The text of the value of member `key` of the object `objectText`: the last such member
// when the key repeats, as the parsed value keeps the last. Nothing when the text is no
// object or has no such member. The text must be JSON that parsed without error; other text
// gives nothing or some part of itself, never a read beyond its end. One pass over the text.
std::optional<std::string_view> memberText(std::string_view objectText, std::string_view key);

}  // namespace tesvine::bridge
