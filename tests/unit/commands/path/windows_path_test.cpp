/*
 * Checks path handling in Windows style, then more briefly in POSIX style, mostly through tables
 * of input and expected text. The style, the folder lookup and the current directory are handed in
 * as arguments, so the expected texts do not depend on the machine's own folders. Failures are
 * mostly compared as text through outcome, which lets one table mix good and failing rows. After
 * the tables, exhaustive tests glue awkward pieces into thousands of paths and check rules that
 * must hold between calls, such as a second normalize changing nothing.
 */
#include "commands/path/windows_path.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace tesvine::commands::path {
namespace {

constexpr PathStyle kWin = PathStyle::Windows;
constexpr PathStyle kPosix = PathStyle::Posix;
// Expected as a folder name of its own in the results for directories 13 to 17.
constexpr std::string_view kIdentifier = "com.tesvine.app";

struct TextCase {
  std::string input;
  std::string expected;
};

// A path answer or the failure text, so one table holds both.
template <typename T>
std::string outcome(const Result<T>& result) {
  // The prefix keeps a failure apart from a path in the tables: a failed lookup reads "error:
  // unknown path", which no row expects as a successful answer.
  return result.ok() ? result.value() : "error: " + result.error();
}

// The map is taken by value and moved into the lambda, so the returned lookup owns its table and
// stays usable after the caller's list is gone.
FolderLookup fixedFolders(std::map<KnownFolder, std::string> folders) {
  return [folders = std::move(folders)](KnownFolder folder) -> std::optional<std::string> {
    auto found = folders.find(folder);
    // A folder left out of the map stands for a lookup that fails, which resolveDirectory must
    // report as "unknown path".
    if (found == folders.end()) return std::nullopt;
    return found->second;
  };
}

// Built on the first call and then shared, so the returned reference stays valid across tests. Two
// entries are deliberately awkward: Documents carries a long-path prefix and Temp ends in a
// separator, which the rows for directories 6 and 12 rely on.
const FolderLookup& windowsFolders() {
  static const FolderLookup lookup = fixedFolders({
      {KnownFolder::Music, "C:\\Users\\ann\\Music"},
      {KnownFolder::LocalAppData, "C:\\Users\\ann\\AppData\\Local"},
      {KnownFolder::RoamingAppData, "C:\\Users\\ann\\AppData\\Roaming"},
      {KnownFolder::Documents, "\\\\?\\D:\\Docs"},
      {KnownFolder::Downloads, "C:\\Users\\ann\\Downloads"},
      {KnownFolder::Pictures, "C:\\Users\\ann\\Pictures"},
      {KnownFolder::Public, "C:\\Users\\Public"},
      {KnownFolder::Videos, "C:\\Users\\ann\\Videos"},
      {KnownFolder::ExecutableFolder, "C:\\Program Files\\Tesvine"},
      {KnownFolder::Temp, "C:\\Users\\ann\\AppData\\Local\\Temp\\"},
      {KnownFolder::Desktop, "C:\\Users\\ann\\Desktop"},
      {KnownFolder::Templates, "C:\\Users\\ann\\Templates"},
      // Profile is missing: its lookup fails.
  });
  return lookup;
}

TEST(DirectoryTarget, NumberTable) {
  using K = KnownFolder;
  // Fields left out of a row take the defaults of DirectoryTarget. Only 11 sets the third field,
  // and 11 is also the number whose paths must stay inside their folder in the executable folder
  // test. Some numbers share a target, such as 3 and 4, so the mapping cannot be reversed.
  const std::map<std::int64_t, DirectoryTarget> table = {
      {1, {K::Music}},
      {2, {K::LocalAppData}},
      {3, {K::RoamingAppData}},
      {4, {K::RoamingAppData}},
      {5, {K::LocalAppData}},
      {6, {K::Documents}},
      {7, {K::Downloads}},
      {8, {K::Pictures}},
      {9, {K::Public}},
      {10, {K::Videos}},
      {11, {K::ExecutableFolder, Subfolder::None, true}},
      {12, {K::Temp}},
      {13, {K::RoamingAppData, Subfolder::AppIdentifier}},
      {14, {K::RoamingAppData, Subfolder::AppIdentifier}},
      {15, {K::LocalAppData, Subfolder::AppIdentifier}},
      {16, {K::LocalAppData, Subfolder::AppIdentifier}},
      {17, {K::LocalAppData, Subfolder::AppLogs}},
      {18, {K::Desktop}},
      {21, {K::Profile}},
      {23, {K::Templates}},
  };
  // The range runs past both ends of the table, so the gaps 19, 20 and 22 are checked for having
  // no target, as are -2 to 0 and 24 to 30.
  for (std::int64_t number = -2; number <= 30; ++number) {
    SCOPED_TRACE(number);
    auto expected = table.find(number);
    if (expected == table.end()) {
      EXPECT_FALSE(directoryTarget(number).has_value());
    } else {
      EXPECT_EQ(directoryTarget(number), expected->second);
    }
  }
  EXPECT_FALSE(directoryTarget(std::numeric_limits<std::int64_t>::max()).has_value());
  EXPECT_FALSE(directoryTarget(std::numeric_limits<std::int64_t>::min()).has_value());
  // Cut down to 32 bits this number would be 1 and select Music, so the lookup has to compare the
  // full 64-bit value.
  EXPECT_FALSE(directoryTarget(4294967297).has_value());  // 1 beyond 32 bits
}

TEST(ResolveDirectory, FoldersSubfoldersAndJoinedPaths) {
  struct Case {
    std::int64_t directory;
    // No path and an empty path are separate inputs. With Temp, the empty path keeps the folder's
    // trailing separator.
    std::optional<std::string> path;
    std::string expected;
  };
  // Row {17, "today.log"} shows the full chain: the local data folder, then the identifier, then
  // logs, then the path. A drive without a root depends on the folder's drive: C:sub is joined to
  // the Music folder on C:, while E:sub names another drive and replaces the folder.
  const Case cases[] = {
      {1, std::nullopt, "C:\\Users\\ann\\Music"},
      {14, "x", "C:\\Users\\ann\\AppData\\Roaming\\com.tesvine.app\\x"},
      {13, std::nullopt, "C:\\Users\\ann\\AppData\\Roaming\\com.tesvine.app"},
      {16, "a/b", "C:\\Users\\ann\\AppData\\Local\\com.tesvine.app\\a/b"},
      {17, std::nullopt, "C:\\Users\\ann\\AppData\\Local\\com.tesvine.app\\logs"},
      {17, "today.log", "C:\\Users\\ann\\AppData\\Local\\com.tesvine.app\\logs\\today.log"},
      // The folder already ends in a separator: none is doubled.
      {12, "x", "C:\\Users\\ann\\AppData\\Local\\Temp\\x"},
      {12, "", "C:\\Users\\ann\\AppData\\Local\\Temp\\"},
      // The ordinary joining rule: not normalised, an absolute path replaces the folder,
      // a rooted one keeps the drive.
      {1, "..\\x", "C:\\Users\\ann\\Music\\..\\x"},
      {1, "D:\\other", "D:\\other"},
      {1, "\\\\server\\share\\x", "\\\\server\\share\\x"},
      {1, "\\other", "C:\\other"},
      {1, "C:sub", "C:\\Users\\ann\\Music\\sub"},
      {1, "E:sub", "E:sub"},
      // A long-path folder loses its prefix only when the result stays a plain path.
      {6, std::nullopt, "D:\\Docs"},
      {6, "a\\b", "D:\\Docs\\a\\b"},
      {6, "a\\..\\b", "\\\\?\\D:\\Docs\\a\\..\\b"},
      {6, "nul", "\\\\?\\D:\\Docs\\nul"},
      {19, std::nullopt, "error: unknown path"},
      {20, "x", "error: unknown path"},
      {22, std::nullopt, "error: unknown path"},
      {0, std::nullopt, "error: unknown path"},
      {-1, std::nullopt, "error: unknown path"},
      {24, std::nullopt, "error: unknown path"},
      {21, std::nullopt, "error: unknown path"},  // the lookup fails
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.directory) + " " + c.path.value_or("(none)"));
    std::optional<std::string_view> path;
    // The view points into the string held by the table row, which outlives the call.
    if (c.path) path = *c.path;
    EXPECT_EQ(outcome(resolveDirectory(kWin, c.directory, path, kIdentifier, windowsFolders())),
              c.expected);
  }
  // Number 1 is valid here, but a default-constructed lookup has no folder to offer, so the answer
  // must be the ordinary failure.
  EXPECT_EQ(outcome(resolveDirectory(kWin, 1, std::nullopt, kIdentifier, FolderLookup{})),
            "error: unknown path");
}

