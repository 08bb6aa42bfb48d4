// The shell as the bridge bench runs it: the built-in application loading the bench page
// (from TESVINE_E2E_WEB_CONTENT_BASE), with a command group granted to it:
//   plugin:bench|ping             answers null at once
//   plugin:bench|bytes {size}     answers size raw bytes
//   plugin:bench|done {count}     prints the figures of the last `count` requests of each kind
//
// The page's clock is coarse (whole milliseconds), so round trips are timed here: calls are
// sequential, so the time between two requests of the same kind is one round trip as the
// page sees it (answer delivered, promise settled, next request sent).

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "bridge/arguments.h"
#include "context/application_context.h"
#include "host/app_core.h"
#include "lib/startup.h"
#include "platform/gtk/create_platform.h"

namespace {

using tesvine::bridge::CallAnswer;
using Clock = std::chrono::steady_clock;

// When each kind of scheme request ("<scheme> <method> <url>") reached the host.
class Arrivals {
 public:
  void record(const std::string& kind) {
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    times_[kind].push_back(now);
  }

  // Median, 99th percentile and mean of the gaps between the last `count` + 1 arrivals.
  nlohmann::json gaps(const std::string& kind, std::size_t count) {
    std::vector<double> gaps;
    {
      std::lock_guard lock(mutex_);
      const auto& times = times_[kind];
      const std::size_t first = times.size() > count ? times.size() - count - 1 : 0;
      for (std::size_t i = first + 1; i < times.size(); ++i) {
        gaps.push_back(std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count());
      }
    }
    if (gaps.empty()) return nullptr;
    double total = 0;
    for (double gap : gaps) total += gap;
    std::sort(gaps.begin(), gaps.end());
    const auto at = [&](double q) {
      return gaps[std::min(gaps.size() - 1, static_cast<std::size_t>(q * gaps.size()))];
    };
    return {{"count", gaps.size()},
            {"median", at(0.5)},
            {"p99", at(0.99)},
            {"mean", total / gaps.size()}};
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::vector<Clock::time_point>> times_;
};

Arrivals arrivals;

// The GTK platform, with every scheme request timed on arrival.
class TimingPlatform final : public tesvine::platform::Platform {
 public:
  explicit TimingPlatform(std::unique_ptr<tesvine::platform::Platform> inner)
      : inner_(std::move(inner)) {}

  tesvine::Status openEventLoop() override { return inner_->openEventLoop(); }
  tesvine::platform::EventLoop& eventLoop() override { return inner_->eventLoop(); }
  tesvine::platform::Screens& screens() override { return inner_->screens(); }
  tesvine::platform::OperatingSystem& operatingSystem() override {
    return inner_->operatingSystem();
  }
  tesvine::Status useFixedWebViewRuntime(const std::filesystem::path& folder) override {
    return inner_->useFixedWebViewRuntime(folder);
  }
  std::string osName() const override { return inner_->osName(); }
  tesvine::platform::SchemeUrlStyle schemeUrlStyle() const override {
    return inner_->schemeUrlStyle();
  }
  std::optional<std::filesystem::path> localDataDirectory() const override {
    return inner_->localDataDirectory();
  }
  tesvine::Result<std::unique_ptr<tesvine::platform::NativeWindow>> createWindow(
      const tesvine::platform::WindowDescription& description,
      tesvine::platform::WindowEvents events) override {
    return inner_->createWindow(description, std::move(events));
  }
  tesvine::Result<std::unique_ptr<tesvine::platform::NativeWebView>> createWebView(
      tesvine::platform::NativeWindow& window,
      const tesvine::platform::WebViewDescription& description,
      tesvine::platform::WebViewEvents events) override {
    events.schemeRequest = [forward = std::move(events.schemeRequest)](
                               const std::string& scheme, tesvine::platform::HttpRequest request,
                               tesvine::platform::HttpResponder respond) {
      arrivals.record(scheme + " " + request.method + " " + request.url);
      forward(scheme, std::move(request), std::move(respond));
    };
    return inner_->createWebView(window, description, std::move(events));
  }

 private:
  std::unique_ptr<tesvine::platform::Platform> inner_;
};

class BenchGroup final : public tesvine::bridge::CommandGroup {
 public:
  std::string_view name() const override { return "bench"; }

  bool handle(tesvine::AppCore&, tesvine::bridge::Invocation invocation) override {
    const tesvine::bridge::Arguments args(invocation);
    if (invocation.command == "ping") {
      invocation.resolver.resolve(CallAnswer::json("null"));
    } else if (invocation.command == "bytes") {
      auto size = args.required<std::uint32_t>("size");
      invocation.resolver.resolve(size ? CallAnswer::bytes(tesvine::bridge::Bytes(*size, 7))
                                       : CallAnswer::error(size.error()));
    } else if (invocation.command == "done") {
      auto count = args.required<std::uint32_t>("count");
      auto byteCount = args.required<std::uint32_t>("byteCount");
      if (!count || !byteCount) {
        invocation.resolver.resolve(CallAnswer::error("count and byteCount are required"));
        return true;
      }
      const nlohmann::json figures = {
          {"ipcCall", arrivals.gaps("ipc POST ipc://localhost/plugin%3Abench%7Cping", *count)},
          {"bareFetch", arrivals.gaps("tesvine GET tesvine://localhost/ping", *count)},
          {"rawAnswer4MiB",
           arrivals.gaps("ipc POST ipc://localhost/plugin%3Abench%7Cbytes", *byteCount)},
      };
      std::cout << "figures " << figures.dump() << std::endl;
      invocation.resolver.resolve(CallAnswer::json("null"));
    } else {
      return false;
    }
    return true;
  }
};

tesvine::ApplicationContext benchContext() {
  tesvine::ApplicationContext context = tesvine::createApplicationContext();
  const char* base = std::getenv("TESVINE_E2E_WEB_CONTENT_BASE");
  auto url = base ? tesvine::Url::parse(base) : std::nullopt;
  if (!url) throw std::runtime_error("TESVINE_E2E_WEB_CONTENT_BASE is not a URL");
  context.configuration.build.webContentBase = *url;
  context.configuration.build.devServerUrl = *url;
  for (const char* command : {"ping", "bytes", "done"}) {
    tesvine::CommandGrant grant;
    grant.windowPatterns.push_back(tesvine::GlobPattern::parse("main").value());
    context.accessPolicy.granted[std::string("plugin:bench|") + command] = {std::move(grant)};
  }
  return context;
}

}  // namespace

int main() {
  TimingPlatform platform(tesvine::platform::gtk::createGtkPlatform());
  tesvine::RunOptions options;
  options.contextFactory = benchContext;
  options.extraGroups.push_back(std::make_shared<BenchGroup>());
  const int code = tesvine::runApplication(platform, std::move(options));
  std::fflush(stdout);
  _exit(code);
}
