/*
 * Runs the generated registration and delivery scripts in a real node process and compares the
 * state they leave behind, not their text. A test queues scripts with add, and run appends the
 * probe, writes one file per script, executes them in order in a shared context and parses the
 * `output` variable as JSON. The tests are skipped where node cannot be started.
 */
#include "commands/event/event_scripts.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tesvine::commands::event {
namespace {

using nlohmann::json;

// For names known to pass the rule; the result is unwrapped without a check.
EventName name(std::string_view text) {
  return std::move(EventName::fromArgument(text)).value();
}

// Runs scripts one after another in one fresh node context whose global object is `window`,
// then runs `probe` there and hands back what it prints.
class EventScriptsInNode : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, but TearDown still runs, with directory_
    // empty.
    if (std::system("node --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "node not found";
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tesvine-event-scripts-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and
    // `pattern` holds the real directory name afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    // Takes the error code overload so that a failed cleanup does not throw.
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  void add(std::string script) { scripts_.push_back(std::move(script)); }

  // Runs everything; the probe's output must be JSON.
  json run(const std::string& probe) {
    // The probe joins the queue as its last script and stays there, so call this once per test.
    add(probe);
    json files = json::array();
    for (std::size_t i = 0; i < scripts_.size(); ++i) {
      const auto path = directory_ / ("script" + std::to_string(i) + ".js");
      // The temporary stream is closed at the end of the statement, so the file is complete before
      // node reads it.
      std::ofstream(path, std::ios::binary) << scripts_[i];
      files.push_back(path.string());
    }
    const auto runner = directory_ / "run.js";
    // The dumped JSON array of paths doubles as a JavaScript array literal, with quoting taken
    // care of. A script that throws ends the process with a failing exit status.
    std::ofstream(runner, std::ios::binary) << R"(
      const { readFileSync } = require('node:fs')
      const vm = require('node:vm')
      const context = vm.createContext({ output: null })
      vm.runInContext('globalThis.window = globalThis', context)
      for (const file of )" << files.dump() << R"() {
        vm.runInContext(readFileSync(file, 'utf8'), context, { filename: file })
      }
      process.stdout.write(JSON.stringify(context.output))
    )";

    std::string out;
    // Error output is merged into the same pipe, so a script's exception appears in the failure
    // messages below.
    FILE* pipe = popen(("node " + runner.string() + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return nullptr;
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
      out.append(buffer.data(), n);
    }
    EXPECT_EQ(pclose(pipe), 0) << out;
    // Parsing without exceptions gives a discarded value for bad or empty output, which the next
    // line reports together with the text.
    auto parsed = json::parse(out, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << out;
    return parsed;
  }

  std::filesystem::path directory_;
  std::vector<std::string> scripts_;
};

TEST_F(EventScriptsInNode, RegistrationBuildsThePageRegistry) {
  // A label no literal could hold unescaped.
  const std::string awkward = "it's \"main\"\\\n\xE2\x80\xA8";
  add(registrationScript(name("ready"), 0, EventTarget::any(), 11));
  add(registrationScript(name("ready"), 1, EventTarget::window(awkward), 12));
  // On an ordinary object, assigning to "__proto__" would change the prototype and add no key,
  // which is why the registry must have none. The identifier is the largest 32-bit value and would
  // come out as -1 if treated as signed.
  add(registrationScript(name("__proto__"), 4294967295u, EventTarget::webviewWindow("main"), 13));
  add(registrationScript(name("tesvine://событие"), 7, EventTarget::app(), 14));

  // Reads own property names, so entries are seen whether enumerable or not. A property can be
  // deleted only if it is configurable, so that flag decides whether a listener can be taken out
  // again.
  const json out = run(R"(
    const registry = window.__internal_unstable_listeners_object_id__
    const described = (object) => Object.getPrototypeOf(object) === null &&
      Object.fromEntries(Object.getOwnPropertyNames(object).map((key) => [key, object[key]]))
    output = {
      registryHasNoPrototype: Object.getPrototypeOf(registry) === null,
      events: Object.fromEntries(Object.getOwnPropertyNames(registry)
        .map((event) => [event, described(registry[event])])),
      configurable: Object.getOwnPropertyDescriptor(registry.ready, '1').configurable,
    }
  )");
  const json expected = {
      {"registryHasNoPrototype", true},
      {"events",
       {{"ready",
         {{"0", {{"target", {{"kind", "Any"}}}, {"handlerId", 11}}},
          {"1", {{"target", {{"kind", "Window"}, {"label", awkward}}}, {"handlerId", 12}}}}},
        {"__proto__",
         {{"4294967295",
           {{"target", {{"kind", "WebviewWindow"}, {"label", "main"}}}, {"handlerId", 13}}}}},
        {"tesvine://событие", {{"7", {{"target", {{"kind", "App"}}}, {"handlerId", 14}}}}}}},
      {"configurable", true},
  };
  EXPECT_EQ(out, expected);
}

TEST_F(EventScriptsInNode, DeliveryHandsEventDataAndIdentifiersToThePage) {
  json big = json::object();
  // A quote in every key and a backslash in every value make escaping matter throughout the long
  // payload; the next line makes sure it exceeds 10240 bytes.
  for (int i = 0; i < 2000; ++i) big["key'" + std::to_string(i)] = "value\\" + std::to_string(i);
  ASSERT_GT(big.dump().size(), 10240u);

  // Before the page defines its delivery function nothing runs and nothing fails.
  add(deliveryScript(name("early"), "1", std::vector<std::uint32_t>{1}));
  // Defined after the early delivery, so "early" must be missing from the result. Later calls are
  // recorded in order.
  add("output = []; window.__internal_unstable_listeners_function_id__ = "
      "(data, ids) => output.push([data, ids])");
  add(deliveryScript(name("ready"), R"({"a":[1,2.5,null]})", std::vector<std::uint32_t>{0, 1}));
  add(deliveryScript(name(""), "null", {}));
  add(deliveryScript(name("big"), big.dump(), std::vector<std::uint32_t>{4294967295u}));
  add(deliveryScript(name("quoted"), R"("it's \u2028 \"x\"")", std::vector<std::uint32_t>{3}));

  // The recorder has already filled `output`, so the probe is empty.
  const json out = run("");
  // The empty identifier list is written as json::array() because empty braces would make null.
  const json expected = {
      {{{"event", "ready"}, {"payload", {{"a", {1, 2.5, nullptr}}}}}, {0, 1}},
      {{{"event", ""}, {"payload", nullptr}}, json::array()},
      {{{"event", "big"}, {"payload", big}}, {4294967295u}},
      {{{"event", "quoted"}, {"payload", "it's \u2028 \"x\""}}, {3}},
  };
  EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace tesvine::commands::event
