#pragma once

#include <functional>

namespace tesvine::platform {

// The loop that owns the main thread. Every window and web-view call happens on it.
class EventLoop {
 public:
  using Task = std::function<void()>;
  virtual ~EventLoop() = default;

  // Runs on the calling thread until exit is ordered and returns the ordered code.
  // `ready` runs once, on the first iteration. Never spins: blocks between events.
  virtual int run(Task ready) = 0;
  // Thread-safe. Queues `task` for the main thread; tasks run in posting order.
  // Returns false once the loop has ended (the task is dropped).
  virtual bool post(Task task) = 0;
  virtual bool isMainThread() const = 0;
  // Orders the loop to end with `code` once the current event has been handled.
  virtual void exit(int code) = 0;
};

}  // namespace tesvine::platform