// Directory 11 does not follow the ordinary joining rule. A step up becomes a folder named _up_
// and a root becomes _root_, so no input can replace the executable folder or climb out of it.
TEST(ResolveDirectory, ExecutableFolderKeepsEveryPathInside) {
  const std::string exe = "C:\\Program Files\\Tesvine";
  // Steps up are replaced one by one and not folded: a/../../b gives a, _up_, _up_, b. A drive or
  // share prefix is dropped and only the root behind it leaves a mark, so C:\x gives _root_\x but
  // C:x gives just x.
  const TextCase cases[] = {
      {"..\\a", exe + "\\_up_\\a"},
      {"a\\b.txt", exe + "\\a\\b.txt"},
      {"a/../../b", exe + "\\a\\_up_\\_up_\\b"},
      {".\\a\\.\\b", exe + "\\a\\b"},
      {"C:\\x", exe + "\\_root_\\x"},
      {"\\x", exe + "\\_root_\\x"},
      {"C:x", exe + "\\x"},
      {"\\\\server\\share\\x", exe + "\\_root_\\x"},
      {"\\\\server\\share", exe},
      {"\\\\?\\C:\\..\\x", exe + "\\_root_\\_up_\\x"},
      {"\\\\?\\C:\\a/../../x", exe + "\\_root_\\a\\_up_\\_up_\\x"},
      {"\\\\?\\UNC\\server\\share\\x", exe + "\\_root_\\x"},
      {"\\\\.\\COM1\\x", exe + "\\_root_\\x"},
      // Parts are appended one by one, never re-read: a drive after "." stays a part.
      {".\\C:\\x", exe + "\\C:\\x"},
      {".\\D:x", exe + "\\D:x"},
      // Names of dots and spaces only could be read as a step up.
      {"...\\x", exe + "\\_up_\\x"},
      {".. \\x", exe + "\\_up_\\x"},
      {". .\\x", exe + "\\_up_\\x"},
      {"a.b\\.x", exe + "\\a.b\\.x"},
      {".", exe},
      {"", exe},
      {"C:", exe},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.input);
    Result<std::string> resolved =
        resolveDirectory(kWin, 11, c.input, kIdentifier, windowsFolders());
    // Must stop the test on failure, because the next lines read the value.
    ASSERT_TRUE(resolved.ok()) << resolved.error();
    // The exact text is compared first. The normalised form is then checked as well, because a
    // ".." left in the result would fold away the last folder: C:\Program Files\Tesvine\..\a would
    // become C:\Program Files\a and lose the expected start.
    EXPECT_EQ(*resolved, c.expected);
    // Read back as a path, it still lies in the folder.
    EXPECT_TRUE(normalize(kWin, *resolved).starts_with(exe));
  }
}

