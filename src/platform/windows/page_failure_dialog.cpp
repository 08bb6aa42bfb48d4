/*
 * Chooses the wording and buttons for each kind of page failure and shows them in a modal task
 * dialog. ask() blocks until the dialog ends, but messages keep running, so dismiss() can be
 * called on the same thread meanwhile. The two share a Showing record on ask()'s stack: onEvent
 * stores the dialog's handle in it and enters it in showing_, dismiss() marks it, and ask() reads
 * the mark and drops the entry.
 */
#include "platform/windows/page_failure_dialog.h"

// After windows.h.
#include <commctrl.h>

#include <map>
#include <utility>

#include "platform/windows/system_functions.h"

namespace tesvine::platform::windows {
namespace {

// These ids must differ from IDCANCEL, which is 2, so that ask() can tell a cancel from a button.
constexpr int kWaitButton = 101;
constexpr int kCloseButton = 102;
constexpr int kReloadButton = 103;

class TaskDialogs final : public PageFailureDialogs {
 public:
  PageFailureAnswer ask(HWND owner, PageFailure failure, const std::wstring& product) override {
    // Only version 6 of the common controls has the task dialog; the executable's manifest
    // asks for it.
    using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
    const auto taskDialog =
        systemFunction<TaskDialogFunction>(L"comctl32.dll", "TaskDialogIndirect");
    // Nothing is shown in this case, and the caller gets the same answer as for a dialog taken
    // down.
    if (!taskDialog) return PageFailureAnswer::Dismissed;
    // The configuration only points into these strings and buttons, so they must stay unchanged
    // until the dialog returns.
    const PageFailureText text = pageFailureText(failure, product);
    std::vector<TASKDIALOG_BUTTON> buttons;
    for (const PageFailureButton& button : text.buttons) {
      buttons.push_back({button.id, button.text.c_str()});
    }
    Showing showing{this, owner};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    config.dwFlags = TDF_POSITION_RELATIVE_TO_WINDOW;
    if (text.cancellable) config.dwFlags |= TDF_ALLOW_DIALOG_CANCELLATION;
    config.pszWindowTitle = text.title.c_str();
    config.pszMainIcon = TD_WARNING_ICON;
    config.pszMainInstruction = text.heading.c_str();
    config.pszContent = text.content.c_str();
    config.cButtons = static_cast<UINT>(buttons.size());
    config.pButtons = buttons.data();
    config.nDefaultButton = buttons.empty() ? 0 : buttons.front().nButtonID;
    config.pfCallback = &TaskDialogs::onEvent;
    config.lpCallbackData = reinterpret_cast<LONG_PTR>(&showing);
    int pressed = 0;
    const HRESULT shown = taskDialog(&config, &pressed, nullptr, nullptr);
    // The record is about to go out of scope; a leftover entry would give dismiss() a dangling
    // pointer.
    showing_.erase(owner);
    // The mark is tested before the button, because a dismissed dialog also ends with IDCANCEL and
    // would otherwise be taken for Wait.
    if (FAILED(shown) || showing.dismissed) return PageFailureAnswer::Dismissed;
    for (const PageFailureButton& button : text.buttons) {
      if (button.id == pressed) return button.answer;
    }
    // Esc or the caption's close button gives IDCANCEL (2), which matches none of the ids 101 to
    // 103 and so ends up here.
    return text.cancellable ? PageFailureAnswer::Wait : PageFailureAnswer::Dismissed;
  }

  void dismiss(HWND owner) override {
    auto found = showing_.find(owner);
    // The handle is null between the dialog's destruction and ask() erasing the entry.
    if (found == showing_.end() || !found->second->dialog) return;
    found->second->dismissed = true;
    // A cancellable dialog ends on its cancel button; the stopped page's is never dismissed.
    PostMessageW(found->second->dialog, TDM_CLICK_BUTTON, IDCANCEL, 0);
  }

 private:
  struct Showing {
    TaskDialogs* dialogs;
    HWND owner;
    HWND dialog = nullptr;
    bool dismissed = false;
  };

  static HRESULT CALLBACK onEvent(HWND dialog, UINT notification, WPARAM, LPARAM, LONG_PTR data) {
    auto* showing = reinterpret_cast<Showing*>(data);
    if (notification == TDN_CREATED) {
      // Until this notification there is no entry, so an earlier dismiss() does nothing.
      showing->dialog = dialog;
      showing->dialogs->showing_[showing->owner] = showing;
    } else if (notification == TDN_DESTROYED) {
      showing->dialog = nullptr;
    }
    // For a button click, S_OK lets the dialog close; S_FALSE would keep it open.
    return S_OK;
  }

  std::map<HWND, Showing*> showing_;
};

}  // namespace

PageFailureText pageFailureText(PageFailure failure, const std::wstring& product) {
  const std::wstring name = product.empty() ? std::wstring(L"The application") : product;
  PageFailureText text;
  text.title = name;
  switch (failure) {
    case PageFailure::NotResponding:
      text.heading = name + L" is not responding";
      text.content = L"The page is busy or has stopped. You can wait for it, or load it again.";
      text.buttons = {{kWaitButton, L"Wait", PageFailureAnswer::Wait},
                      {kReloadButton, L"Reload", PageFailureAnswer::Reload}};
      text.cancellable = true;
      break;
    case PageFailure::NotRespondingOnClose:
      text.heading = name + L" is not responding";
      text.content =
          L"The page is busy or has stopped. If you close the window, what it has not saved "
          L"may be lost.";
      text.buttons = {{kWaitButton, L"Wait", PageFailureAnswer::Wait},
                      {kCloseButton, L"Close", PageFailureAnswer::Close}};
      text.cancellable = true;
      break;
    case PageFailure::StoppedUnexpectedly:
      text.heading = L"This page stopped unexpectedly";
      text.content = L"It stopped several times in a short while, so it was not loaded again.";
      text.buttons = {{kReloadButton, L"Reload", PageFailureAnswer::Reload},
                      {kCloseButton, L"Close", PageFailureAnswer::Close}};
      // cancellable stays false here, so the user has to pick one of the two buttons.
      break;
  }
  return text;
}

// Each call makes an object with its own showing_, so dismiss() must go to the same object whose
// ask() is running.
std::shared_ptr<PageFailureDialogs> makeTaskDialogs() {
  return std::make_shared<TaskDialogs>();
}

}  // namespace tesvine::platform::windows
