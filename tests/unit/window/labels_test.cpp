/*
 * Pins down which window labels are accepted and the exact wording of the refusals, including the
 * two messages for a label already in use.
 */
#include "window/labels.h"

#include <gtest/gtest.h>

namespace tesvine::window {
namespace {

TEST(Labels, OnlyAsciiAlphanumericsAndFourMarksAreAllowed) {
  for (std::string_view good : {"main", "Main-2", "a/b:c_d", "0", ""}) {
    EXPECT_TRUE(checkLabel(good)) << good;
  }
  for (std::string_view bad : {"with space", "dot.ted", "ü", "tab\t", "semi;colon"}) {
    Status checked = checkLabel(bad);
    ASSERT_FALSE(checked) << bad;
    EXPECT_EQ(checked.error(),
              "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.");
  }
  // The explicit length of 3 keeps the embedded null inside the view; built from the literal
  // alone, the view would end at "a" and pass.
  EXPECT_FALSE(checkLabel(std::string_view("a\0b", 3)));
}

TEST(Labels, TakenLabelTextsNameTheLabel) {
  EXPECT_EQ(windowLabelTakenMessage("main"), "a window with label `main` already exists");
  EXPECT_EQ(webviewLabelTakenMessage("x/y"), "a webview with label `x/y` already exists");
}

}  // namespace
}  // namespace tesvine::window
