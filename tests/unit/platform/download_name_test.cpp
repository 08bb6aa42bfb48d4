/*
 * Checks how a suggested download name is turned into a plain file name inside the chosen folder,
 * and how a free path is then found by numbering. Existing files are played by a callback, so the
 * numbering tests need no real folder.
 */
#include "platform/download_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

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
  std::string stem;
  for (int i = 0; i < 200; ++i) stem += "é";  // two bytes each
  // 255 bytes less ".txt" leaves 251, which would split the 126th character.
  std::string kept;
  // 125 characters of two bytes are 250 bytes; with ".txt" that makes 254, one below the limit.
  for (int i = 0; i < 125; ++i) kept += "é";
  EXPECT_EQ(safeDownloadName(stem + "x.txt"), kept + ".txt");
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
