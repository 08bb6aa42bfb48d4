// The whole application on the Win32 backend, its web views the WebView2 binding's on the
// recording runtime, when the runtime's processes fail: the runtime reports each kind, the
// test plays the page and answers the dialogs the window asks.

#include <windows.h>
// After windows.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app_on_fake_runtime.h"
#include "context/page_contract.h"
#include "fake_runtime.h"
#include "host/app_core.h"
#include "lib/startup.h"
#include "platform/windows/page_failure_dialog.h"
#include "platform/windows/webview2/webview2_engine.h"
#include "platform/windows/win32_native_window.h"
#include "platform/windows/win32_platform.h"

namespace tesvine::platform::windows::webview2 {
namespace {

using fake::FakeRuntime;
using fake::FakeWebView;
using nlohmann::json;

// Asks answered by the test: each ask takes the next answer, which may play the page while
// the dialog is up.
class ScriptedDialogs final : public PageFailureDialogs {
 public:
  struct Asked {
    HWND owner;
    PageFailure failure;
    std::wstring product;
  };

  PageFailureAnswer ask(HWND owner, PageFailure failure, const std::wstring& product) override {
    asked.push_back({owner, failure, product});
    showing = owner;
    dismissed = false;
    PageFailureAnswer answer = PageFailureAnswer::Dismissed;
    if (!answers.empty()) {
      auto next = std::move(answers.front());
      answers.erase(answers.begin());
      answer = next();
    }
    showing = nullptr;
    return dismissed ? PageFailureAnswer::Dismissed : answer;
  }
  void dismiss(HWND owner) override {
    if (owner == showing) dismissed = true;
  }

  std::vector<Asked> asked;
  std::vector<std::function<PageFailureAnswer()>> answers;
  HWND showing = nullptr;
  bool dismissed = false;
};

std::function<PageFailureAnswer()> answering(PageFailureAnswer answer) {
  return [answer] { return answer; };
}

std::vector<PageFailure> failuresOf(const ScriptedDialogs& dialogs) {
  std::vector<PageFailure> failures;
  for (const auto& asked : dialogs.asked) failures.push_back(asked.failure);
  return failures;
}

class ProcessFailure : public AppOnFakeRuntime {
 protected:
  // Runs the application to its end; `scenario` runs once the main web view's first document
  // is in. A window left afterwards is destroyed, which ends the run as the last window's
  // end does. Answers the exit code.
  int run(const std::function<void()>& scenario) {
    auto runtime = std::make_unique<FakeRuntime>();
    runtime_ = runtime.get();
    runtime_->plan().loadsOnNavigate = true;
    platform_ = std::make_unique<Win32Platform>(makeWebView2Engine(std::move(runtime), dialogs_));
    runtime_->onLoaded = [this, scenario](const std::string&) {
      if (started_) return;
      started_ = true;
      window_ = nativeWindow().handle();
      scenario();
      if (IsWindow(window_)) DestroyWindow(window_);
      // Only reached when the last window's end did not end the run.
      loop().exit(kNotEnded);
    };
    RunOptions options;
    options.onCoreCreated = [this](const std::shared_ptr<AppCore>& core) { core_ = core; };
    return runApplication(*platform_, options);
  }

  Win32NativeWindow& nativeWindow() {
    auto registry = core_->windows().lock();
    return dynamic_cast<Win32NativeWindow&>(*registry->at("main").window);
  }

  // The page holds the window: a close-requested listener, the app's "unsaved work" veto.
  void holdClose() {
    call("plugin:event|listen", {{"event", std::string(contract::kEventPrefix) + "close-requested"},
                                 {"target", {{"kind", "Window"}, {"label", "main"}}},
                                 {"handler", 9}});
  }
  // A close request, as the close button makes it; true when it ended the window.
  bool closeClosesTheWindow() {
    PostMessageW(window_, WM_CLOSE, 0, 0);
    settle();
    return !IsWindow(window_);
  }

  void fail(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
    page().failProcess(kind);
    settle();
  }

  static constexpr int kNotEnded = 77;

