/*
 * Finds a command's arguments in its call body and words the errors for those that are absent or
 * unusable. The typed readers, `passedOn` and `channel` all reach the body through `lookup`, so
 * they agree on what counts as missing.
 */
#include "bridge/arguments.h"

#include "bridge/json_member_text.h"
#include "bridge/json_text.h"
#include "bridge/page_json_reader.h"
#include "context/page_contract.h"

namespace tesvine::bridge {

// Success with a null pointer means an absent optional argument, which differs from a pointer to a
// JSON null. A bytes body is an error even for an optional key, while JSON that is not an object
// counts as having no members.
Result<const nlohmann::json*> Arguments::lookup(std::string_view key, bool optional) const {
  if (key.empty() && !optional) {
    return Error{wrap(
        key, "command " + command_ + " has an argument with no name with a non-optional value")};
  }
  const auto* json = std::get_if<nlohmann::json>(&body_);
  if (!json) {
    return Error{wrap(key, "command " + command_ + " expected a value for key " + std::string(key) +
                               " but the IPC call used a bytes payload")};
  }
  if (json->is_object()) {
    const auto member = json->find(key);
    if (member != json->end()) return &*member;
  }
  if (optional) return static_cast<const nlohmann::json*>(nullptr);
  return Error{wrap(key, "command " + command_ + " missing required key " + std::string(key))};
}

Result<std::string> Arguments::passedOn(std::string_view key) const {
  auto value = lookup(key, true);
  if (!value) return Error{value.error()};
  // The pointer test must come first, as an absent member has nothing to dereference.
  if (*value == nullptr || (*value)->is_null()) return std::string("null");
  if (const auto body = bodyText_.body()) {
    if (const auto text = memberText(*body, key)) return std::string(*text);
  }
  // A body made without its text (the host's own calls): the parsed value, which keeps its
  // members in the order of their names.
  return dumpJson(plainJson(**value));
}

std::string Arguments::wrap(std::string_view key, std::string_view message) const {
  return "invalid args `" + std::string(key) + "` for command `" + command_ +
         "`: " + std::string(message);
}

Result<ChannelId> Arguments::channel(std::string_view key) const {
  auto text = required<std::string>(key);
  if (!text) return Error{text.error()};
  auto id = parseChannelId(*text);
  if (!id) {
    return Error{"invalid channel value `" + *text + "`, expected a string in the `" +
                 std::string(contract::kChannelPrefix) + "ID` format"};
  }
  return id;
}

}  // namespace tesvine::bridge
