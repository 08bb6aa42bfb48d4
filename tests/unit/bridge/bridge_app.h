#pragma once
// Runs the whole application on the in-process backend, with the test command group and
// grants for it, so that tests can talk to the bridge the way a page does.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "bridge/command_group.h"
#include "context/access_policy.h"
#include "context/application_context.h"
#include "host/app_core.h"
#include "lib/startup.h"
#include "platform/headless/headless_platform.h"
#include "support/test_command_group.h"
#include "support/url.h"

namespace tesvine::bridge::testing {

// The origin of the configured web content: a local caller.
inline const std::string kLocalOrigin = "https://app.tesvine.com";

class BridgeApp {
 public:
  // Changes the built-in context before start-up (more grants, fewer grants).
  std::function<void(ApplicationContext&)> adjustContext;
  std::vector<std::shared_ptr<bridge::CommandGroup>> extraGroups;

  platform::headless::HeadlessPlatform platform;
  std::shared_ptr<AppCore> core;

  // Starts the application; `body` runs on the main thread once the window "main" and its
  // web view exist. Steps queued from `body` (see awaitAnswer) run after it.
  void run(std::function<void()> body) {
    RunOptions options;
    options.contextFactory = [this] {
      ApplicationContext context = createApplicationContext();
      tesvine::testing::grantTestCommands(context.accessPolicy);
      if (adjustContext) adjustContext(context);
      return context;
    };
    options.extraGroups = extraGroups;
    options.extraGroups.push_back(tesvine::testing::makeTestCommandGroup());
    options.onCoreCreated = [this](const std::shared_ptr<AppCore>& created) { core = created; };
    platform.eventLoop().step(std::move(body));
    exitCode = runApplication(platform, options);
  }

  // A POST of `command` as the page scripts send it.
  platform::HttpRequest callRequest(const std::string& command, const std::string& body = "{}",
                                    const std::string& contentType = "application/json") const {
    platform::HttpRequest request;
    request.method = "POST";
    request.url = "ipc://localhost/" + percentEncodeComponent(command);
    request.headers = {{"Content-Type", contentType},
                       {"Origin", kLocalOrigin},
                       {"Tesvine-Callback", "11"},
                       {"Tesvine-Error", "12"},
                       {"Tesvine-Invoke-Key", core->invokeKey()}};
    request.body = std::vector<std::uint8_t>(body.begin(), body.end());
    return request;
  }

  std::shared_ptr<platform::headless::SchemeAnswer> call(platform::HttpRequest request,
                                                         const std::string& webview = "main") {
    return platform.requestScheme(webview, "ipc", std::move(request));
  }

  // The fallback message of one call, as the page posts it.
  std::string fallbackText(const std::string& command, const nlohmann::json& payload,
                           bool ipcBlocked = true) const {
    return nlohmann::json{{"cmd", command},
                          {"callback", 21},
                          {"error", 22},
                          {"payload", payload},
                          {"options", {{"customProtocolIpcBlocked", ipcBlocked}}},
                          {"__TESVINE_INVOKE_KEY__", core->invokeKey()}}
        .dump();
  }

  // Scripts evaluated in a web view so far.
  const std::vector<std::string>& evaluated(const std::string& webview = "main") {
    return platform.webview(webview)->evaluated;
  }

  int exitCode = 0;
};

// Grants `key` to local pages in the window "main", like the built-in grants.
inline void grantToMain(AccessPolicy& policy, const std::string& key) {
  CommandGrant grant;
  grant.windowPatterns.push_back(GlobPattern::parse("main").value());
  policy.granted[key] = {std::move(grant)};
}

// Runs `check` on the main thread once `answer` has arrived. Posted tasks run before
// steps, so a step that re-queues itself lets the workers' answers in meanwhile.
inline void afterAnswer(BridgeApp& app, std::shared_ptr<platform::headless::SchemeAnswer> answer,
                        std::function<void()> check, int patience = 30000) {
  app.platform.eventLoop().step([&app, answer, check = std::move(check), patience]() mutable {
    if (answer->answers > 0) return check();
    if (patience == 0) {
      ADD_FAILURE() << "the call was never answered";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    afterAnswer(app, answer, std::move(check), patience - 1);
  });
}

inline std::string bodyText(const platform::HttpResponse& response) {
  return std::string(response.body.begin(), response.body.end());
}

inline std::string headerOf(const platform::HttpResponse& response, std::string_view name) {
  const std::string* value = platform::findHeader(response.headers, name);
  return value ? *value : std::string("<absent>");
}

}  // namespace tesvine::bridge::testing
