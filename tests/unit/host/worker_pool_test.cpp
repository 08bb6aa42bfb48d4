/*
 * Checks a worker pool that starts its threads with the first task, copes with tasks that block on
 * each other, survives a throwing task and can be destroyed from inside one. Tasks report back
 * through promises or a condition variable, and most waits have a time limit, so that a stall
 * shows up as a failed test.
 */
#include "host/worker_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "support/headless_app.h"

namespace tesvine {
namespace {

// Guards against a hang when the pool misbehaves; never a measure of speed.
constexpr auto kHangGuard = std::chrono::seconds(30);

TEST(WorkerPool, StartsNoThreadBeforeTheFirstTask) {
  // Counted first because the process may already have threads of this name; the later checks
  // compare against this number.
  const int before = testing::threadsNamed(WorkerPool::kThreadName);
  {
    WorkerPool pool(platform::systemOperatingSystem(), 3);
    EXPECT_EQ(pool.threadCount(), 0u);
    EXPECT_EQ(testing::threadsNamed(WorkerPool::kThreadName), before);

    std::promise<void> ran;
    pool.spawn([&] { ran.set_value(); });
    ASSERT_EQ(ran.get_future().wait_for(kHangGuard), std::future_status::ready);
    EXPECT_EQ(pool.threadCount(), 3u);
    EXPECT_EQ(testing::threadsNamed(WorkerPool::kThreadName), before + 3);
  }
  // The pool was destroyed at the end of the block, so its threads must have ended by the time the
  // destructor returned.
  EXPECT_EQ(testing::threadsNamed(WorkerPool::kThreadName), before);
}

TEST(WorkerPool, DefaultsToOneWorkerPerLogicalProcessor) {
  WorkerPool pool(platform::systemOperatingSystem());
  std::promise<void> ran;
  pool.spawn([&] { ran.set_value(); });
  ASSERT_EQ(ran.get_future().wait_for(kHangGuard), std::future_status::ready);
  // hardware_concurrency() may return 0 when the count is unknown; one worker is the least the
  // pool may start.
  EXPECT_EQ(pool.threadCount(), std::max(1u, std::thread::hardware_concurrency()));
}

TEST(WorkerPool, TasksMayBlockOnEachOtherBeyondTheWorkerCount) {
  // Every task waits until all of them have started: a fixed pool of two would stall.
  constexpr int kTasks = 6;
  WorkerPool pool(platform::systemOperatingSystem(), 2);
  std::mutex mutex;
  std::condition_variable changed;
  int started = 0;
  int finished = 0;
  for (int i = 0; i < kTasks; ++i) {
    pool.spawn([&] {
      std::unique_lock lock(mutex);
      ++started;
      changed.notify_all();
      // Waiting gives up the mutex, which lets the next task count itself. The sixth one makes the
      // condition true and wakes the others.
      changed.wait_for(lock, kHangGuard, [&] { return started == kTasks; });
      ++finished;
      changed.notify_all();
    });
  }
  std::unique_lock lock(mutex);
  ASSERT_TRUE(changed.wait_for(lock, kHangGuard, [&] { return finished == kTasks; }));
}

TEST(WorkerPool, AFailingTaskLeavesItsWorkerRunning) {
  WorkerPool pool(platform::systemOperatingSystem(), 1);
  ::testing::internal::CaptureStderr();
  std::promise<std::thread::id> failedOn;
  pool.spawn([&] {
    // The identifier is handed over before the throw, as nothing after it would run.
    failedOn.set_value(std::this_thread::get_id());
    throw std::runtime_error("task broke");
  });
  const std::thread::id failingWorker = failedOn.get_future().get();
  // Extra threads may take some probes; the failed worker must take one of them.
  bool workerCarriedOn = false;
  // Each probe is awaited before the next is sent, and the loop stops at the first one that lands
  // on the worker that failed.
  for (int attempt = 0; attempt < 1000 && !workerCarriedOn; ++attempt) {
    std::promise<std::thread::id> ranOn;
    pool.spawn([&] { ranOn.set_value(std::this_thread::get_id()); });
    auto ran = ranOn.get_future();
    if (ran.wait_for(kHangGuard) != std::future_status::ready) break;
    workerCarriedOn = ran.get() == failingWorker;
  }
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(workerCarriedOn);
  EXPECT_NE(errors.find("task broke"), std::string::npos);
}

TEST(WorkerPool, MayBeDestroyedByItsOwnTask) {
  auto pool = std::make_shared<WorkerPool>(platform::systemOperatingSystem(), 1);
  std::promise<void> done;
  auto* raw = pool.get();
  std::weak_ptr<WorkerPool> watcher = pool;
  // The task holds the only owning pointer, so the reset runs the pool's destructor on one of its
  // own workers. A destructor that simply joined all its threads would wait for itself here. The
  // raw pointer is needed because the owning one is moved into the task.
  raw->spawn([owned = std::move(pool), &done]() mutable {
    owned.reset();
    done.set_value();
  });
  ASSERT_EQ(done.get_future().wait_for(kHangGuard), std::future_status::ready);
  EXPECT_TRUE(watcher.expired());
}

}  // namespace
}  // namespace tesvine
