#include "platform/gtk/gtk_event_loop.h"

#include <cstdio>
#include <cstdlib>

namespace tesvine::platform::gtk {

GtkEventLoop::GtkEventLoop()
    : mainThread_(std::this_thread::get_id()),
      context_(g_main_context_default()),
      loop_(g_main_loop_new(context_, FALSE)) {}

// Refuses further posts and hands back what was still queued, to be destroyed outside the
// lock: a task's destructor may try to post.
std::deque<GtkEventLoop::Task> GtkEventLoop::endLocked() {
  state_ = State::Ended;
  if (wake_) {
    g_source_destroy(wake_.get());
    wake_.reset();
  }
  std::deque<Task> dropped;
  dropped.swap(queue_);
  return dropped;
}

GtkEventLoop::~GtkEventLoop() {
  assertMainThread();
  std::deque<Task> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped = endLocked();
  }
  dropped.clear();  // outside the lock: a task's destructor may try to post
}

void GtkEventLoop::offMainThread(const char* caller) {
  std::fprintf(stderr, "tesvine: %s called off the main thread\n", caller);
  std::abort();
}

int GtkEventLoop::run(Task ready) {
  assertMainThread();
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::NotStarted) return exitCode_;
    state_ = State::Running;
    queue_.push_front(std::move(ready));
    scheduleWakeLocked();
  }
  g_main_loop_run(loop_.get());

  std::deque<Task> dropped;
  int code = 0;
  std::exception_ptr failure;
  {
    std::lock_guard lock(mutex_);
    dropped = endLocked();
    code = exitCode_;
    failure = failure_;
  }
  dropped.clear();
  if (failure) std::rethrow_exception(failure);
  return code;
}

bool GtkEventLoop::post(Task task) {
  std::lock_guard lock(mutex_);
  if (state_ == State::Ended) return false;
  queue_.push_back(std::move(task));
  scheduleWakeLocked();
  return true;
}

bool GtkEventLoop::isMainThread() const {
  return std::this_thread::get_id() == mainThread_;
}

void GtkEventLoop::exit(int code) {
  {
    std::lock_guard lock(mutex_);
    if (exitOrdered_) return;  // the first order wins
    exitOrdered_ = true;
    exitCode_ = code;
  }
  g_main_loop_quit(loop_.get());  // thread-safe; wakes the context
}

void GtkEventLoop::fail(std::exception_ptr failure) noexcept {
  {
    std::lock_guard lock(mutex_);
    if (!failure_) failure_ = std::move(failure);
    exitOrdered_ = true;
  }
  g_main_loop_quit(loop_.get());
}

void GtkEventLoop::scheduleWakeLocked() {
  if (wake_ || queue_.empty()) return;
  wake_.reset(g_idle_source_new());
  GSource* wake = wake_.get();
  // Default priority: posted work interleaves with window-system events instead of waiting
  // until the toolkit is idle.
  g_source_set_priority(wake, G_PRIORITY_DEFAULT);
  g_source_set_callback(wake, &GtkEventLoop::onWake, this, nullptr);
  g_source_set_static_name(wake, "tesvine posted tasks");
  g_source_attach(wake, context_);
}

gboolean GtkEventLoop::onWake(gpointer self) {
  static_cast<GtkEventLoop*>(self)->drain();
  return G_SOURCE_REMOVE;
}

bool GtkEventLoop::exitOrdered() const {
  std::lock_guard lock(mutex_);
  return exitOrdered_;
}

void GtkEventLoop::drain() {
  std::deque<Task> batch;
  {
    std::lock_guard lock(mutex_);
    wake_.reset();  // the source removes itself after this callback
    batch.swap(queue_);
  }
  while (!batch.empty()) {
    Task task = std::move(batch.front());
    batch.pop_front();
    if (task) guard(task);
    if (exitOrdered()) {
      // Also covers an exit ordered before run(): the quit then comes after `ready`.
      g_main_loop_quit(loop_.get());
      break;
    }
  }
  if (!batch.empty()) {
    // Keep order if the loop goes on (a failure is handled by run()).
    std::lock_guard lock(mutex_);
    for (auto it = batch.rbegin(); it != batch.rend(); ++it) queue_.push_front(std::move(*it));
  }
}

}  // namespace tesvine::platform::gtk
