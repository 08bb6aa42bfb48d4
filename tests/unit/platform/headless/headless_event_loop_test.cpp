/*
 * Pins down the order in which the headless loop runs its work and how it ends: ready first, then
 * posts, then steps, until an exit or until nothing is left. The later tests post and exit from a
 * second thread, where awaitPost keeps the loop from going idle too early.
 */
#include "platform/headless/headless_event_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace tesvine::platform::headless {
namespace {

TEST(HeadlessEventLoop, RunsReadyThenPostsInOrderThenStepsThenEndsIdle) {
  HeadlessEventLoop loop;
  std::vector<std::string> order;
  loop.post([&] { order.push_back("post 1"); });
  loop.step([&] {
    order.push_back("step 1");
    // Pending posts go before the next step, so this one runs ahead of "step 2", while the step
    // added here joins the end of the queue.
    loop.post([&] { order.push_back("post from step"); });
    loop.step([&] { order.push_back("step from step"); });
  });
  loop.step([&] { order.push_back("step 2"); });
  const int code = loop.run([&] {
    order.push_back("ready");
    loop.post([&] { order.push_back("post 2"); });
  });
  EXPECT_EQ(code, HeadlessEventLoop::kIdleCode);
  EXPECT_EQ(order, (std::vector<std::string>{"ready", "post 1", "post 2", "step 1",
                                             "post from step", "step 2", "step from step"}));
  EXPECT_TRUE(loop.ended());
  EXPECT_EQ(loop.result(), HeadlessEventLoop::kIdleCode);
}

TEST(HeadlessEventLoop, ExitEndsAfterTheCurrentTaskAndRefusesLaterPosts) {
  HeadlessEventLoop loop;
  std::vector<std::string> order;
  loop.post([&] {
    // Sets the result but does not interrupt the task; whatever is still queued is dropped.
    loop.exit(7);
    order.push_back("exiting task finishes");
  });
  loop.post([&] { order.push_back("dropped"); });
  loop.step([&] { order.push_back("never"); });
  EXPECT_EQ(loop.run({}), 7);
  EXPECT_EQ(order, std::vector<std::string>{"exiting task finishes"});
  EXPECT_FALSE(loop.post([] {}));
  EXPECT_EQ(loop.run({}), HeadlessEventLoop::kIdleCode);  // a loop runs once
}

TEST(HeadlessEventLoop, AnAwaitedPostFromAnotherThreadRunsOnTheMainThread) {
  HeadlessEventLoop loop;
  std::thread poster;
  bool ranOnMain = false;
  // Starts as true, so the test fails if the thread never runs.
  bool posterSawMain = true;
  loop.step([&] {
    poster = std::thread([&] {
      posterSawMain = loop.isMainThread();
      loop.post([&] { ranOnMain = loop.isMainThread(); });
    });
  });
  // Without this the loop could run out of steps and end before the other thread has posted.
  loop.awaitPost();
  EXPECT_EQ(loop.run({}), HeadlessEventLoop::kIdleCode);
  poster.join();
  EXPECT_TRUE(ranOnMain);
  EXPECT_FALSE(posterSawMain);
}

TEST(HeadlessEventLoop, ExitOrderedFromAnotherThreadWakesAnAwaitingLoop) {
  HeadlessEventLoop loop;
  std::thread other;
  loop.step([&] { other = std::thread([&] { loop.exit(0); }); });
  // The loop is now waiting for a post that never comes, so exit itself has to wake it or run
  // would hang.
  loop.awaitPost();
  EXPECT_EQ(loop.run({}), 0);
  other.join();
}

}  // namespace
}  // namespace tesvine::platform::headless
