/*
 * Runs posted tasks on the thread that built the loop, in among its window messages. A post queues
 * the task under the mutex and wakes a message-only window, whose procedure drains the queue;
 * tasks therefore run wherever that thread dispatches messages, in run or in pumpPending. Exit and
 * failure orders set a flag and post an empty message so a blocked run notices. Once run finishes
 * or the destructor starts, posts are refused.
 */
#include "platform/windows/win32_event_loop.h"

namespace tesvine::platform::windows {
namespace {

constexpr UINT kWakeMessage = WM_APP + 1;
constexpr const wchar_t* kTargetClass = L"Tesvine Event Target";

ATOM registerTargetClass() {
  // The static registers the class once per process; later loops reuse the atom, as registering
  // the same name again would fail.
  static const ATOM atom = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;  // replaced per window below
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kTargetClass;
    return RegisterClassExW(&windowClass);
  }();
  return atom;
}

}  // namespace

Win32EventLoop::Win32EventLoop()
    : mainThread_(std::this_thread::get_id()), mainThreadId_(GetCurrentThreadId()) {
  if (!registerTargetClass()) return;
  target_ = CreateWindowExW(0, kTargetClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (!target_) return;
  // The pointer is stored before the procedure is swapped in, so a wake message finds its loop.
  SetWindowLongPtrW(target_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(target_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&targetProcedure));
}

// Refuses further posts and hands back what was still queued, to be destroyed outside the
// lock: a task's destructor may try to post.
std::deque<Win32EventLoop::Task> Win32EventLoop::endLocked() {
  state_ = State::Ended;
  std::deque<Task> dropped;
  dropped.swap(queue_);
  return dropped;
}

Win32EventLoop::~Win32EventLoop() {
  std::deque<Task> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped = endLocked();
  }
  dropped.clear();
  if (target_) DestroyWindow(target_);
}

LRESULT CALLBACK Win32EventLoop::targetProcedure(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
  if (message == kWakeMessage) {
    auto* self = reinterpret_cast<Win32EventLoop*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self) self->drain();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool Win32EventLoop::offerToAccelerators(MSG& message) {
  if (!acceleratorHook_) return false;
  bool consumed = false;
  guard([&] { consumed = acceleratorHook_(message); });
  return consumed;
}

void Win32EventLoop::dispatch(MSG& message) {
  // A message the hook took is neither translated nor dispatched, so a shortcut key yields no
  // character message.
  if (offerToAccelerators(message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

int Win32EventLoop::run(Task ready) {
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::NotStarted) return exitCode_;
    state_ = State::Running;
    // Goes ahead of tasks still queued from before the start: with A waiting, the order is ready,
    // then A.
    queue_.push_front(std::move(ready));
    wakeLocked();
  }
  MSG message;
  // The loop blocks in GetMessageW between messages; it never polls.
  while (!exitOrdered()) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) break;  // WM_QUIT ends the loop with 0
    dispatch(message);
  }

  std::deque<Task> dropped;
  int code = 0;
  std::exception_ptr failure;
  {
    std::lock_guard lock(mutex_);
    dropped = endLocked();
    code = exitOrdered_ ? exitCode_ : 0;
    failure = failure_;
  }
  dropped.clear();
  if (failure) std::rethrow_exception(failure);
  return code;
}

bool Win32EventLoop::pumpPending() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // PeekMessageW has removed the quit message, so it is posted again for the outer loop to end
      // on.
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    dispatch(message);
  }
  return true;
}

bool Win32EventLoop::post(Task task) {
  std::lock_guard lock(mutex_);
  if (state_ == State::Ended) return false;
  queue_.push_back(std::move(task));
  wakeLocked();
  return true;
}

bool Win32EventLoop::isMainThread() const {
  return std::this_thread::get_id() == mainThread_;
}

void Win32EventLoop::exit(int code) {
  std::lock_guard lock(mutex_);
  if (exitOrdered_) return;  // the first order wins
  exitOrdered_ = true;
  exitCode_ = code;
  // GetMessageW must return for the loop to see the order.
  PostThreadMessageW(mainThreadId_, WM_NULL, 0, 0);
}

void Win32EventLoop::fail(std::exception_ptr failure) noexcept {
  std::lock_guard lock(mutex_);
  // The first failure is kept, and run rethrows it instead of returning an exit code.
  if (!failure_) failure_ = std::move(failure);
  exitOrdered_ = true;
  PostThreadMessageW(mainThreadId_, WM_NULL, 0, 0);
}

void Win32EventLoop::wakeLocked() {
  // One wake serves the whole queue: three posts before a drain send one message. If posting fails
  // the flag stays false, so the next post tries again.
  if (wakePending_ || queue_.empty() || !target_) return;
  wakePending_ = PostMessageW(target_, kWakeMessage, 0, 0) != 0;
}

bool Win32EventLoop::exitOrdered() const {
  std::lock_guard lock(mutex_);
  return exitOrdered_;
}

void Win32EventLoop::drain() {
  std::deque<Task> batch;
  {
    std::lock_guard lock(mutex_);
    // Cleared before the tasks run, so a task that posts another sends a fresh wake. The swap lets
    // tasks run without the lock, which post takes too.
    wakePending_ = false;
    batch.swap(queue_);
  }
  while (!batch.empty()) {
    Task task = std::move(batch.front());
    batch.pop_front();
    if (task) guard(task);
    if (exitOrdered()) break;
  }
  if (!batch.empty()) {
    // Keep order if the loop goes on (a failure is handled by run()).
    std::lock_guard lock(mutex_);
    // Walking backwards while pushing to the front keeps the order: B, C left over and D newly
    // posted become B, C, D.
    for (auto it = batch.rbegin(); it != batch.rend(); ++it) queue_.push_front(std::move(*it));
    wakeLocked();
  }
}

}  // namespace tesvine::platform::windows
