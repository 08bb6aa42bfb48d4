#include "host/worker_pool.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace tesvine {
namespace {

// Extra threads exist for blocking work; past this many a task waits for a free thread.
constexpr std::size_t kMaxExtraWorkers = 256;
constexpr auto kExtraWorkerKeepAlive = std::chrono::seconds(10);

void reportTaskFailure(const char* what) {
  std::fprintf(stderr, "an asynchronous task failed: %s\n", what);
  std::fflush(stderr);
}

}  // namespace

// Shared with every worker, so a worker that outlives the pool object (it destroyed the
// pool itself) still has valid state to leave through.
struct WorkerPool::State {
  State(platform::OperatingSystem& os, std::size_t core) : system(os), coreWorkers(core) {}

  platform::OperatingSystem& system;
  const std::size_t coreWorkers;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Task> queue;
  std::map<std::uint64_t, std::thread> threads;
  std::vector<std::uint64_t> exited;
  std::uint64_t nextId = 0;
  std::size_t idle = 0;
  std::size_t alive = 0;
  bool started = false;
  bool stopping = false;

  // mutex held
  void startWorker(const std::shared_ptr<State>& self, bool extra) {
    const auto id = nextId++;
    ++alive;
    std::thread thread([self, id, extra] { self->workLoop(id, extra); });
    // Named here rather than by the thread itself, so the name is in place once spawn returns.
    system.nameThread(thread, kThreadName);
    threads.emplace(id, std::move(thread));
  }

  // mutex held. The threads listed have left their loop and only need joining.
  void joinExited() {
    for (auto id : exited) {
      auto it = threads.find(id);
      if (it == threads.end()) continue;
      it->second.join();
      threads.erase(it);
    }
    exited.clear();
  }

  void workLoop(std::uint64_t id, bool extra) {
    std::unique_lock lock(mutex);
    while (true) {
      ++idle;
      bool timedOut = false;
      auto ready = [&] { return stopping || !queue.empty(); };
      if (extra) {
        timedOut = !wake.wait_for(lock, kExtraWorkerKeepAlive, ready);
      } else {
        wake.wait(lock, ready);
      }
      --idle;
      if (stopping || timedOut) break;
      Task task = std::move(queue.front());
      queue.pop_front();
      lock.unlock();
      try {
        task();
      } catch (const std::exception& failure) {
        reportTaskFailure(failure.what());
      } catch (...) {
        reportTaskFailure("unknown failure");
      }
      // The captures go before the lock is taken again: they may own the pool.
      task = nullptr;
      lock.lock();
    }
    --alive;
    exited.push_back(id);
  }
};

WorkerPool::WorkerPool(platform::OperatingSystem& system, std::size_t coreWorkers)
    : state_(std::make_shared<State>(
          system, coreWorkers != 0
                      ? coreWorkers
                      : std::max<std::size_t>(1, std::thread::hardware_concurrency()))) {}

WorkerPool::~WorkerPool() {
  std::map<std::uint64_t, std::thread> threads;
  std::deque<Task> dropped;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    dropped = std::move(state_->queue);
    state_->queue.clear();
    threads = std::move(state_->threads);
    state_->threads.clear();
  }
  state_->wake.notify_all();
  dropped.clear();
  for (auto& [id, thread] : threads) {
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();
    } else {
      thread.join();
    }
  }
}

void WorkerPool::spawn(Task task) {
  // Held for the whole call: once the lock is released, a worker may already run a task that
  // destroys this pool, and its last worker may leave and free the state before the wake-up.
  const std::shared_ptr<State> held = state_;
  State& state = *held;
  {
    std::lock_guard lock(state.mutex);
    if (state.stopping) return;
    state.joinExited();
    state.queue.push_back(std::move(task));
    if (!state.started) {
      state.started = true;
      for (std::size_t i = 0; i < state.coreWorkers; ++i) state.startWorker(state_, false);
    } else if (state.queue.size() > state.idle &&
               state.alive < state.coreWorkers + kMaxExtraWorkers) {
      state.startWorker(state_, true);
    }
  }
  state.wake.notify_one();
}

std::size_t WorkerPool::threadCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->alive;
}

}  // namespace tesvine
