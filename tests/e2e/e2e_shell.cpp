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
  const char* development = std::getenv(kDevelopmentVariable);
  context.development = development != nullptr && std::string(development) == "1";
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

}  // namespace

int main() {
  auto platform = tesvine::platform::gtk::createGtkPlatform();
  tesvine::RunOptions options;
  options.contextFactory = testContext;
  options.extraGroups.push_back(tesvine::testing::makeTestCommandGroup());
  options.onCoreCreated = [](const std::shared_ptr<tesvine::AppCore>& core) {
    core->setDragHook(printDrag);
  };
  int code = 101;
  try {
    code = tesvine::runApplication(*platform, std::move(options));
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
