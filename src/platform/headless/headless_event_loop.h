#pragma once
// An event loop that tests drive step by step, without a window system.
//
// run(ready) calls `ready` and then, until exit is ordered:
//   1. runs the oldest posted task, if any (posts are thread-safe and kept in order);
//   2. otherwise runs the next scripted step (added with step() or awaitPost(), also from
//      inside tasks and steps);
//   3. otherwise ends with kIdleCode: nothing is left to do.
// An awaitPost() step claims one post made from another thread, waiting for it when none is
// unclaimed yet (the post may well have arrived, and run, before the step's turn); if none
// arrives within a generous guard time the loop ends with kStalledCode instead of hanging.
// exit(code) ends the loop once the current task or step returns; tasks still queued are
// dropped, and every later post is refused.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/event_loop.h"

namespace tesvine::platform::headless {

class HeadlessEventLoop : public EventLoop {
 public:
  static constexpr int kIdleCode = -2;
  static constexpr int kStalledCode = -3;
  static constexpr std::chrono::seconds kAwaitGuard{30};

  // The constructing thread is the main thread.
  HeadlessEventLoop();

  int run(Task ready) override;
  bool post(Task task) override;
  bool isMainThread() const override;
  void exit(int code) override;

  // Scripted work for the main thread, run once the posted tasks are drained.
  void step(Task task);
  // A step that waits for a post from another thread.
  void awaitPost();

  bool running() const;
  bool ended() const;
  // The code the loop ended with, once it has.
  std::optional<int> result() const;

 private:
  struct Step {
    Task task;  // empty: wait for a post
  };

  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<Task> tasks_;
  std::deque<Step> steps_;
  unsigned unclaimedForeignPosts_ = 0;  // posts from other threads not yet claimed by a step
  std::optional<int> exitCode_;
  std::optional<int> result_;
  bool running_ = false;
  bool ended_ = false;
  const std::thread::id mainThread_;
};

}  // namespace tesvine::platform::headless
