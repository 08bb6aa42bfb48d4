#pragma once
// What the user is asked when a window's page stops: a task dialog owned by the window.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace tesvine::platform::windows {

enum class PageFailure {
  // The page stopped answering, nobody asked to close: wait for it, or load it again.
  NotResponding,
  // The page stopped answering and the user wants the window closed: wait, or close it.
  NotRespondingOnClose,
  // The page's engine process kept ending; it is no longer brought back by itself.
  StoppedUnexpectedly,
};

enum class PageFailureAnswer { Wait, Close, Reload, Dismissed };

struct PageFailureButton {
  int id = 0;
  std::wstring text;
  PageFailureAnswer answer = PageFailureAnswer::Wait;
};

struct PageFailureText {
  std::wstring title;  // the dialog's caption: the product name
  std::wstring heading;
  std::wstring content;
  std::vector<PageFailureButton> buttons;  // the first is the default
  // Esc and the caption's close button answer Wait; the stopped page has no such answer.
  bool cancellable = false;
};

PageFailureText pageFailureText(PageFailure failure, const std::wstring& product);

class PageFailureDialogs {
 public:
  virtual ~PageFailureDialogs() = default;
  // Shows the dialog owned by `owner` and returns once it is answered; Dismissed when
  // dismiss() took it down or its owner went first. Main thread; the window's messages
  // (and the engine's callbacks) keep running meanwhile.
  virtual PageFailureAnswer ask(HWND owner, PageFailure failure, const std::wstring& product) = 0;
  // Takes down the dialog `owner` shows, if any.
  virtual void dismiss(HWND owner) = 0;
};

// The common controls' task dialogs.
std::shared_ptr<PageFailureDialogs> makeTaskDialogs();

}  // namespace tesvine::platform::windows
