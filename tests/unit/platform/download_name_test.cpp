#include "platform/download_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/utf8.h"

namespace tesvine::platform {
namespace {

TEST(DownloadName, KeepsTheNameInsideTheFolderAndVisible) {
  // Only the last path part survives and leading dots go, so "../../.bashrc" becomes "bashrc".
  // Control characters turn into underscores, and a name with nothing left becomes "download".
  const std::pair<std::string, std::string> cases[] = {
      {"report.pdf", "report.pdf"},
      {"../../.bashrc", "bashrc"},
      {"/etc/passwd", "passwd"},
      {"a/b/c.txt", "c.txt"},
      {"..", "download"},
      {"", "download"},
      {"   ", "download"},
      {" spaced name.txt ", "spaced name.txt"},
      {std::string("line\nbreak\x7f.txt"), "line_break_.txt"},
      {"naïve café.txt", "naïve café.txt"},
  };
  for (const auto& [suggested, expected] : cases) {
    SCOPED_TRACE(suggested);
    EXPECT_EQ(safeDownloadName(suggested), expected);
  }
}

TEST(DownloadName, ALongNameIsCutOnACharacterBoundaryKeepingItsExtension) {
  std::string stem = "x";
  for (int i = 0; i < 200; ++i) stem += "é";  // two bytes each
  // The room less ".txt" is even, so after the one-byte "x" the last "é" would be split.
  std::string kept = "x";
  for (std::size_t i = 0; i < (kMaxDownloadNameBytes - 4 - 1) / 2; ++i) kept += "é";
  EXPECT_EQ(safeDownloadName(stem + ".txt"), kept + ".txt");
}

std::string repeated(std::string_view piece, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

TEST(DownloadName, TheCutNeverEmptiesHidesOrBlanksAName) {
  constexpr std::size_t room = kMaxDownloadNameBytes;
  const std::pair<std::string, std::string> cases[] = {
      // Bytes that are not UTF-8 stay visible, one "_" each.
      {std::string(300, '\x80'), std::string(room, '_')},
      {"\x80\xBF.aaa", "__.aaa"},
      {"\xC3.txt", "_.txt"},
      {"ok\xE2\x82.txt", "ok__.txt"},
      // Cut behind a blank or a dot: neither stays at the end.
      {repeated("a", room - 5) + " " + repeated("b", 20) + ".txt",
       repeated("a", room - 5) + ".txt"},
      {repeated("a", room - 1) + "." + repeated("b", 40), repeated("a", room - 1)},
      {repeated("a", room - 2) + ". " + repeated("b", 40), repeated("a", room - 2)},
      // No dot or blank at either end even without a cut.
      {"name. ", "name"},
      {"name . . ", "name"},
      {"x/.hidden", "hidden"},
      {"\xC2\xA0report.pdf\xE3\x80\x80", "report.pdf"},
      {". . .", "download"},
      // What a direction override would turn around shows as written.
      {"invoice\xE2\x80\xAEtxt.exe", "invoice_txt.exe"},
      {"a\xE2\x81\xA6"
       "b\xC2\x85"
       "c",
       "a_b_c"},
      // A "dot and the rest" too long to be an extension is cut with the name.
      {"a." + repeated("x", 300), "a." + repeated("x", room - 2)},
      // Names the engine could not save under its longer temporary name.
      {repeated("a", 246) + ".txt", repeated("a", room - 4) + ".txt"},
      {repeated("a", room), repeated("a", room)},
      {repeated("\xF0\x9F\x98\x80", 70) + ".png",
       repeated("\xF0\x9F\x98\x80", (room - 4) / 4) + ".png"},
  };
  for (const auto& [suggested, expected] : cases) {
    SCOPED_TRACE(suggested);
    const std::string name = safeDownloadName(suggested);
    EXPECT_EQ(name, expected);
    ASSERT_FALSE(name.empty());
    EXPECT_LE(name.size(), room);
    EXPECT_NE(name.front(), '.');
    EXPECT_NE(name.back(), '.');
    EXPECT_NE(name.back(), ' ');
    EXPECT_TRUE(decodeUtf8(name, IllFormedUtf8::Stop).wellFormed);
  }
}

TEST(DownloadName, NumberedNamesFitTheSameLength) {
  const std::string name = repeated("a", 300) + ".txt";
  const std::string first = repeated("a", kMaxDownloadNameBytes - 4) + ".txt";
  const auto taken = [&](const std::filesystem::path& p) { return p.filename() == first; };
  const auto path = freeDownloadPath("/dl", name, taken);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->filename().string(), repeated("a", kMaxDownloadNameBytes - 8) + " (1).txt");
  // A cut that would end in a blank before the number drops the blank.
  const std::string spaced = repeated("a", kMaxDownloadNameBytes - 9) + " bbbb.txt";
  const auto spacedPath = freeDownloadPath(
      "/dl", spaced, [&](const std::filesystem::path& p) { return p.filename() == spaced; });
  ASSERT_TRUE(spacedPath);
  EXPECT_EQ(spacedPath->filename().string(), repeated("a", kMaxDownloadNameBytes - 9) + " (1).txt");
}

TEST(DownloadName, TakesTheFirstFreeNumberedName) {
  std::set<std::filesystem::path> existing = {"/dl/report.pdf", "/dl/report (1).pdf", "/dl/archive",
                                              "/dl/download"};
  const auto taken = [&](const std::filesystem::path& p) { return existing.contains(p); };
  // The number goes before the extension and counts up from 1. Names are cleaned first: ".."
  // becomes "download", which is taken, hence "download (1)".
  const std::pair<const char*, const char*> cases[] = {
      {"report.pdf", "/dl/report (2).pdf"}, {"fresh.pdf", "/dl/fresh.pdf"},
      {"archive", "/dl/archive (1)"},       {"../archive", "/dl/archive (1)"},
      {"..", "/dl/download (1)"},
  };
  for (const auto& [suggested, expected] : cases) {
    SCOPED_TRACE(suggested);
    EXPECT_EQ(freeDownloadPath("/dl", suggested, taken), std::filesystem::path(expected));
  }
}

TEST(DownloadName, GivesUpWhenEveryCandidateIsTaken) {
  // The search must be bounded, or this callback would keep it going forever.
  EXPECT_EQ(freeDownloadPath("/dl", "x.txt", [](const std::filesystem::path&) { return true; }),
            std::nullopt);
}

}  // namespace
}  // namespace tesvine::platform
