#include "context/command_key.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tesvine::contract {
namespace {

TEST(CommandKey, FormatAndParseAgree) {
  const std::vector<CommandKey> keys = {
      {"window", "set_title"}, {"__TESVINE_CHANNEL__", "fetch"}, {"a", "b"}, {"ü", "é"}};
  for (const CommandKey& key : keys) {
    const std::string text = formatCommandKey(key.group, key.command);
    SCOPED_TRACE(text);
    EXPECT_EQ(parseCommandKey(text), key);
    EXPECT_TRUE(isCommandGroupKey(text));
  }
  EXPECT_EQ(formatCommandKey("window", "set_title"), "plugin:window|set_title");
}

// A malformed key must not name some other command: each of these parses to nothing, while
// those with the prefix still count as group keys (and so stay under the access decision).
TEST(CommandKey, MalformedKeysNameNoCommand) {
  const struct {
    const char* key;
    bool groupKey;
  } cases[] = {
      {"", false},
      {"set_title", false},
      {"window|set_title", false},
      {"Plugin:window|set_title", false},
      {" plugin:window|set_title", false},
      {"plugin:", true},
      {"plugin:window", true},
      {"plugin:window|", true},
      {"plugin:|set_title", true},
      {"plugin:|", true},
      {"plugin:window|set_title|more", true},
      {"plugin:window||set_title", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(parseCommandKey(c.key), std::nullopt);
    EXPECT_EQ(isCommandGroupKey(c.key), c.groupKey);
  }
}

}  // namespace
}  // namespace tesvine::contract
