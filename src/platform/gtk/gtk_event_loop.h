#pragma once

#include <glib.h>

#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/event_loop.h"
#include "platform/gtk/glib/glib_ownership.h"

namespace tesvine::platform::gtk {

// The event loop on the GLib main context of the main thread. Posted tasks go through one
// queue drained by an idle source, so they keep their order whatever thread posted them.
class GtkEventLoop final : public EventLoop {
 public:
  // Must be made on the thread that will run the loop.
  GtkEventLoop();
  ~GtkEventLoop() override;
  GtkEventLoop(const GtkEventLoop&) = delete;
  GtkEventLoop& operator=(const GtkEventLoop&) = delete;

  // Rethrows a failure raised inside a handler once the loop has ended.
  int run(Task ready) override;
  bool post(Task task) override;
  bool isMainThread() const override;
  // Thread-safe, like post().
  void exit(int code) override;

  // Called at the backend's entry points. GTK and the engine are single-threaded: a call
  // from another thread corrupts their state and fails later, far from its cause, so debug
  // builds stop at once and name the caller. Release builds compile it away.
  // (A builtin rather than std::source_location, which Clang 14 cannot use with libstdc++ 12.)
  void assertMainThread(const char* caller = __builtin_FUNCTION()) const {
#ifndef NDEBUG
    if (!isMainThread()) offMainThread(caller);
#else
    (void)caller;
#endif
  }

  // Runs `work` at once on the main thread; from another thread, posts it there. A task posted
  // once the loop has ended is dropped: the process is on its way out.
  template <typename Work>
  void runOnMainThread(Work&& work) {
    if (isMainThread()) {
      work();
      return;
    }
    (void)post(std::forward<Work>(work));
  }

  // Runs a handler called from the toolkit. An exception must not unwind through C frames:
  // it is kept, the loop ends, and run() rethrows it.
  template <typename Body>
  void guard(Body&& body) noexcept {
    try {
      std::forward<Body>(body)();
    } catch (...) {
      fail(std::current_exception());
    }
  }
  void fail(std::exception_ptr failure) noexcept;

 private:
  enum class State { NotStarted, Running, Ended };

  [[noreturn]] static void offMainThread(const char* caller);
  static gboolean onWake(gpointer self);
  void drain();
  void scheduleWakeLocked();
  std::deque<Task> endLocked();
  bool exitOrdered() const;

  const std::thread::id mainThread_;
  GMainContext* const context_;
  const GOwned<GMainLoop> loop_;

  mutable std::mutex mutex_;
  std::deque<Task> queue_;
  GOwned<GSource> wake_;  // attached while the queue has work
  State state_ = State::NotStarted;
  bool exitOrdered_ = false;
  int exitCode_ = 0;
  std::exception_ptr failure_;
};

}  // namespace tesvine::platform::gtk
