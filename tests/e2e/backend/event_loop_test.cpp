/*
 * Drives the platform's event loop and checks the order in which posted tasks run, the thread they
 * run on and the ways a run can end: an exit code, an order from a worker thread or an exception.
 * A test hands runLoop a callback that runs first and from there posts tasks or starts threads.
 * The code given to exitLoop comes back as the result of runLoop.
 */
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "backend_fixture.h"

namespace tesvine::platform::gtk::testing {
namespace {

using EventLoopTest = BackendTest;

TEST_F(EventLoopTest, ReadyRunsFirstThenPostedTasksInPostingOrderOnTheMainThread) {
  EventLoop& loop = platform_->eventLoop();
  std::vector<int> order;
  bool allOnMain = true;
  // The task waits in the queue until the first callback has pushed 0, so 1 comes second although
  // it was posted first.
  ASSERT_TRUE(loop.post([&] { order.push_back(1); }));  // before the loop runs
  int code = runLoop([&] {
    order.push_back(0);
    loop.post([&] {
      order.push_back(2);
      // Posted while 2 runs, so it queues behind the task for 3, which is already waiting; 4
      // therefore comes last and ends the run with 7.
      loop.post([&] {
        order.push_back(4);
        exitLoop(7);
      });
    });
    loop.post([&] {
      allOnMain = allOnMain && loop.isMainThread();
      order.push_back(3);
    });
  });
  EXPECT_EQ(code, 7);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(allOnMain);
}

TEST_F(EventLoopTest, TasksFromOtherThreadsKeepEachThreadsOrder) {
  EventLoop& loop = platform_->eventLoop();
  constexpr int kThreads = 4;
  constexpr int kTasks = 200;
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> finished{0};
  bool offMainSeenAsMain = false;
  std::vector<std::thread> threads;
  int code = runLoop([&] {
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        offMainSeenAsMain = offMainSeenAsMain || loop.isMainThread();
        for (int i = 0; i < kTasks; ++i) {
          loop.post([&, t, i] {
            seen[t].push_back(i);
            // Each thread's last task counts that thread as finished. As a thread's tasks keep
            // their order, the fourth count means that all 800 tasks have run.
            if (i == kTasks - 1 && ++finished == kThreads) exitLoop(0);
          });
        }
      });
    }
  });
  // Joined before any check, because a failed ASSERT returns at once and destroying a joinable
  // std::thread ends the program.
  for (auto& thread : threads) thread.join();
  ASSERT_EQ(code, 0);
  EXPECT_FALSE(offMainSeenAsMain);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), std::size_t{kTasks});
    for (int i = 0; i < kTasks; ++i) EXPECT_EQ(seen[t][i], i) << "thread " << t;
  }
}

TEST_F(EventLoopTest, PostingAfterTheLoopEndedIsRefusedAndLeftoverTasksNeverRun) {
  EventLoop& loop = platform_->eventLoop();
  bool leftoverRan = false;
  int code = runLoop([&] {
    exitLoop(3);
    // Queued after the exit order, so the loop ends with this task still waiting.
    loop.post([&] { leftoverRan = true; });
  });
  EXPECT_EQ(code, 3);
  EXPECT_FALSE(leftoverRan);
  EXPECT_FALSE(loop.post([&] { leftoverRan = true; }));
  EXPECT_FALSE(leftoverRan);
}

TEST_F(EventLoopTest, ExitOrderedFromAWorkerEndsTheLoopWithItsCode) {
  std::thread worker;
  int code = runLoop([&] { worker = std::thread([&] { platform_->eventLoop().exit(5); }); });
  worker.join();
  EXPECT_EQ(code, 5);
}

TEST_F(EventLoopTest, AFailureInsideATaskEndsTheLoopAndComesOutOfRun) {
  EventLoop& loop = platform_->eventLoop();
  bool laterRan = false;
  EXPECT_THROW(runLoop([&] {
                 loop.post([] { throw std::runtime_error("broken"); });
                 // Waits behind the throwing task; the run is over before its turn comes.
                 loop.post([&] { laterRan = true; });
               }),
               std::runtime_error);
  EXPECT_FALSE(laterRan);
}

}  // namespace
}  // namespace tesvine::platform::gtk::testing
