/*
 * Renders the scripts that a document receives from the bridge and from the path, event and window
 * groups, and checks the resulting text. The RenderedScripts tests look for exact substrings,
 * starting from linuxOptions() and changing the fields that a case is about. The WithNode tests
 * hand rendered text to a JavaScript engine, to see that it compiles and that embedded values come
 * back unchanged. allScripts() feeds both the placeholder check and the compile check, so a script
 * added there is covered by the two.
 */
#include "bridge/page_scripts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "commands/event/event_group.h"
#include "commands/path/path_group.h"
#include "commands/window/window_group.h"
#include "context/page_contract.h"

namespace tesvine::bridge {
namespace {

// Holds no quote and no backslash, so escaping leaves it as it is and the tests can search for it
// directly.
constexpr std::string_view kKey = "rQ>k3$Wz]9x*Fb.0-!aZ";

// Leaves freezePrototypes at its default; PrototypeFreezeOnlyWhenEnabled relies on that default
// being off.
BridgeScriptOptions linuxOptions() {
  BridgeScriptOptions options;
  options.osName = "linux";
  options.protocolScheme = "http";
  options.invokeKey = std::string(kKey);
  options.windowLabel = "main";
  options.webviewLabel = "main";
  return options;
}

// The search resumes one byte after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t occurrences(std::string_view text, std::string_view needle) {
  std::size_t count = 0;
  for (auto at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

bool contains(std::string_view text, std::string_view needle) {
  return text.find(needle) != std::string_view::npos;
}

// Every script a document receives, for both operating systems and both freeze settings.
std::vector<std::string> allScripts() {
  std::vector<std::string> scripts;
  for (const char* os : {"linux", "windows"}) {
    // Seven scripts for each of the four combinations, 28 in all. The group scripts do not depend
    // on the freeze setting, so they appear twice per system.
    for (bool freeze : {false, true}) {
      auto options = linuxOptions();
      options.osName = os;
      options.freezePrototypes = freeze;
      const bridge::ScriptEnvironment environment{os, "http"};
      scripts.push_back(renderBootstrapScript());
      scripts.push_back(renderMessageSenderScript(options));
      scripts.push_back(renderMetadataScript(options));
      scripts.push_back(renderBundleScript(options));
      scripts.push_back(commands::PathGroup().initScript(environment));
      scripts.push_back(commands::EventGroup().initScript(environment));
      scripts.push_back(commands::WindowGroup().initScript(environment));
    }
  }
  return scripts;
}

// The text passes two parsers, the script's string literal and then JSON.parse, so a backslash
// that belongs to the JSON must be doubled and an apostrophe needs one of its own. U+2028 and
// U+2029 become escapes, while U+2026, which shares their first two UTF-8 bytes, must pass
// unchanged.
TEST(JsonParseExpression, EscapesWhatWouldEndOrAlterTheLiteral) {
  const struct {
    std::string json;
    std::string expression;
  } cases[] = {
      {R"("plain")", R"(JSON.parse('"plain"'))"},
      {R"("it's")", R"(JSON.parse('"it\'s"'))"},
      {R"("a\"b\\c")", R"(JSON.parse('"a\\"b\\\\c"'))"},
      {"[1,\n2]\r", R"(JSON.parse('[1,\n2]\r'))"},
      {"\"\xE2\x80\xA8|\xE2\x80\xA9|\xE2\x80\xA6\"",
       "JSON.parse('\"\\u2028|\\u2029|\xE2\x80\xA6\"')"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(jsonParseExpression(c.json), c.expression) << c.json;
  }
}

TEST(RenderedScripts, EmbedEveryValueAndLeaveNoPlaceholder) {
  for (const auto& script : allScripts()) {
    EXPECT_FALSE(contains(script, "__RENDER_")) << script;
    EXPECT_FALSE(script.empty());
  }
}

TEST(RenderedScripts, MessageSenderHoldsTheKeyOnlyInItsJsonParseExpression) {
  const auto script = renderMessageSenderScript(linuxOptions());
  EXPECT_EQ(occurrences(script, kKey), 1u);
  // Both counts are one, so the single copy of the key is the one inside the expression. A second
  // copy elsewhere in the script would raise the first count.
  EXPECT_EQ(occurrences(script, "JSON.parse('\"" + std::string(kKey) + "\"')"), 1u);

  // A key holding the characters that need escaping still cannot leave its literal.
  auto options = linuxOptions();
  // The key is the five characters a'b\c. JSON doubles the backslash, then the string literal
  // doubles both of those to four and puts one before the apostrophe.
  options.invokeKey = "a'b\\c";
  EXPECT_TRUE(contains(renderMessageSenderScript(options), R"(JSON.parse('"a\'b\\\\c"'))"));

  for (auto name : {contract::kInvokeKeyHeader, contract::kCallbackHeader, contract::kErrorHeader,
                    contract::kAnswerStatusHeader, contract::kInvokeKeyField,
                    contract::kSerializationHook, contract::kBridgeObject}) {
    EXPECT_TRUE(contains(script, name)) << name;
  }
}

TEST(RenderedScripts, MessageSenderRefusesPostedTextsOverTheHostsLimit) {
  const auto script = renderMessageSenderScript(linuxOptions());
  // A JSON number has no quotes, so the digits stand directly between the apostrophes. This ties
  // the page's limit to the constant that the host uses.
  EXPECT_TRUE(contains(script, "const maxPostedBytes = JSON.parse('" +
                                   std::to_string(contract::kMaxIncomingBytes) + "')"));
}

TEST(RenderedScripts, MetadataCarriesTheLabelsAsJsonStrings) {
  auto options = linuxOptions();
  options.windowLabel = "settings/panel";
  options.webviewLabel = "odd\"label";
  const auto script = renderMetadataScript(options);
  // These labels are written as plain JSON string literals without JSON.parse, so the quote in the
  // second one needs a single backslash.
  EXPECT_TRUE(contains(script, "currentWindow: Object.freeze({ label: \"settings/panel\" })"));
  EXPECT_TRUE(contains(script, "currentWebview: Object.freeze({ label: \"odd\\\"label\" })"));

  // The byte FF cannot occur in UTF-8. It comes out as U+FFFD, encoded EF BF BD, so a malformed
  // label still gives a script.
  options.windowLabel = "bad\xFF";
  EXPECT_TRUE(contains(renderMetadataScript(options), "\"bad\xEF\xBF\xBD\""));
}

TEST(RenderedScripts, PrototypeFreezeOnlyWhenEnabled) {
  auto options = linuxOptions();
  EXPECT_FALSE(contains(renderBundleScript(options), "Object.freeze(Object.prototype)"));
  options.freezePrototypes = true;
  EXPECT_EQ(occurrences(renderBundleScript(options), "Object.freeze(Object.prototype)"), 1u);
}

TEST(RenderedScripts, OperatingSystemAndProtocolForms) {
  auto options = linuxOptions();
  auto bundle = renderBundleScript(options);
  EXPECT_TRUE(contains(bundle, R"(const osName = JSON.parse('"linux"'))"));
  EXPECT_TRUE(contains(bundle, R"(const protocolScheme = JSON.parse('"http"'))"));
  EXPECT_TRUE(contains(bundle, R"(deepFreeze(JSON.parse('{"pattern":"brownfield"}')))"));

  options.osName = "windows";
  options.protocolScheme = "https";
  bundle = renderBundleScript(options);
  EXPECT_TRUE(contains(bundle, R"(const osName = JSON.parse('"windows"'))"));
  EXPECT_TRUE(contains(bundle, R"(const protocolScheme = JSON.parse('"https"'))"));

  const bridge::ScriptEnvironment onLinux{"linux", "http"};
  const bridge::ScriptEnvironment onWindows{"windows", "http"};
  const auto linuxPath = commands::PathGroup().initScript(onLinux);
  EXPECT_TRUE(contains(linuxPath, R"(sep: JSON.parse('"/"'), delimiter: JSON.parse('":"'))"));
  const auto windowsPath = commands::PathGroup().initScript(onWindows);
  // One backslash becomes two in the JSON text and four in the string literal around it.
  EXPECT_TRUE(contains(windowsPath, R"(sep: JSON.parse('"\\\\"'), delimiter: JSON.parse('";"'))"));

  EXPECT_TRUE(
      contains(commands::WindowGroup().initScript(onLinux), R"(osName = JSON.parse('"linux"'))"));
  EXPECT_TRUE(contains(commands::WindowGroup().initScript(onWindows),
                       R"(osName = JSON.parse('"windows"'))"));
}

// Checks that the names occur in the scripts, not how they are used. Taking them from the contract
// makes a renamed constant fail here when a script still spells the old name.
TEST(RenderedScripts, UseTheNamesThePageReliesOn) {
  const auto environment = bridge::ScriptEnvironment{"linux", "http"};
  const auto bootstrap = renderBootstrapScript();
  EXPECT_TRUE(contains(bootstrap, contract::kPageMarker));
  EXPECT_TRUE(contains(bootstrap, contract::kBridgeObject));
  const auto bundle = renderBundleScript(linuxOptions());
  EXPECT_TRUE(contains(bundle, contract::kPatternMember));
  EXPECT_TRUE(contains(bundle, contract::kListenersObject));
  EXPECT_TRUE(contains(bundle, contract::kListenersFunction));
  const auto events = commands::EventGroup().initScript(environment);
  EXPECT_TRUE(contains(events, contract::kEventInternals));
  EXPECT_TRUE(contains(events, contract::kListenersObject));
  EXPECT_TRUE(
      contains(commands::WindowGroup().initScript(environment), contract::kDragRegionAttribute));
  EXPECT_TRUE(contains(commands::PathGroup().initScript(environment), contract::kBridgeObject));
}

// The checks below need a JavaScript engine; node is part of the test environment.
class WithNode : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("node --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "node not found";
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tesvine-scripts-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs the string's writable buffer,
    // and pattern then holds the real path.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  // GoogleTest calls this after a skipped or failed SetUp as well. directory_ is then still empty
  // and nothing is removed; the error_code overload keeps a failed removal from throwing.
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  std::filesystem::path write(const std::string& name, const std::string& text) {
    auto path = directory_ / name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before node is asked to read it.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Runs node with the given arguments; returns its exit status and standard output.
  std::pair<int, std::string> node(const std::string& arguments) {
    std::string out;
    // Standard error is merged into the output so that node's own message shows up in a failed
    // check. A shell splits the arguments at spaces, which is how the caller passes several files.
    FILE* pipe = popen(("node " + arguments + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return {-1, out};
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
      out.append(buffer.data(), n);
    }
    // pclose gives the wait status, in which an exit code of 1 is usually 256, so callers compare
    // it with 0 only. The pipe has been read to its end by now.
    return {pclose(pipe), out};
  }

  std::filesystem::path directory_;
};

TEST_F(WithNode, JsonParseExpressionGivesBackTheValue) {
  const nlohmann::json values = {
      "it's a \\ back'slash\\'",
      "line\nbreak\r\ncarriage \xE2\x80\xA8 and \xE2\x80\xA9 separators",
      "</script><!-- \"quoted\" \t \u0001",
      nlohmann::json::object({{"k'ey", {1, 2.5, nullptr, true, "\\\\"}}}),
      "\xF0\x9F\x98\x80 caf\xC3\xA9",
  };
  // Builds a program that evaluates each expression inside one array and prints that array as
  // JSON, so a single run covers all the values.
  std::string program = "process.stdout.write(JSON.stringify([";
  for (const auto& value : values) program += jsonParseExpression(value.dump()) + ",\n";
  // A pretty-printed text holds raw line breaks between its tokens.
  program += jsonParseExpression(values.dump(2)) + "]))";

  const auto [status, out] = node(write("round_trip.js", program).string());
  ASSERT_EQ(status, 0) << out;
  // The program's last element is the whole list, parsed from its indented text, so the expected
  // array has the five values followed by the list itself.
  auto expected = values;
  expected.push_back(values);
  EXPECT_EQ(nlohmann::json::parse(out), expected);
}

// The checker compiles each file without running it, so the scripts need no window or bridge
// object. It goes on after a bad file, so one run reports each script that fails.
TEST_F(WithNode, EveryRenderedScriptIsValidJavaScript) {
  // One engine compiles them all: starting node per script is slow.
  const auto checker = write("check.js", R"(
    const { readFileSync } = require('node:fs')
    const { Script } = require('node:vm')
    let failed = false
    for (const file of process.argv.slice(2)) {
      try { new Script(readFileSync(file, 'utf8'), { filename: file }) }
      catch (error) { failed = true; console.log(file + ': ' + error.message) }
    }
    process.exit(failed ? 1 : 0)
  )");
  // The checker's path comes first, which is why it reads the file names from the third entry of
  // process.argv on.
  std::string arguments = checker.string();
  const auto scripts = allScripts();
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    arguments += " " + write("script" + std::to_string(i) + ".js", scripts[i]).string();
  }
  const auto [status, out] = node(arguments);
  EXPECT_EQ(status, 0) << out;
}

}  // namespace
}  // namespace tesvine::bridge
