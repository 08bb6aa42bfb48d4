/*
 * Runs posted tasks and scripted steps on one thread, with a mutex guarding the queues and flags
 * that other threads reach. Each turn picks its work under the lock and runs it after letting go,
 * so the work itself may post, add steps or order the exit. A run ends for good: its result is
 * stored and the loop can't start again.
 */
#include "platform/headless/headless_event_loop.h"

#include <utility>

namespace tesvine::platform::headless {

HeadlessEventLoop::HeadlessEventLoop() : mainThread_(std::this_thread::get_id()) {}

int HeadlessEventLoop::run(Task ready) {
  {
    std::lock_guard lock(mutex_);
    // A nested or repeated run returns at once, without calling its ready task.
    if (running_ || ended_) return kIdleCode;
    running_ = true;
  }
  if (ready) ready();

  int code = kIdleCode;
  while (true) {
    Task next;
    {
      std::unique_lock lock(mutex_);
      if (exitCode_) {
        code = *exitCode_;
        break;
      }
      if (!tasks_.empty()) {
        next = std::move(tasks_.front());
        tasks_.pop_front();
      } else if (!steps_.empty()) {
        Step step = std::move(steps_.front());
        steps_.pop_front();
        // An empty task marks a wait. The predicate is tested before sleeping, so a foreign post
        // that already ran satisfies it immediately.
        if (step.task) {
          next = std::move(step.task);
        } else if (!posted_.wait_for(lock, kAwaitGuard, [&] {
                     return unclaimedForeignPosts_ > 0 || exitCode_.has_value();
                   })) {
          code = kStalledCode;
          break;
        } else {
          // Claims one post; the next turn then runs it if it is still queued, or sees the exit
          // code.
          if (unclaimedForeignPosts_ > 0) --unclaimedForeignPosts_;
          continue;
        }
      } else {
        break;
      }
    }
    next();
  }

  // Declared outside the lock's scope, so the dropped tasks are destroyed after the mutex is free.
  std::deque<Task> dropped;
  {
    std::lock_guard lock(mutex_);
    running_ = false;
    ended_ = true;
    result_ = code;
    dropped = std::move(tasks_);
    tasks_.clear();
    steps_.clear();
  }
  return code;
}

bool HeadlessEventLoop::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (ended_) return false;
    tasks_.push_back(std::move(task));
    if (!isMainThread()) ++unclaimedForeignPosts_;
  }
  posted_.notify_all();
  return true;
}

bool HeadlessEventLoop::isMainThread() const {
  return std::this_thread::get_id() == mainThread_;
}

void HeadlessEventLoop::exit(int code) {
  {
    std::lock_guard lock(mutex_);
    exitCode_ = code;
  }
  posted_.notify_all();
}

void HeadlessEventLoop::step(Task task) {
  std::lock_guard lock(mutex_);
  steps_.push_back({std::move(task)});
}

void HeadlessEventLoop::awaitPost() {
  std::lock_guard lock(mutex_);
  steps_.push_back({});
}

bool HeadlessEventLoop::running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

bool HeadlessEventLoop::ended() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

std::optional<int> HeadlessEventLoop::result() const {
  std::lock_guard lock(mutex_);
  return result_;
}

}  // namespace tesvine::platform::headless
