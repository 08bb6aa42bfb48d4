// What the dialogs about a failing page say.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows/page_failure_dialog.h"

namespace tesvine::platform::windows {
namespace {

// One failure and what its dialog should hold. The two vectors run in parallel: entry i of buttons
// is the label and entry i of answers the result of the same button, in the order the dialog
// offers them.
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
    // The cases share one set of assertions, so the trace adds the failure's number to a message
    // and tells which case broke.
    SCOPED_TRACE(static_cast<int>(c.failure));
    const PageFailureText text = pageFailureText(c.failure, L"Tesvine");
    EXPECT_EQ(text.title, L"Tesvine");
    EXPECT_EQ(text.heading, c.heading);
    // The wording is left open; just an empty text fails.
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
    // An assertion that stops the test, since the next line reads ids[0] and ids[1] and would run
    // past a shorter vector.
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_EQ(text.cancellable, c.cancellable);
  }
}

}  // namespace
}  // namespace tesvine::platform::windows
