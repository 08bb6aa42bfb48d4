// Prints how long the host takes to answer `image new` whose `rgba` is a JSON array of
// 1 Mi and 4 Mi byte values, from the call's HTTP request to its answer, and how much of
// that is reading the JSON text. Meaningful in a release build.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bridge/json_text.h"
#include "context/application_context.h"
#include "context/page_contract.h"
#include "host/app_core.h"
#include "lib/startup.h"
#include "platform/headless/headless_platform.h"
#include "support/url.h"

namespace {

using Clock = std::chrono::steady_clock;
using tesvine::platform::HttpRequest;

// Odd, so the median is the true middle sample: the third smallest of five.
constexpr int kRounds = 5;

// The values start 11, 48, 85. Because 37 is odd, every 256 in a row hold each byte value once, so
// the text mixes one-, two- and three-digit numbers evenly.
std::string imageBody(std::size_t values) {
  std::string text = "{\"rgba\":[";
  // A value takes at most three digits and a comma; the 64 covers the keys and brackets around the
  // array, so the string does not grow while it is filled.
  text.reserve(values * 4 + 64);
  for (std::size_t i = 0; i < values; ++i) {
    if (i > 0) text += ',';
    text += std::to_string((i * 37 + 11) % 256);
  }
  // Four values make a pixel, in a single row: 1 Mi values give a width of 262144. A count that is
  // not a multiple of four would not match the size stated here.
  text += "],\"width\":" + std::to_string(values / 4) + ",\"height\":1}";
  return text;
}

// Needs a live core, since the request carries that core's own invoke key.
HttpRequest imageRequest(const tesvine::AppCore& core, const std::string& body) {
  HttpRequest request;
  request.method = "POST";
  request.url = "ipc://localhost/" + tesvine::percentEncodeComponent("plugin:image|new");
  request.headers = {{"Content-Type", "application/json"},
                     {"Origin", "https://app.tesvine.com"},
                     {std::string(tesvine::contract::kCallbackHeader), "1"},
                     {std::string(tesvine::contract::kErrorHeader), "2"},
                     {std::string(tesvine::contract::kInvokeKeyHeader), core.invokeKey()}};
  request.body = std::vector<std::uint8_t>(body.begin(), body.end());
  return request;
}

double milliseconds(Clock::duration elapsed) {
  return std::chrono::duration<double, std::milli>(elapsed).count();
}

// Sorts its own copy, so the caller's order stays. The list must not be empty; an even count would
// give the upper of the two middle values.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  tesvine::platform::headless::HeadlessPlatform platform;
  std::shared_ptr<tesvine::AppCore> core;
  tesvine::RunOptions options;
  options.onCoreCreated = [&core](const std::shared_ptr<tesvine::AppCore>& made) { core = made; };

  // The step dereferences core, which stays null until runApplication has called the hook above,
  // so it must not run before then.
  platform.eventLoop().step([&] {
    std::printf("%-12s %12s %14s %14s\n", "values", "text bytes", "answer (ms)", "parse (ms)");
    for (std::size_t values : {std::size_t{1} << 20, std::size_t{4} << 20}) {
      const std::string body = imageBody(values);
      std::vector<double> answers;
      std::vector<double> parses;
      for (int round = 0; round < kRounds; ++round) {
        // Built before the clock starts, so copying the megabytes of body is not counted.
        HttpRequest request = imageRequest(*core, body);
        const auto start = Clock::now();
        auto answer = platform.requestScheme("main", "ipc", std::move(request));
        // The group answers on the spot; anything posted meanwhile has run by now.
        const auto end = Clock::now();
        if (answer->answers != 1 || !answer->response) {
          std::fprintf(stderr, "image new was not answered at once\n");
          platform.eventLoop().exit(1);
          return;
        }
        // Success is told by a body that starts with a digit; an empty body or other text ends the
        // run.
        const std::string status(answer->response->body.begin(), answer->response->body.end());
        if (status.empty() || status.front() < '0' || status.front() > '9') {
          std::fprintf(stderr, "image new failed: %s\n", status.c_str());
          platform.eventLoop().exit(1);
          return;
        }
        answers.push_back(milliseconds(end - start));

        // Parses the same text again by itself, outside the answer's time. The parsed value is
        // freed only at the end of the round, after the clock is read.
        const auto parseStart = Clock::now();
        auto parsed = tesvine::bridge::parsePageJson(body);
        parses.push_back(milliseconds(Clock::now() - parseStart));
        if (!parsed) {
          std::fprintf(stderr, "the body did not parse: %s\n", parsed.error().c_str());
          platform.eventLoop().exit(1);
          return;
        }
      }
      // Each median is taken separately, so the two may come from different rounds.
      std::printf("%-12zu %12zu %14.1f %14.1f\n", values, body.size(), median(answers),
                  median(parses));
    }
    std::printf("(medians of %d rounds)\n", kRounds);
    platform.eventLoop().exit(0);
  });
  return tesvine::runApplication(platform, options);
}
