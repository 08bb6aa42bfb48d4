#pragma once

#include <windows.h>

#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/event_loop.h"

namespace tesvine::platform::windows {

// The message loop of the main thread. Posted tasks wait in one queue that a hidden
// message-only window drains, so they keep their order whatever thread posted them.
class Win32EventLoop final : public EventLoop {
 public:
  // Offered every message before it is translated; true when it consumed the message.
  using MessageHook = std::function<bool(MSG&)>;

  // Must be made on the thread that will run the loop. `error` is set when the hidden
  // target window cannot be made.
  Win32EventLoop();
  ~Win32EventLoop() override;
  Win32EventLoop(const Win32EventLoop&) = delete;
  Win32EventLoop& operator=(const Win32EventLoop&) = delete;

  bool valid() const { return target_ != nullptr; }

  // Rethrows a failure raised inside a handler once the loop has ended.
  int run(Task ready) override;
  bool post(Task task) override;
  bool isMainThread() const override;
  // Thread-safe, like post().
  void exit(int code) override;

  void setAcceleratorHook(MessageHook hook) { acceleratorHook_ = std::move(hook); }
  // Offers a key message to the accelerator hook as the loop offers its own messages (a web
  // engine whose input windows take the keys past this loop hands them here); true when a
  // shortcut consumed it.
  bool offerToAccelerators(MSG& message);

  // Runs a handler called from the window system. An exception must not unwind through a
  // window procedure: it is kept, the loop ends, and run() rethrows it.
  template <typename Body>
  void guard(Body&& body) noexcept {
    try {
      std::forward<Body>(body)();
    } catch (...) {
      fail(std::current_exception());
    }
  }
  void fail(std::exception_ptr failure) noexcept;

  // One round of the loop without blocking, for waits that must keep windows responsive.
  // False once WM_QUIT arrived (it is posted again for the outer loop).
  bool pumpPending();

 private:
  enum class State { NotStarted, Running, Ended };

  static LRESULT CALLBACK targetProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void dispatch(MSG& message);
  void drain();
  void wakeLocked();
  std::deque<Task> endLocked();
  bool exitOrdered() const;

  const std::thread::id mainThread_;
  const DWORD mainThreadId_;
  HWND target_ = nullptr;
  MessageHook acceleratorHook_;

  mutable std::mutex mutex_;
  std::deque<Task> queue_;
  bool wakePending_ = false;
  State state_ = State::NotStarted;
  bool exitOrdered_ = false;
  int exitCode_ = 0;
  std::exception_ptr failure_;
};

}  // namespace tesvine::platform::windows
