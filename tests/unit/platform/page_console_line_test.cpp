/*
 * Checks how a page's console message becomes one line of terminal output. Kind, text and source
 * are all chosen by the page, so control characters are written out, the invoke key is replaced
 * and long texts are cut before they reach the line. A budget decides separately whether a line is
 * let through, and reports the number it held back with the next one it admits.
 */
#include "platform/page_console_line.h"

#include <gtest/gtest.h>

#include <string>

namespace tesvine::platform {
namespace {

TEST(PageConsoleLine, WritesOutWhatATerminalWouldActOn) {
  struct Case {
    std::string text;
    std::string written;
  };
  const Case cases[] = {
      {"plain text, ünïcode and emoji \xF0\x9F\x98\x80", "plain text, ünïcode and emoji 😀"},
      {"two\nlines\r\tand a tab", "two\\nlines\\r\\tand a tab"},
      {"back\\slash", "back\\\\slash"},
      {"\x1b[2J\x1b]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"delete\x7f", "delete\\x7F"},
      // C1 controls (the one-byte CSI among them), separators and direction controls.
      {"\xC2\x9B"
       "31m",
       "\\u{009B}31m"},
      {"a\xE2\x80\xA8"
       "b\xE2\x80\xA9",
       "a\\u{2028}b\\u{2029}"},
      {"\xE2\x80\xAE"
       "evil\xE2\x81\xA6",
       "\\u{202E}evil\\u{2066}"},
      // Not UTF-8: a lone continuation byte, a cut sequence, an overlong form, a surrogate.
      {"\x80", "\\x80"},
      {"cut \xE2\x82", "cut \\xE2\\x82"},
      {"\xC0\xAF", "\\xC0\\xAF"},
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escapeForTerminal(c.text), c.written) << c.written;
  }
}

TEST(PageConsoleLine, NamesKindSourceAndLineAndHidesTheInvokeKey) {
  struct Case {
    PageConsoleMessage message;
    std::string key;
    std::string line;
  };
  const Case cases[] = {
      {{"log", "hello", "http://localhost:3000/app.js", 12},
       "",
       "[page] log: hello (http://localhost:3000/app.js:12)"},
      {{"uncaught error", "TypeError: x is undefined", "", 0},
       "",
       "[page] uncaught error: TypeError: x is undefined"},
      {{"network error", "refused", "http://localhost:3000/", 0},
       "",
       "[page] network error: refused (http://localhost:3000/)"},
      {{"log", "key K3y.99 twice K3y.99", "http://h/K3y.99.js", 1},
       "K3y.99",
       "[page] log: key [invoke key] twice [invoke key] (http://h/[invoke key].js:1)"},
      {{"log\nforged", "x\n[page] forged", "", 0}, "", "[page] log\\nforged: x\\n[page] forged"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pageConsoleLine(c.message, c.key), c.line);
  }
}

TEST(PageConsoleLine, CutsLongTextsWhereACharacterStarts) {
  // Three-byte characters, so the limit falls inside one.
  std::string text;
  while (text.size() < 3 * kMostPageTextBytes) text += "\xE2\x82\xAC";
  const std::string line = pageConsoleLine({"log", text, std::string(5000, 's'), 7}, "");
  const std::string::size_type cut = line.find("\u2026 (");
  ASSERT_NE(cut, std::string::npos);
  const std::string kept =
      line.substr(std::string("[page] log: ").size(), cut - std::string("[page] log: ").size());
  // Together these bounds pin the cut: the kept text fits the limit, and one more three-byte
  // character would not have fitted.
  EXPECT_LE(kept.size(), kMostPageTextBytes);
  EXPECT_GT(kept.size(), kMostPageTextBytes - 3);
  EXPECT_EQ(kept.size() % 3, 0u) << "a character was cut";
  // The count is in bytes of the page's text, not in characters.
  EXPECT_NE(line.find(" (" + std::to_string(text.size() - kept.size()) + " more bytes)"),
            std::string::npos);
  // The spare 100 bytes leave room for the prefix, the count and the line number.
  EXPECT_LT(line.size(), kMostPageTextBytes + kMostPageSourceBytes + 100);
  EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST(PageConsoleLine, LetsAHundredLinesASecondThroughAndCountsTheRest) {
  PageConsoleBudget budget;
  // The time is passed to admit, so the test crosses a second without waiting.
  const auto start = PageConsoleBudget::Clock::now();
  std::size_t dropped = 0;
  std::size_t admitted = 0;
  for (int i = 0; i < 250; ++i) {
    if (budget.admit(start + std::chrono::milliseconds(i), dropped)) ++admitted;
    // Refused lines do not show up in the count yet; it is handed over only with a later admitted
    // line.
    EXPECT_EQ(dropped, 0u);
  }
  EXPECT_EQ(admitted, PageConsoleBudget::kMostPerSecond);
  // The next second: the first line through learns how many were left out.
  ASSERT_TRUE(budget.admit(start + std::chrono::milliseconds(1000), dropped));
  // 250 lines tried less 100 admitted.
  EXPECT_EQ(dropped, 150u);
  ASSERT_TRUE(budget.admit(start + std::chrono::milliseconds(1001), dropped));
  // Reporting the count also clears it, so no line is counted twice.
  EXPECT_EQ(dropped, 0u);
  EXPECT_EQ(droppedPageLinesLine(150),
            "[page] (150 console lines left out: more than 100 a second)");
}

}  // namespace
}  // namespace tesvine::platform