TEST(WindowsPath, Normalize) {
  const TextCase cases[] = {
      {"a\\.\\b\\..\\c\\", "a\\c\\"},
      {"a/b/", "a\\b\\"},
      {".", "."},
      {"..", ".."},
      {"a\\..", ""},
      {"", ""},
      {"a\\\\b//c", "a\\b\\c"},
      {"..\\a", "a"},
      {"a\\..\\..\\b", "b"},
      // Nothing left but a trailing separator: still the current folder, not the root.
      {"./", ".\\"},
      {"a\\..\\", ".\\"},
      {"..\\", ".\\"},
      {"\\", "\\"},
      {"/", "\\"},
      {"\\a\\..", "\\"},
      {"C:\\", "C:\\"},
      {"C:/", "C:\\"},
      {"C:\\a\\..\\..\\b", "C:\\b"},
      {"C:\\a\\..\\", "C:\\"},
      {"C:", "C:"},
      {"C:a\\..\\b", "C:b"},
      {"C:a\\..\\", "C:"},
      {"\\\\server\\share\\a\\..\\b", "\\\\server\\share\\b"},
      {"\\\\server\\share\\..\\..", "\\\\server\\share\\"},
      {"//server/share/a/", "//server/share\\a\\"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"\\\\?\\C:\\a\\.\\b", "C:\\a\\b"},
      {"\\\\?\\C:\\a\\b\\", "C:\\a\\b\\"},
      {"\\\\?\\C:\\con\\x", "\\\\?\\C:\\con\\x"},
      {"\\\\?\\UNC\\server\\share\\x\\..\\y", "\\\\?\\UNC\\server\\share\\y"},
      {"\\\\.\\COM1\\x\\.", "\\\\.\\COM1\\x"},
      // A part with a colon behind a dropped "." or ".." must not come to the front, where
      // it would read as a drive.
      {".\\C:\\", ".\\C:\\"},
      {".\\C:.", ".\\C:."},
      {"./c:/x", ".\\c:\\x"},
      {"..\\C:x", ".\\C:x"},
      {"a\\..\\D:", ".\\D:"},
      {"a\\..\\..\\z:\\..\\y:", ".\\y:"},
      {".\\1:x", "1:x"},
      {"\\.\\C:", "\\C:"},
      {"C:.\\D:", "C:D:"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(normalize(kWin, c.input), c.expected);
  }
}

TEST(WindowsPath, Join) {
  struct Case {
    std::vector<std::string> parts;
    std::string expected;
  };
  // Later parts never replace earlier ones, unlike in resolve: C:\a with D:\b keeps both.
  // Separators at a seam count as one, so "/" followed by "/server" gives \server and not a share.
  // C: with x gains a separator and becomes C:\x, a rooted path.
  const Case cases[] = {
      {{"a", "b", "c.txt"}, "a\\b\\c.txt"},
      {{}, "."},
      {{""}, "."},
      {{"", "a", ""}, "a"},
      {{"a", ".."}, "."},
      {{"a\\", "\\b\\", "/c/"}, "a\\b\\c"},
      {{"a", "..", "..", "b"}, "b"},
      {{"C:", "x"}, "C:\\x"},
      {{"C:\\a", "D:\\b"}, "C:\\a\\D:\\b"},
      {{"\\\\server", "share", "x"}, "\\\\server\\share\\x"},
      {{"\\\\?\\C:\\", "x"}, "C:\\x"},
      {{"\\\\?\\C:\\", "aux"}, "\\\\?\\C:\\aux"},
      {{"", ".", "x:."}, ".\\x:."},
      {{"..", "C:"}, ".\\C:"},
      {{".", "C:\\", "x"}, ".\\C:\\x"},
      // Separators where two parts meet never make a share or a device.
      {{"\\", "\\", "."}, "\\"},
      {{"/", "/server", "share"}, "\\server\\share"},
      {{"\\\\server", "\\share"}, "\\\\server\\share\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(join(kWin, c.parts), c.expected);
  }
}

TEST(WindowsPath, IsAbsolute) {
  // An absolute path needs both a drive and a root, or else a share or device prefix, which counts
  // even with nothing behind it.
  for (std::string path : {"C:\\x", "c:/x", "C:\\", "\\\\server\\share\\x", "//server/share",
                           "\\\\?\\C:\\x", "\\\\?\\UNC\\server\\share", "\\\\.\\COM1"}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(isAbsolute(kWin, path));
  }
  // Each of these lacks one half: \x has a root but no drive, C:x a drive but no root. In .\C:\x
  // the drive is not at the front, and 1: is not a drive.
  for (std::string path : {"\\x", "/x", "C:x", "C:", "x", "", ".\\C:\\x", "1:\\x"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(isAbsolute(kWin, path));
  }
}

TEST(WindowsPath, Dirname) {
  // The text is cut, not normalised: a/b//c gives a/b with its slash kept, and the long-path
  // prefix stays. Trailing separators and "." parts are skipped before the last name is removed. A
  // lone relative name has the empty text as its parent, which is a success; only a bare prefix or
  // root and the empty path fail.
  const TextCase cases[] = {
      {"C:\\dir\\file.txt", "C:\\dir"},
      {"C:\\dir", "C:\\"},
      {"C:\\dir\\", "C:\\"},
      {"C:a", "C:"},
      {"a", ""},
      {"..", ""},
      {"a\\b\\", "a"},
      {"a/b//c", "a/b"},
      {"a\\.\\b", "a"},
      {"a\\b\\.", "a"},
      {".\\a", "."},
      {"\\a", "\\"},
      {"\\\\server\\share\\x", "\\\\server\\share\\"},
      {"\\\\?\\C:\\x", "\\\\?\\C:\\"},
      {"C:\\", "error: path does not have a parent"},
      {"C:", "error: path does not have a parent"},
      {"\\", "error: path does not have a parent"},
      {"\\\\server\\share", "error: path does not have a parent"},
      {"", "error: path does not have a parent"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(outcome(dirname(kWin, c.input)), c.expected);
  }
}

TEST(WindowsPath, Basename) {
  struct Case {
    std::string path;
    std::optional<std::string> ext;
    std::string expected;
  };
  // The extension is removed as a plain text ending, with no dot implied: a.txt without "txt"
  // leaves "a.". It may also consume the whole name, as .txt without ".txt" leaves an empty text.
  const Case cases[] = {
      {"C:\\dir\\file.txt", ".txt", "file"},
      {"C:\\dir\\file.txt", std::nullopt, "file.txt"},
      {"a.txt", "txt", "a."},
      {"a.txt", ".md", "a.txt"},
      {"a.txt", "", "a.txt"},
      {".txt", ".txt", ""},
      {"a\\b\\", std::nullopt, "b"},
      {"a/b//", std::nullopt, "b"},
      {"a\\.", std::nullopt, "a"},
      {"C:x", std::nullopt, "x"},
      {"a\\..", std::nullopt, "error: path does not have a basename"},
      {"..", std::nullopt, "error: path does not have a basename"},
      {".", std::nullopt, "error: path does not have a basename"},
      {"C:\\", std::nullopt, "error: path does not have a basename"},
      {"\\\\server\\share\\", std::nullopt, "error: path does not have a basename"},
      {"", std::nullopt, "error: path does not have a basename"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " / " + c.ext.value_or("(none)"));
    std::optional<std::string_view> ext;
    if (c.ext) ext = *c.ext;
    EXPECT_EQ(outcome(basename(kWin, c.path, ext)), c.expected);
  }
}

TEST(WindowsPath, Extname) {
  // The extension is what follows the last dot of the last name, unless that dot is its first
  // character. So .profile has none, while ..a has "a" because its last dot is the second
  // character. A final dot gives an empty extension, not a failure.
  const TextCase cases[] = {
      {"a.txt", "txt"},
      {"C:\\dir\\a.tar.gz", "gz"},
      {"x\\a.b\\", "b"},
      {"..a", "a"},
      {"a.", ""},
      {".profile", "error: path does not have an extension"},
      {"a", "error: path does not have an extension"},
      {"C:\\dir.d\\file", "error: path does not have an extension"},
      {"dir.d\\..", "error: path does not have an extension"},
      {"C:\\", "error: path does not have an extension"},
      {"", "error: path does not have an extension"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(outcome(extname(kWin, c.input)), c.expected);
  }
}

// Parts are applied left to right on top of the current directory. An absolute part starts over, a
// rooted one keeps only the drive, and the result is normalised without a trailing separator.
TEST(WindowsPath, ResolveFromTheCurrentDirectory) {
  const Result<std::string> cwd = std::string("C:\\work\\dir");
  struct Case {
    std::vector<std::string> parts;
    std::string expected;
  };
  // Drive letters match regardless of case, so c:x continues from C:\work\dir, while D:x has no
  // known folder on D: and starts at its root. In the row ending in nul, \\?\C:x is read as C:\x,
  // the two steps up stop at C:\, and the device name nul then forces the long-path prefix to
  // stay.
  const Case cases[] = {
      {{}, "C:\\work\\dir"},
      {{"a", "b\\..\\c"}, "C:\\work\\dir\\a\\c"},
      {{"a/./b/"}, "C:\\work\\dir\\a\\b"},
      {{"D:\\x", "y"}, "D:\\x\\y"},
      {{"D:\\x", "E:\\z"}, "E:\\z"},
      {{"\\x"}, "C:\\x"},
      {{"c:x"}, "C:\\work\\dir\\x"},
      {{"D:x"}, "D:\\x"},
      {{"D:"}, "D:\\"},
      {{"..\\..\\..\\.."}, "C:\\"},
      {{"\\\\server\\share\\a", "..\\.."}, "\\\\server\\share\\"},
      {{"\\\\?\\C:\\a\\b"}, "C:\\a\\b"},
      {{"\\\\?\\C:\\a", "prn"}, "\\\\?\\C:\\a\\prn"},
      // A long-path drive without a root is not read against any folder: from its root.
      {{"\\\\?\\C:x"}, "C:\\x"},
      {{"\\\\?\\D:"}, "D:\\"},
      {{"\\\\?\\C:x", "..\\..\\nul"}, "\\\\?\\C:\\nul"},
      {{".\\C:\\x"}, "C:\\work\\dir\\C:\\x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(outcome(resolve(kWin, c.parts, cwd)), c.expected);
  }

  const std::vector<std::string> x = {"x"};
  // A prefix that comes from the current directory is dropped under the same rule as one in a
  // part.
  EXPECT_EQ(outcome(resolve(kWin, x, std::string("\\\\?\\C:\\long"))), "C:\\long\\x");
  // A relative part needs the current directory, so the system's message is passed on behind a
  // fixed introduction.
  EXPECT_EQ(outcome(resolve(kWin, x, Error{"Access is denied."})),
            "error: failed to read current dir: Access is denied.");
}

// Every text of up to `count` pieces, each piece one of `pieces`.
std::vector<std::string> everyText(const std::vector<std::string>& pieces, int count) {
  // The empty text is the single text of zero pieces and the seed for the longer ones.
  std::vector<std::string> texts = {""};
  std::size_t from = 0;
  for (int length = 1; length <= count; ++length) {
    // Between from and to lie the texts built in the previous round. The end is fixed before the
    // loop adds more, otherwise the loop would chase its own additions.
    const std::size_t to = texts.size();
    for (std::size_t i = from; i < to; ++i) {
      // The texts are reached by index because push_back may move the vector's storage. Different
      // pieces can build the same text, such as two single dots and "..", so duplicates occur.
      for (const std::string& piece : pieces) texts.push_back(texts[i] + piece);
    }
    from = to;
  }
  return texts;
}

// Whether the text starts as a drive ("C:") or a share or device ("\\"), the two ways a
// path names something outside the current folder's own drive.
bool startsWithPrefix(std::string_view path) {
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  // Guards the reads of the second character; no prefix is shorter than two characters.
  if (path.size() < 2) return false;
  // Only ASCII letters count, so 1: is not taken for a drive.
  const bool letter = (path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z');
  return (letter && path[1] == ':') || (separator(path[0]) && separator(path[1]));
}

// The pieces that make paths hard: every prefix form, drive letters in the middle, dots.
const std::vector<std::string>& hardPieces() {
  static const std::vector<std::string> pieces = {
      "\\", "/", ".", "..", "a", "C:", "x:.", "?", "\\\\?\\", "\\\\.\\", "UNC", "nul", " "};
  return pieces;
}

TEST(WindowsPath, NormalizeIsIdempotentAndKeepsWhatKindOfPathItIs) {
  // Thirteen pieces in up to four places give 1 + 13 + 169 + 2197 + 28561 = 30941 texts. The
  // checks inside use ASSERT, so a broken rule stops at its first example and does not flood the
  // output.
  for (const std::string& path : everyText(hardPieces(), 4)) {
    SCOPED_TRACE(path);
    const std::string once = normalize(kWin, path);
    ASSERT_EQ(normalize(kWin, once), once);
    // Normalising may drop a long-path prefix or add a leading ".\", but neither may turn an
    // absolute path into a relative one or the reverse.
    ASSERT_EQ(isAbsolute(kWin, once), isAbsolute(kWin, path));
    // A relative path never comes out as a drive or share path.
    if (!startsWithPrefix(path)) {
      ASSERT_FALSE(startsWithPrefix(once)) << once;
    }
  }
}

TEST(WindowsPath, JoinedRelativePartsStayRelative) {
  // Ten pieces in three places make 1000 combinations, empty parts included.
  const std::vector<std::string> pieces = {
      "", ".", "..", "a", "C:", "x:.", "C:\\", "\\", "a\\..", "\\\\?\\C:x"};
  for (const std::string& first : pieces) {
    for (const std::string& second : pieces) {
      for (const std::string& third : pieces) {
        const std::vector<std::string> parts = {first, second, third};
        const std::string joined = join(kWin, parts);
        SCOPED_TRACE(first + " | " + second + " | " + third + " -> " + joined);
        ASSERT_EQ(normalize(kWin, joined), joined);
        // Join skips empty parts, so the first part with text decides what kind of path comes out.
        // If all three are empty, the lead is empty too and the result must still have no prefix.
        const std::string& lead = !first.empty() ? first : !second.empty() ? second : third;
        if (!startsWithPrefix(lead)) {
          ASSERT_FALSE(startsWithPrefix(joined));
        }
      }
    }
  }
}

TEST(WindowsPath, ResolveAlwaysAnswersAnAbsolutePath) {
  const std::vector<std::string> currentDirectories = {"C:\\work\\dir", "\\\\server\\share\\x",
                                                       "\\\\?\\C:\\long"};
  const std::vector<std::string> texts = everyText(hardPieces(), 3);
  for (const std::string& cwd : currentDirectories) {
    for (const std::string& first : texts) {
      // The second part covers three ways to continue: nothing, a step up, and a drive that
      // differs from the one in each current directory.
      for (const std::string& second : {std::string(), std::string("..\\b"), std::string("D:x")}) {
        const std::vector<std::string> parts = {first, second};
        SCOPED_TRACE(cwd + " | " + first + " | " + second);
        // The 2380 texts of up to three pieces meet three current directories and three second
        // parts, 21420 calls in all, and none of them may fail.
        const Result<std::string> resolved = resolve(kWin, parts, cwd);
        ASSERT_TRUE(resolved.ok()) << resolved.error();
        ASSERT_TRUE(isAbsolute(kWin, *resolved)) << *resolved;
        ASSERT_EQ(normalize(kWin, *resolved), *resolved);
      }
    }
  }
}

TEST(WindowsPath, LongPathPrefixDroppedOnlyForPlainDrivePaths) {
  const std::string fits = "C:\\" + std::string(256, 'a');  // 259 characters
  // The classic Windows limit of 260 includes the closing null character. So 3 + 256 = 259
  // characters fit, and this path of 260 must keep its prefix.
  const std::string tooLong = "C:\\" + std::string(257, 'a');
  // "é" is two bytes but one character of the system's limit.
  std::string wide = "C:\\";
  // Gives 3 + 512 = 515 bytes but 259 characters, so a limit counted in bytes would keep the
  // prefix where it may go.
  for (int i = 0; i < 256; ++i) wide += "\xC3\xA9";
  // Windows takes a prefixed path literally but tidies a plain one, folding "..", trimming
  // trailing dots and spaces and recognising device names. The prefix may go only where both
  // readings agree. Device names count in any letter case, with an extension and as a folder, but
  // console is an ordinary name. The bytes C2 B9 are a superscript one, which Windows also accepts
  // as a port digit.
  const TextCase cases[] = {
      {"\\\\?\\C:\\a\\b", "C:\\a\\b"},
      {"\\\\?\\c:\\", "c:\\"},
      {"\\\\?\\C:\\console\\x", "C:\\console\\x"},
      {"\\\\?\\" + fits, fits},
      {"\\\\?\\" + wide, wide},
      {"\\\\?\\" + tooLong, "\\\\?\\" + tooLong},
      {"\\\\?\\C:", "\\\\?\\C:"},
      {"\\\\?\\C:a", "\\\\?\\C:a"},
      {"\\\\?\\C:\\a\\..\\b", "\\\\?\\C:\\a\\..\\b"},
      {"\\\\?\\C:\\a\\.\\b", "\\\\?\\C:\\a\\.\\b"},
      {"\\\\?\\C:\\a\\\\b", "\\\\?\\C:\\a\\\\b"},
      {"\\\\?\\C:\\a.\\b", "\\\\?\\C:\\a.\\b"},
      {"\\\\?\\C:\\a \\b", "\\\\?\\C:\\a \\b"},
      {"\\\\?\\C:\\a/b", "\\\\?\\C:\\a/b"},
      {"\\\\?\\C:\\a?b", "\\\\?\\C:\\a?b"},
      {"\\\\?\\C:\\a\tb", "\\\\?\\C:\\a\tb"},
      {"\\\\?\\C:\\nul.txt", "\\\\?\\C:\\nul.txt"},
      {"\\\\?\\C:\\Aux \\x", "\\\\?\\C:\\Aux \\x"},
      {"\\\\?\\C:\\COM1", "\\\\?\\C:\\COM1"},
      {"\\\\?\\C:\\LPT\xC2\xB9.log", "\\\\?\\C:\\LPT\xC2\xB9.log"},
      {"\\\\?\\C:\\CONIN$", "\\\\?\\C:\\CONIN$"},
      {"\\\\?\\UNC\\server\\share\\x", "\\\\?\\UNC\\server\\share\\x"},
      {"\\\\?\\Volume{1234}\\a", "\\\\?\\Volume{1234}\\a"},
      {"C:\\x", "C:\\x"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(stripLongPathPrefix(c.input), c.expected);
  }
}

TEST(PosixPath, SameAlgebraWithSlashOnly) {
  EXPECT_EQ(separator(kPosix), '/');
  EXPECT_EQ(normalize(kPosix, "/a/./b/../c/"), "/a/c/");
  // The backslash is an ordinary character here, so the whole text is one name and its dots are
  // not steps.
  EXPECT_EQ(normalize(kPosix, "a\\b\\..\\c"), "a\\b\\..\\c");
  EXPECT_EQ(normalize(kPosix, "./"), "./");
  // Without drives, C: is a plain folder name and nothing protects it with a leading "./".
  EXPECT_EQ(normalize(kPosix, "C:/x/.."), "C:");
  EXPECT_EQ(join(kPosix, std::vector<std::string>{"a", "b\\", "c"}), "a/b\\/c");
  EXPECT_TRUE(isAbsolute(kPosix, "/x"));
  EXPECT_FALSE(isAbsolute(kPosix, "C:\\x"));
  EXPECT_FALSE(isAbsolute(kPosix, "x"));
  EXPECT_EQ(outcome(dirname(kPosix, "/a")), "/");
  EXPECT_EQ(outcome(dirname(kPosix, "/")), "error: path does not have a parent");
  EXPECT_EQ(outcome(basename(kPosix, "/a/b.txt", ".txt")), "b");
  EXPECT_EQ(outcome(basename(kPosix, "a\\b")), "a\\b");
  EXPECT_EQ(outcome(extname(kPosix, "/x/.bashrc")), "error: path does not have an extension");

  const Result<std::string> cwd = std::string("/home/ann");
  EXPECT_EQ(outcome(resolve(kPosix, std::vector<std::string>{"x", "../y"}, cwd)), "/home/ann/y");
  EXPECT_EQ(outcome(resolve(kPosix, std::vector<std::string>{"/etc", "x"}, cwd)), "/etc/x");
  // A long-path prefix means nothing here.
  EXPECT_EQ(outcome(resolve(kPosix, std::vector<std::string>{}, std::string("\\\\?\\C:\\x"))),
            "\\\\?\\C:\\x");

  const FolderLookup folders = fixedFolders({
      {KnownFolder::ExecutableFolder, "/opt/tesvine"},
      {KnownFolder::LocalAppData, "/home/ann/.local/share"},
  });
  EXPECT_EQ(outcome(resolveDirectory(kPosix, 11, "../a/./b", kIdentifier, folders)),
            "/opt/tesvine/_up_/a/b");
  EXPECT_EQ(outcome(resolveDirectory(kPosix, 11, "/etc/passwd", kIdentifier, folders)),
            "/opt/tesvine/_root_/etc/passwd");
  // A name of three dots is ordinary in this style, whereas the Windows rows turn it into _up_.
  EXPECT_EQ(outcome(resolveDirectory(kPosix, 11, "...", kIdentifier, folders)), "/opt/tesvine/...");
  EXPECT_EQ(outcome(resolveDirectory(kPosix, 17, std::nullopt, kIdentifier, folders)),
            "/home/ann/.local/share/com.tesvine.app/logs");
  // Directory 15 follows the ordinary joining rule, so an absolute path replaces the folder,
  // unlike directory 11 above.
  EXPECT_EQ(outcome(resolveDirectory(kPosix, 15, "/tmp/x", kIdentifier, folders)), "/tmp/x");
  // Music is a valid number, but this lookup has no entry for it.
  EXPECT_EQ(outcome(resolveDirectory(kPosix, 1, std::nullopt, kIdentifier, folders)),
            "error: unknown path");
}

}  // namespace
}  // namespace tesvine::commands::path