  std::shared_ptr<ScriptedDialogs> dialogs_ = std::make_shared<ScriptedDialogs>();
};

TEST_F(ProcessFailure, ARenderProcessExitLoadsTheCommittedPageAgainWithoutTheLostListeners) {
  EXPECT_EQ(run([&] {
              EXPECT_TRUE(recording().called("WebView.add_ProcessFailed"));
              // The page moved on within the app before it failed: that is what comes back.
              const std::string committed = origin() + "/notes/7";
              ASSERT_TRUE(page().navigate(committed));
              holdClose();
              ASSERT_FALSE(closeClosesTheWindow());  // the veto holds while the page lives

              const std::size_t navigations = recording().navigations.size();
              fail(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
              ASSERT_TRUE(pumpUntil([&] { return recording().navigations.size() > navigations; }));
              EXPECT_EQ(recording().navigations.back(), committed);
              EXPECT_EQ(page().source(), committed);
              // The renderer went, not the browser: the controller stays.
              EXPECT_EQ(recording().environmentsCreated, 1);
              EXPECT_EQ(recording().controllersCreated, 1);
              EXPECT_TRUE(dialogs_->asked.empty());

              // The lost document's listener went with it, and the new one holds none.
              EXPECT_TRUE(closeClosesTheWindow());
            }),
            0);
}

TEST_F(ProcessFailure, ABrowserProcessExitMakesTheWebViewAgainAsItWasMade) {
  EXPECT_EQ(run([&] {
              const fake::Recording before = recording();
              const std::size_t handlers = page().handlerCount();
              const std::string committed = origin() + "/notes/7";
              ASSERT_TRUE(page().navigate(committed));
              holdClose();
              FakeWebView* lost = &page();

              fail(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
              ASSERT_TRUE(pumpUntil([&] {
                return recording().controllersCreated == 2 &&
                       recording().navigations.size() > before.navigations.size();
              }));
              ASSERT_NE(runtime_->webview(), lost);
              EXPECT_EQ(recording().environmentsCreated, 2);
              EXPECT_EQ(recording().controllersClosed, 1);
              // The same profile folder and arguments.
              EXPECT_EQ(recording().userDataFolder, before.userDataFolder);
              EXPECT_EQ(recording().browserArguments, before.browserArguments);
              EXPECT_EQ(recording().language, before.language);
              // The same scripts in the same order, the same filters, the same handlers.
              std::vector<std::string> scriptsTwice = before.scripts;
              scriptsTwice.insert(scriptsTwice.end(), before.scripts.begin(), before.scripts.end());
              EXPECT_EQ(recording().scripts, scriptsTwice);
              std::vector<std::string> filtersTwice = before.filters;
              filtersTwice.insert(filtersTwice.end(), before.filters.begin(), before.filters.end());
              EXPECT_EQ(recording().filters, filtersTwice);
              EXPECT_EQ(page().handlerCount(), handlers);
              // The same settings.
              auto settingsOf = [](const std::vector<std::string>& calls, std::size_t from) {
                std::vector<std::string> found;
                for (std::size_t i = from; i < calls.size(); ++i) {
                  if (calls[i].starts_with("Settings.put_")) found.push_back(calls[i]);
                }
                std::sort(found.begin(), found.end());
                return found;
              };
              EXPECT_EQ(settingsOf(recording().calls, before.calls.size()),
                        settingsOf(before.calls, 0));
              EXPECT_TRUE(recording().called("Controller.put_IsVisible(true)"));
              EXPECT_EQ(recording().navigations.back(), committed);
              EXPECT_TRUE(dialogs_->asked.empty());

              EXPECT_TRUE(closeClosesTheWindow());
            }),
            0);
}

TEST_F(ProcessFailure, ALostDocumentsListenersHoldTheWindowNoMore) {
  for (auto kind : {COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED,
                    COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED}) {
    SCOPED_TRACE(static_cast<int>(kind));
    started_ = false;
    EXPECT_EQ(run([&] {
                holdClose();
                page().failProcess(kind);
                // At once, before any new document commits: the lost one's veto is gone.
                SendMessageW(window_, WM_CLOSE, 0, 0);
                EXPECT_FALSE(IsWindow(window_));
              }),
              0);
    core_.reset();
    platform_.reset();
  }
}

TEST_F(ProcessFailure, FailuresThatLeaveTheTopDocumentChangeNothing) {
  EXPECT_EQ(run([&] {
              holdClose();
              const std::size_t navigations = recording().navigations.size();
              for (auto kind : {COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED,
                                COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED,
                                COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED,
                                COREWEBVIEW2_PROCESS_FAILED_KIND_SANDBOX_HELPER_PROCESS_EXITED,
                                COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED}) {
                SCOPED_TRACE(static_cast<int>(kind));
                fail(kind);
                EXPECT_EQ(recording().navigations.size(), navigations);
                EXPECT_EQ(recording().controllersCreated, 1);
                EXPECT_TRUE(dialogs_->asked.empty());
                // The document and its veto are still there.
                EXPECT_FALSE(closeClosesTheWindow());
              }
            }),
            0);
}

TEST_F(ProcessFailure, AnUnresponsivePageIsAskedAboutOnceAndAgainOnTheNextCloseRequest) {
  dialogs_->answers = {answering(PageFailureAnswer::Wait), answering(PageFailureAnswer::Wait),
                       answering(PageFailureAnswer::Close)};
  EXPECT_EQ(run([&] {
              holdClose();
              page().hang();
              fail(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
              ASSERT_EQ(failuresOf(*dialogs_), std::vector{PageFailure::NotResponding});
              EXPECT_EQ(dialogs_->asked[0].owner, window_);
              EXPECT_EQ(dialogs_->asked[0].product, L"Tesvine");
              EXPECT_TRUE(IsWindow(window_));  // Wait keeps it

              // The runtime reports again every few seconds; the user said to wait.
              fail(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
              EXPECT_EQ(dialogs_->asked.size(), 1u);

              // A close request asks again, whatever the page's veto: Wait keeps the window,
              // Close ends it (and the run, with 0, as the last window).
              ASSERT_FALSE(closeClosesTheWindow());
              EXPECT_EQ(failuresOf(*dialogs_), (std::vector{PageFailure::NotResponding,
                                                            PageFailure::NotRespondingOnClose}));
              EXPECT_TRUE(closeClosesTheWindow());
              EXPECT_EQ(dialogs_->asked.size(), 3u);
            }),
            0);
}

TEST_F(ProcessFailure, APageThatHangsWhileAVetoedCloseWaitsIsClosedFromTheDialog) {
  dialogs_->answers = {answering(PageFailureAnswer::Close)};
  EXPECT_EQ(run([&] {
              holdClose();
              ASSERT_FALSE(closeClosesTheWindow());
              page().hang();
              fail(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
              EXPECT_EQ(failuresOf(*dialogs_), std::vector{PageFailure::NotRespondingOnClose});
              EXPECT_FALSE(IsWindow(window_));
            }),
            0);
}

TEST_F(ProcessFailure, TheDialogComesDownWhenThePageAnswersAgain) {
  bool dismissed = false;
  dialogs_->answers = {[&] {
    page().recover();
    dismissed = pumpUntil([&] { return dialogs_->dismissed; });
    return PageFailureAnswer::Wait;
  }};
  EXPECT_EQ(run([&] {
              page().hang();
              fail(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
              ASSERT_EQ(dialogs_->asked.size(), 1u);
              EXPECT_TRUE(dismissed);
              // Answering again, the page is not waited out: a new hang asks again.
              page().hang();
              fail(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
              EXPECT_EQ(dialogs_->asked.size(), 2u);
            }),
            0);
}

TEST_F(ProcessFailure, ReloadInTheDialogLoadsTheCommittedPage) {
  dialogs_->answers = {answering(PageFailureAnswer::Reload)};
  EXPECT_EQ(run([&] {
              const std::string committed = origin() + "/notes/7";
              ASSERT_TRUE(page().navigate(committed));
              const std::size_t navigations = recording().navigations.size();
              page().hang();
              fail(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
              ASSERT_EQ(recording().navigations.size(), navigations + 1);
              EXPECT_EQ(recording().navigations.back(), committed);
            }),
            0);
}

// The window's background where the web view is not, drawn into a black bitmap.
COLORREF erasedColour(HWND window) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
  HGDIOBJ old = SelectObject(memory, bitmap);
  RECT all{0, 0, 8, 8};
  FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0);
  const COLORREF colour = GetPixel(memory, 2, 2);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return colour;
}

struct LoopCase {
  const char* name;
  COREWEBVIEW2_PROCESS_FAILED_KIND kind;
  int environmentsBeforeTheMessage;  // the first, and one per failure brought back
};

TEST_F(ProcessFailure, TheThirdFailureWithinAMinuteAsksTheUserAndCloseEndsTheRun) {
  const std::vector<LoopCase> cases{
      {"the renderer", COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED, 1},
      {"the browser process", COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED, 3},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs_ = std::make_shared<ScriptedDialogs>();
    started_ = false;
    std::size_t navigationsAsked = 0;
    COLORREF container = 0;
    COLORREF frame = 0;
    bool controllerLeft = true;
    dialogs_->answers = {[&] {
      navigationsAsked = recording().navigations.size();
      controllerLeft = recording().controllersClosed < recording().controllersCreated;
      HWND child = FindWindowExW(window_, nullptr, L"Tesvine WebView2 Container", nullptr);
      container = child ? erasedColour(child) : 0;
      frame = erasedColour(window_);
      return PageFailureAnswer::Close;
    }};
    EXPECT_EQ(
        run([&] {
          for (int failure = 1; failure <= 3; ++failure) {
            const std::size_t navigations = recording().navigations.size();
            holdClose();
            fail(c.kind);
            if (failure < 3) {
              ASSERT_TRUE(pumpUntil([&] { return recording().navigations.size() > navigations; }));
            }
          }
          // The third is not brought back: the user is asked, once, and Close ends the
          // window despite the listener the lost page had.
          EXPECT_EQ(failuresOf(*dialogs_), std::vector{PageFailure::StoppedUnexpectedly});
          EXPECT_FALSE(IsWindow(window_));
        }),
        0);
    // The start and two pages brought back; no third.
    EXPECT_EQ(navigationsAsked, 3u);
    EXPECT_EQ(recording().environmentsCreated, c.environmentsBeforeTheMessage);
    if (c.kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
      // Never black behind the message: no controller is left, and what shows is the
      // window's colour.
      EXPECT_FALSE(controllerLeft);
      EXPECT_EQ(container, GetSysColor(COLOR_WINDOW));
      EXPECT_EQ(frame, GetSysColor(COLOR_WINDOW));
    }
    core_.reset();
    platform_.reset();
  }
}

TEST_F(ProcessFailure, ReloadInTheMessageBringsThePageBackAndAFailureSoonAfterAsksAgain) {
  dialogs_->answers = {answering(PageFailureAnswer::Reload), answering(PageFailureAnswer::Close)};
  EXPECT_EQ(run([&] {
              for (std::size_t failure = 1; failure <= 3; ++failure) {
                fail(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
                // Made again after the first two, and after the Reload the third one asked.
                ASSERT_TRUE(pumpUntil([&] {
                  return recording().controllersCreated == static_cast<int>(failure) + 1 &&
                         recording().navigations.size() == failure + 1;
                }));
              }
              ASSERT_EQ(dialogs_->asked.size(), 1u);
              // The user's reload keeps the count: failing again within the minute asks at
              // once, and nothing is made again unasked.
              fail(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
              ASSERT_TRUE(pumpUntil([&] { return dialogs_->asked.size() == 2u; }));
              EXPECT_EQ(recording().controllersCreated, 4);
            }),
            0);
}

}  // namespace
}  // namespace tesvine::platform::windows::webview2
