#pragma once
// The pool that runs asynchronous command bodies. No thread exists until the first task
// arrives; then one worker per logical processor starts. Tasks may block (waiting for the
// main thread, sleeping): when every worker is busy, an extra thread takes the new task
// and ends again after a while without work.

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/operating_system.h"

namespace tesvine {

class WorkerPool {
 public:
  using Task = std::function<void()>;

  // `coreWorkers` 0 means one per logical processor.
  explicit WorkerPool(platform::OperatingSystem& system, std::size_t coreWorkers = 0);
  // Drops queued tasks and waits for running ones. Safe to run on one of the pool's own
  // workers (the last owner of the pool may be a task).
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Thread-safe. A task that throws is reported on stderr; the worker carries on.
  void spawn(Task task);

  // Threads currently alive in the pool (core and extra).
  std::size_t threadCount() const;

  static constexpr const char* kThreadName = "tesvine-worker";

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace tesvine
