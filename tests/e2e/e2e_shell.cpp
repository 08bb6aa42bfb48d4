// The shell as the end-to-end tests run it: the built-in application, except that the web
// content comes from the test's page server, and host-side observations go to stdout, one
// line each, for the test to read.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "context/access_policy.h"
#include "context/application_context.h"
#include "host/app_core.h"
#include "lib/startup.h"
#include "platform/gtk/create_platform.h"
#include "support/test_command_group.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr const char* kBaseVariable = "TESVINE_E2E_WEB_CONTENT_BASE";
// Set to 1: the run counts as the development flavour (the WebDriver tests need it).
constexpr const char* kDevelopmentVariable = "TESVINE_E2E_DEVELOPMENT";
// Set to 1: the host tells the test, on stdout and never to a page, its invoke key and the
// command keys its permission set grants, so that a test can look for the key in whatever a
// page could reach and try every grant from a page that must be refused them.
constexpr const char* kHostFactsVariable = "TESVINE_E2E_HOST_FACTS";

bool enabled(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && std::string(value) == "1";
}

tesvine::ApplicationContext testContext() {
  tesvine::ApplicationContext context = tesvine::createApplicationContext();
  const char* base = std::getenv(kBaseVariable);
  if (!base) throw std::runtime_error(std::string(kBaseVariable) + " is not set");
  auto url = tesvine::Url::parse(base);
  if (!url) throw std::runtime_error(std::string("not a URL: ") + base);
  context.configuration.build.webContentBase = *url;
  context.configuration.build.devServerUrl = *url;
  tesvine::testing::grantTestCommands(context.accessPolicy);
  tesvine::testing::grantWindowCreation(context.accessPolicy);
  context.development = enabled(kDevelopmentVariable);
  return context;
}

const char* kindName(tesvine::platform::DragEvent::Kind kind) {
  switch (kind) {
    case tesvine::platform::DragEvent::Kind::Enter:
      return "enter";
    case tesvine::platform::DragEvent::Kind::Over:
      return "over";
    case tesvine::platform::DragEvent::Kind::Drop:
      return "drop";
    case tesvine::platform::DragEvent::Kind::Leave:
      return "leave";
  }
  return "unknown";
}

// "drag <kind> <webview> <x> <y> <paths as a JSON array>"
void printDrag(const std::string& webview, const tesvine::platform::DragEvent& event) {
  nlohmann::json paths = event.paths;
  std::cout << "drag " << kindName(event.kind) << ' ' << webview << ' ' << event.x << ' ' << event.y
            << ' ' << paths.dump() << std::endl;
}

// "invoke-key <key>" and "granted <JSON array of command keys>"
void printHostFacts(tesvine::AppCore& core) {
  const auto policy = core.permissions().with(
      [](const std::shared_ptr<const tesvine::AccessPolicy>& held) { return held; });
  nlohmann::json keys = nlohmann::json::array();
  if (policy) {
    for (const auto& [key, grants] : policy->granted) keys.push_back(key);
  }
  std::cout << "invoke-key " << core.invokeKey() << '\n' << "granted " << keys.dump() << std::endl;
}

}  // namespace

int main() {
  auto platform = tesvine::platform::gtk::createGtkPlatform();
  tesvine::RunOptions options;
  options.contextFactory = testContext;
  options.extraGroups.push_back(tesvine::testing::makeTestCommandGroup());
  options.onCoreCreated = [](const std::shared_ptr<tesvine::AppCore>& core) {
    core->setDragHook(printDrag);
    if (enabled(kHostFactsVariable)) printHostFacts(*core);
  };
  int code = 101;
  try {
    code = tesvine::runApplication(*platform, options);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
  }
  std::cout << "exit " << code << std::endl;
#if defined(__SANITIZE_ADDRESS__)
  // _exit skips the sanitizer's own check at exit; leaks of the run are checked here.
  __lsan_do_leak_check();
#endif
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(code);
}
