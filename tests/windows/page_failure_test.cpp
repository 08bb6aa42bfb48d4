// The policy for a page that keeps failing, and what the dialogs about a failing page say.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/windows/crash_loop_guard.h"
#include "platform/windows/page_failure_dialog.h"

namespace tesvine::platform::windows {
namespace {

using std::chrono::seconds;

struct GuardCase {
  const char* name;
  std::vector<int> failuresAt;  // seconds
  std::vector<bool> broughtBack;
};

TEST(CrashLoopGuard, TheThirdFailureWithinAMinuteIsNotBroughtBack) {
  const std::vector<GuardCase> cases{
      {"three in a row", {0, 1, 2}, {true, true, false}},
      {"three within the minute", {0, 30, 59}, {true, true, false}},
      {"the first outside the minute by then", {0, 30, 60}, {true, true, true}},
      {"spread out", {0, 45, 90, 135}, {true, true, true, true}},
      {"a fourth after the limit", {0, 1, 2, 3}, {true, true, false, false}},
  };
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.name);
    CrashLoopGuard guard;
    const auto start = CrashLoopGuard::Clock::time_point{} + std::chrono::hours(1);
    std::vector<bool> seen;
    for (int at : c.failuresAt) seen.push_back(guard.failed(start + seconds(at)));
    EXPECT_EQ(seen, c.broughtBack);
  }
}

TEST(CrashLoopGuard, WhatFailedBeforeAReloadOfTheUserNoLongerCounts) {
  CrashLoopGuard guard;
  const auto start = CrashLoopGuard::Clock::time_point{} + std::chrono::hours(1);
  EXPECT_TRUE(guard.failed(start));
  EXPECT_TRUE(guard.failed(start + seconds(1)));
  EXPECT_FALSE(guard.failed(start + seconds(2)));
  guard.reset();
  EXPECT_TRUE(guard.failed(start + seconds(3)));
  EXPECT_TRUE(guard.failed(start + seconds(4)));
  EXPECT_FALSE(guard.failed(start + seconds(5)));
}

struct TextCase {
  PageFailure failure;
  std::wstring heading;
  std::vector<std::wstring> buttons;
  std::vector<PageFailureAnswer> answers;
  bool cancellable;
};

TEST(PageFailureText, NamesTheProductAndOffersTheAnswersOfEachFailure) {
  const std::vector<TextCase> cases{
      {PageFailure::NotResponding,
       L"Tesvine is not responding",
       {L"Wait", L"Reload"},
       {PageFailureAnswer::Wait, PageFailureAnswer::Reload},
       true},
      {PageFailure::NotRespondingOnClose,
       L"Tesvine is not responding",
       {L"Wait", L"Close"},
       {PageFailureAnswer::Wait, PageFailureAnswer::Close},
       true},
      {PageFailure::StoppedUnexpectedly,
       L"This page stopped unexpectedly",
       {L"Reload", L"Close"},
       {PageFailureAnswer::Reload, PageFailureAnswer::Close},
       false},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.failure));
    const PageFailureText text = pageFailureText(c.failure, L"Tesvine");
    EXPECT_EQ(text.title, L"Tesvine");
    EXPECT_EQ(text.heading, c.heading);
    EXPECT_FALSE(text.content.empty());
    std::vector<std::wstring> buttons;
    std::vector<PageFailureAnswer> answers;
    std::vector<int> ids;
    for (const auto& button : text.buttons) {
      buttons.push_back(button.text);
      answers.push_back(button.answer);
      ids.push_back(button.id);
    }
    EXPECT_EQ(buttons, c.buttons);
    EXPECT_EQ(answers, c.answers);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_EQ(text.cancellable, c.cancellable);
  }
}

}  // namespace
}  // namespace tesvine::platform::windows
