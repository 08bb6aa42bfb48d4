// Many threads at once on one application: host threads and the worker pool send on
// channels, emit events, fill and empty resource tables and post to the main thread while
// the page makes calls, listens, fetches parked data and closes resources. Bounded loops
// and no timing: what it checks is that everything arrives exactly once, and under the
// thread sanitizer (the tsan preset) that nothing races.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bridge/channel.h"
#include "commands/event/emit.h"
#include "unit/commands/group_calls.h"

namespace tesvine {
namespace {

using bridge::testing::BridgeApp;
using platform::headless::SchemeAnswer;

constexpr int kThreads = 4;
constexpr int kRounds = 60;
constexpr std::uint32_t kFirstChannel = 500;
// The page makes calls in this many turns at most, so that its listeners stay few.
constexpr int kPageTurns = 150;
// Every so many rounds a message large enough to be parked for fetching.
constexpr int kParkedEvery = 7;

class Token final : public Resource {
 public:
  explicit Token(std::atomic<int>& released) : released_(released) {}
  void release() override { ++released_; }

 private:
  std::atomic<int>& released_;
};

struct Shared {
  std::atomic<int> posted{0};
  std::atomic<int> pooledDone{0};
  std::atomic<int> threadsDone{0};
  std::atomic<int> released{0};
  std::atomic<int> sendFailures{0};
};

// One host thread's work; a share of it goes through the worker pool.
void hostWork(AppCore& core, Shared& shared, int thread) {
  const auto channel =
      bridge::Channel::page(core, "main", kFirstChannel + static_cast<std::uint32_t>(thread));
  for (int round = 0; round < kRounds; ++round) {
    (void)core.runOnMainThread([&shared] { ++shared.posted; });
    bridge::ChannelMessage message =
        round % kParkedEvery == 0
            ? bridge::ChannelMessage(
                  bridge::Bytes(bridge::kDirectBytesLimit + 10, static_cast<std::uint8_t>(round)))
            : bridge::ChannelMessage("{\"round\":" + std::to_string(round) + "}");
    if (!channel.send(std::move(message))) ++shared.sendFailures;
    (void)commands::event::emitToAll(core, "stress", {{"thread", thread}, {"round", round}});

    SharedResourceTable table = core.webviewResources("main");
    ASSERT_TRUE(table);
    const ResourceId id = table->lock()->insert(std::make_shared<Token>(shared.released),
                                                core.platform().operatingSystem());
    if (round % 2 == 0) (void)core.releaseResource("main", "main", id);

    core.spawn([&core, &shared, thread, round] {
      (void)core.runOnMainThread([&shared] { ++shared.posted; });
      (void)commands::event::emitToWebview(core, "main", "stress",
                                           {{"pooled", thread}, {"round", round}});
      ++shared.pooledDone;
    });
  }
  ++shared.threadsDone;
}

// The indexes each page channel's messages carried, direct and fetched alike.
std::map<std::uint32_t, std::multiset<int>> channelIndexes(
    const std::vector<std::string>& scripts) {
  static const std::regex kIndexed(R"(runCallback\((\d+), \{ message: .*, index: (\d+) \}\))");
  std::map<std::uint32_t, std::multiset<int>> found;
  for (const auto& script : scripts) {
    std::smatch match;
    if (!std::regex_search(script, match, kIndexed)) continue;
    found[static_cast<std::uint32_t>(std::stoul(match[1]))].insert(std::stoi(match[2]));
  }
  return found;
}

// The page side: a few calls each turn of the loop until the host threads are done, then
// once everything has settled, `finish`.
void pageTurn(BridgeApp& app, Shared& shared, std::vector<std::shared_ptr<SchemeAnswer>>& calls,
              std::vector<std::thread>& threads, std::function<void()> finish, int turn = 0) {
  app.platform.eventLoop().step([&app, &shared, &calls, &threads, finish, turn] {
    const int pooledExpected = kThreads * kRounds;
    if (shared.threadsDone.load() == kThreads && shared.pooledDone.load() == pooledExpected) {
      for (auto& thread : threads) thread.join();
      threads.clear();
      // Posted tasks run before steps: a step queued now sees every post drained.
      app.platform.eventLoop().step(finish);
      return;
    }
    if (turn >= kPageTurns) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return pageTurn(app, shared, calls, threads, finish, turn);
    }
    const std::string n = std::to_string(turn);
    calls.push_back(app.call(app.callRequest("plugin:test|echo", R"({"value":)" + n + "}")));
    calls.push_back(
        app.call(app.callRequest("plugin:test|delay", R"({"ms":0,"value":)" + n + "}")));
    calls.push_back(app.call(app.callRequest(
        "plugin:event|listen", R"({"event":"stress","target":{"kind":"Any"},"handler":)" +
                                   std::to_string(900 + turn) + "}")));
    if (turn % 3 == 0) {
      calls.push_back(
          app.call(app.callRequest("plugin:event|unlisten", R"({"event":"stress","eventId":)" +
                                                                std::to_string(turn) + "}")));
    }
    auto fetch = app.callRequest("plugin:__TESVINE_CHANNEL__|fetch", "", "");
    fetch.headers.push_back({"Tesvine-Channel-Id", std::to_string(turn)});
    calls.push_back(app.call(std::move(fetch)));
    calls.push_back(app.call(app.callRequest("plugin:resources|close", R"({"rid":)" + n + "}")));
    std::this_thread::yield();
    pageTurn(app, shared, calls, threads, finish, turn + 1);
  });
}

// Calls answered later by the worker pool: wait for each, then check.
void afterAll(BridgeApp& app, std::vector<std::shared_ptr<SchemeAnswer>>& calls,
              std::function<void()> check, std::size_t next = 0) {
  if (next == calls.size()) return check();
  bridge::testing::afterAnswer(
      app, calls[next], [&app, &calls, check, next] { afterAll(app, calls, check, next + 1); });
}

TEST(ConcurrencyStress, CallsChannelsEventsResourcesAndPostsFromManyThreadsAtOnce) {
  BridgeApp app;
  Shared shared;
  std::vector<std::shared_ptr<SchemeAnswer>> calls;
  std::vector<std::thread> threads;
  bool checked = false;
  app.run([&] {
    for (int thread = 0; thread < kThreads; ++thread) {
      threads.emplace_back([&app, &shared, thread] { hostWork(*app.core, shared, thread); });
    }
    pageTurn(app, shared, calls, threads, [&] {
      afterAll(app, calls, [&] {
        checked = true;
        EXPECT_EQ(shared.posted.load(), 2 * kThreads * kRounds);
        EXPECT_EQ(shared.sendFailures.load(), 0);
        for (const auto& call : calls) EXPECT_EQ(call->answers, 1);

        // Every page channel got each of its indexes once: direct messages in a callback
        // script, parked ones in the script that fetches them.
        const auto indexes = channelIndexes(app.evaluated());
        for (int thread = 0; thread < kThreads; ++thread) {
          SCOPED_TRACE(thread);
          const auto found = indexes.find(kFirstChannel + static_cast<std::uint32_t>(thread));
          ASSERT_NE(found, indexes.end());
          std::multiset<int> expected;
          for (int round = 0; round < kRounds; ++round) expected.insert(round);
          EXPECT_EQ(found->second, expected);
        }

        // Half the tokens were closed by their thread, the page's closes hit none of them
        // (their numbers are random); the rest are still in the table.
        EXPECT_EQ(shared.released.load(), kThreads * kRounds / 2);
        EXPECT_EQ(app.core->webviewResources("main")->lock()->size(),
                  static_cast<std::size_t>(kThreads * kRounds / 2));
        app.platform.eventLoop().exit(0);
      });
    });
  });
  for (auto& thread : threads) thread.join();
  EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace tesvine
