#pragma once
// The key that names one command of a command group: "plugin:<group>|<command>". Pages send
// it with every call and the access policy is keyed by it, so its form lives here alone.

#include <optional>
#include <string>
#include <string_view>

#include "context/page_contract.h"

namespace tesvine::contract {

inline constexpr std::string_view kCommandKeyPrefix = "plugin:";
inline constexpr char kCommandKeySeparator = '|';

struct CommandKey {
  std::string_view group;
  std::string_view command;
  bool operator==(const CommandKey&) const = default;
};

// Whether `key` is addressed to a command group at all, well formed or not. Such keys are
// always subject to the access decision, so a malformed one is refused rather than treated
// as an application command.
constexpr bool isCommandGroupKey(std::string_view key) {
  return key.starts_with(kCommandKeyPrefix);
}

// Group and command of a well-formed key: the prefix, a non-empty group, one separator and a
// non-empty command. Anything else (no separator, a second one, an empty part) is nothing.
constexpr std::optional<CommandKey> parseCommandKey(std::string_view key) {
  if (!isCommandGroupKey(key)) return std::nullopt;
  const std::string_view rest = key.substr(kCommandKeyPrefix.size());
  const std::size_t separator = rest.find(kCommandKeySeparator);
  if (separator == std::string_view::npos) return std::nullopt;
  const CommandKey parsed{rest.substr(0, separator), rest.substr(separator + 1)};
  if (parsed.group.empty() || parsed.command.empty()) return std::nullopt;
  if (parsed.command.find(kCommandKeySeparator) != std::string_view::npos) return std::nullopt;
  return parsed;
}

inline std::string formatCommandKey(std::string_view group, std::string_view command) {
  std::string key;
  key.reserve(kCommandKeyPrefix.size() + group.size() + 1 + command.size());
  key += kCommandKeyPrefix;
  key += group;
  key += kCommandKeySeparator;
  key += command;
  return key;
}

// Pages write this key out in full, so it is spelled as a literal and held to the form here.
static_assert(parseCommandKey(kChannelFetchCommand) == CommandKey{kChannelGroup, "fetch"});

}  // namespace tesvine::contract
