// The bound on the calls a web view has the shell hold through the engine's messages: calls
// past it are refused and answered with no answer, and a call stops counting once answered
// or dropped, from whichever thread.

#include "platform/gtk/direct_call/calls_in_flight.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tesvine::platform::gtk::testing {
namespace {

// A replier that records what it was answered, and whether it went unanswered.
struct Recorded {
  std::vector<std::string> answers;
  bool dropped = false;
};

MessageReplier recording(const std::shared_ptr<Recorded>& record) {
  struct OnDrop {
    std::shared_ptr<Recorded> record;
    ~OnDrop() {
      if (record->answers.empty()) record->dropped = true;
    }
  };
  auto drop = std::make_shared<OnDrop>(OnDrop{record});
  MessageReplier replier([drop](std::string text) { drop->record->answers.push_back(text); });
  replier.withBytes = [drop](std::string text, std::vector<std::uint8_t>) {
    drop->record->answers.push_back(text + " with bytes");
  };
  return replier;
}

TEST(CallsInFlightTest, CallsPastEitherLimitAreRefusedUntilEarlierOnesAreAnsweredOrGo) {
  struct Case {
    const char* name;
    std::size_t mostCalls;
    std::size_t mostBytes;
    std::size_t callBytes;
    std::size_t admitted;  // calls taken before the first refusal
  };
  const std::vector<Case> cases = {
      {"by count", 3, 1 << 20, 10, 3},
      {"by bytes", 100, 1000, 300, 3},
      {"a call larger than the byte limit alone", 100, 1000, 1001, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    CallsInFlight calls(test.mostCalls, test.mostBytes);
    std::vector<MessageReplier> held;
    std::size_t taken = 0;
    while (taken < test.admitted + 1) {
      auto admitted = calls.admit(recording(std::make_shared<Recorded>()), test.callBytes);
      if (!admitted) break;
      held.push_back(std::move(*admitted));
      ++taken;
    }
    EXPECT_EQ(taken, test.admitted);
    EXPECT_EQ(calls.calls(), test.admitted);
    // The refused call's replier went unanswered at once.
    auto refused = std::make_shared<Recorded>();
    EXPECT_FALSE(calls.admit(recording(refused), test.callBytes));
    EXPECT_TRUE(refused->dropped);
    if (test.admitted == 0) continue;

    // One answered (from another thread) and one dropped: two more are taken, no third.
    std::thread([&] { held[0]("done"); }).join();
    held.erase(held.begin());
    if (!held.empty()) held.pop_back();
    EXPECT_EQ(calls.calls(), test.admitted >= 2 ? test.admitted - 2 : 0);
    std::size_t again = 0;
    while (auto admitted = calls.admit(recording(std::make_shared<Recorded>()), test.callBytes)) {
      held.push_back(std::move(*admitted));
      if (++again > test.admitted) break;
    }
    EXPECT_EQ(again, std::min<std::size_t>(2, test.admitted));
  }
}

TEST(CallsInFlightTest, AnAdmittedCallIsAnsweredThroughTheReplierItWrapsOnce) {
  CallsInFlight calls(10, 1000);
  auto text = std::make_shared<Recorded>();
  auto bytes = std::make_shared<Recorded>();
  auto unanswered = std::make_shared<Recorded>();
  {
    auto first = calls.admit(recording(text), 1);
    auto second = calls.admit(recording(bytes), 1);
    auto third = calls.admit(recording(unanswered), 1);
    ASSERT_TRUE(first && second && third);
    (*first)("answer");
    // Answering twice counts the call off once.
    (*first)("again");
    ASSERT_TRUE(second->withBytes);
    second->withBytes("raw", {1, 2});
    EXPECT_EQ(calls.calls(), 1u);
  }
  EXPECT_EQ(text->answers, (std::vector<std::string>{"answer", "again"}));
  EXPECT_EQ(bytes->answers, (std::vector<std::string>{"raw with bytes"}));
  EXPECT_TRUE(unanswered->dropped);
  EXPECT_EQ(calls.calls(), 0u);
}

}  // namespace
}  // namespace tesvine::platform::gtk::testing
