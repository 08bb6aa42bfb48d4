#pragma once
// Calls one command group directly, as the dispatcher would, from pages in windows made on
// the in-process backend.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "bridge/command_group.h"
#include "context/window_settings.h"
#include "support/headless_app.h"
#include "window/window_assembly.h"

namespace tesvine::commands::testing {

// What a call answered: ok with the JSON value, or the error text.
struct Answer {
  bool ok = false;
  nlohmann::json value;

  std::string error() const { return ok ? "<no error>" : value.get<std::string>(); }
};

class GroupCalls : public ::testing::Test {
 protected:
  GroupCalls() { addWindow("main"); }

  void addWindow(const std::string& label) {
    WindowSettings settings;
    settings.label = label;
    ASSERT_TRUE(window::createWindowWithWebView(*app.core, settings));
  }

  // Answers "unknown" as an error when the group does not know the command.
  Answer call(bridge::CommandGroup& group, const std::string& command,
              nlohmann::json body = nlohmann::json::object(), const std::string& label = "main") {
    std::optional<bridge::CallAnswer> answer;
    bridge::Invocation invocation{
        .command = command,
        .body = std::move(body),
        .headers = {},
        .windowLabel = label,
        .webviewLabel = label,
        .resolver = bridge::Resolver([&answer](bridge::CallAnswer given) { answer = given; }),
    };
    // The test thread is the main thread: work a group hands to it runs at once.
    if (!group.handle(*app.core, std::move(invocation))) return {false, "unknown"};
    if (!answer) return {false, "no answer"};
    const auto* text = std::get_if<std::string>(&answer->body);
    if (!text) return {false, "raw bytes"};
    return {answer->ok, nlohmann::json::parse(*text)};
  }

  tesvine::testing::CoreOnHeadless app;
};

}  // namespace tesvine::commands::testing
