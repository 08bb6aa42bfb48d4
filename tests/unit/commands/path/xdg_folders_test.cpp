/*
 * Checks where each directory number leads on Linux, and then the path commands as a caller
 * reaches them. FakeSystem stands in for the environment and the file system: a test fills its two
 * maps, and resolve feeds them through the folder lookup into the shared directory resolver. These
 * tests cover the XDG variables, the user-dirs.dirs file and the defaults under HOME. The fixture
 * tests at the end send JSON bodies to the group and compare the replies, failures included.
 */
#include "commands/path/xdg_folders.h"

#include <gtest/gtest.h>

#include <map>

#include "commands/path/path_group.h"
#include "unit/commands/group_call.h"

namespace tesvine::commands::path {
namespace {

struct FakeSystem {
  // The transparent comparator lets find take a string_view directly; with the default one, each
  // lookup would need a std::string built first.
  std::map<std::string, std::string, std::less<>> variables;
  std::map<std::string, std::string> files;

  XdgSources sources() const {
    XdgSources s;
    // Both callbacks capture this and read the maps when called, so the returned sources must not
    // outlive the FakeSystem they came from.
    s.variable = [this](std::string_view name) -> std::optional<std::string> {
      auto it = variables.find(name);
      if (it == variables.end()) return std::nullopt;
      return it->second;
    };
    s.readFile = [this](const std::string& path) -> std::optional<std::string> {
      auto it = files.find(path);
      if (it == files.end()) return std::nullopt;
      return it->second;
    };
    s.executableFolder = "/opt/tesvine";
    return s;
  }

  Result<std::string> resolve(std::int64_t number, std::optional<std::string_view> sub = {}) {
    // The lambda below holds s by reference, which is enough because the lookup is used during
    // this call and the result is plain text. The number goes through linuxDirectoryTarget first,
    // since several numbers mean other folders here than on Windows.
    const XdgSources s = sources();
    return resolveDirectory(PathStyle::Posix, linuxDirectoryTarget(number), sub, "com.tesvine.app",
                            [&s](KnownFolder folder) { return linuxFolder(folder, s); });
  }
};

std::string textOf(const Result<std::string>& result) {
  // The angle brackets keep a failure text from being mistaken for a folder in a comparison.
  return result ? *result : "<" + result.error() + ">";
}

// Each line tries one rule of the file format. Two lines for Music show which one wins, so their
// order matters. The Documents value contains escaped quotes, which must come out as plain quotes.
// The Pictures value is relative, and the Videos value lacks its closing quote.
const char* kUserDirs =
    "# written by xdg-user-dirs-update\n"
    "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
    "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
    "XDG_TEMPLATES_DIR=\"$HOME/\"\n"
    "XDG_PUBLICSHARE_DIR=\"/srv/public\"\n"
    "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n"
    "XDG_MUSIC_DIR=\"$HOME/Musik\"\n"
    "XDG_MUSIC_DIR=\"$HOME/Music\"\n"
    "XDG_PICTURES_DIR=\"relative/Pictures\"\n"
    "XDG_VIDEOS_DIR=\"$HOME/Videos\n";

TEST(LinuxFolders, EveryNumberWithTheXdgVariablesUnset) {
  FakeSystem system;
  system.variables = {{"HOME", "/home/ann"}};
  system.files = {{"/home/ann/.config/user-dirs.dirs", kUserDirs}};
  // Unlike on Windows, 3 and 4 differ: one is the config folder, the other the data folder. Number
  // 16 adds the identifier to the cache folder and not to the data folder, and 17 starts from the
  // state folder, adding the identifier and then logs.
  const std::pair<std::int64_t, std::optional<std::string>> table[] = {
      {1, "/home/ann/Music"},  // the last line for a key counts
      {2, "/home/ann/.cache"},
      {3, "/home/ann/.config"},
      {4, "/home/ann/.local/share"},
      {5, "/home/ann/.local/share"},
      {6, "/home/ann/My \"Docs\""},
      {7, "/home/ann/Downloads"},
      {8, std::nullopt},  // a relative value is not read
      {9, "/srv/public"},
      {10, std::nullopt},  // an unterminated value neither
      {11, "/opt/tesvine"},
      {12, "/tmp"},
      {13, "/home/ann/.config/com.tesvine.app"},
      {14, "/home/ann/.local/share/com.tesvine.app"},
      {15, "/home/ann/.local/share/com.tesvine.app"},
      {16, "/home/ann/.cache/com.tesvine.app"},
      {17, "/home/ann/.local/state/com.tesvine.app/logs"},
      {18, "/home/ann/Schreibtisch"},
      {19, "/home/ann/.local/bin"},
      {20, "/home/ann/.local/share/fonts"},
      {21, "/home/ann"},
      {22, std::nullopt},  // no runtime folder without XDG_RUNTIME_DIR
      {23, "/home/ann"},   // "$HOME/" turns the folder off: it is the home folder
      {0, std::nullopt},
      {24, std::nullopt},
      {-1, std::nullopt},
  };
  for (const auto& [number, expected] : table) {
    SCOPED_TRACE(number);
    Result<std::string> folder = system.resolve(number);
    if (expected) {
      EXPECT_EQ(textOf(folder), *expected);
    } else {
      // The failure must be certain before error() is read, so this check ends the test when a
      // folder comes back.
      ASSERT_FALSE(folder);
      EXPECT_EQ(folder.error(), "unknown path");
    }
  }
}

TEST(LinuxFolders, XdgVariablesWhenSetAndAbsolute) {
  FakeSystem system;
  // Every variable but the cache one holds an absolute path. The relative cache value is passed
  // over, so number 2 falls back to .cache under HOME.
  system.variables = {
      {"HOME", "/home/ann"},        {"XDG_CONFIG_HOME", "/cfg"},
      {"XDG_DATA_HOME", "/data"},   {"XDG_CACHE_HOME", "relative/cache"},  // ignored: not absolute
      {"XDG_STATE_HOME", "/state"}, {"XDG_RUNTIME_DIR", "/run/user/1000"},
      {"TMPDIR", "/var/tmp"}};
  // Both places hold a user-dirs.dirs file. XDG_CONFIG_HOME points to /cfg, so that copy must be
  // read; an answer ending in Wrong would mean the default place was used instead. The file has no
  // Desktop line, and number 18 therefore gets Desktop under HOME.
  system.files = {{"/cfg/user-dirs.dirs", "XDG_MUSIC_DIR=\"/media/music\"\n"},
                  {"/home/ann/.config/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Wrong\"\n"}};
  const std::pair<std::int64_t, std::string> table[] = {
      {1, "/media/music"},
      {2, "/home/ann/.cache"},
      {3, "/cfg"},
      {4, "/data"},
      {12, "/var/tmp"},
      {13, "/cfg/com.tesvine.app"},
      {17, "/state/com.tesvine.app/logs"},
      {18, "/home/ann/Desktop"},
      {20, "/data/fonts"},
      {22, "/run/user/1000"},
  };
  for (const auto& [number, expected] : table) {
    SCOPED_TRACE(number);
    EXPECT_EQ(textOf(system.resolve(number)), expected);
  }
}

TEST(LinuxFolders, NoHomeMeansNoUserFolders) {
  FakeSystem system;
  // With no variables set, the config and cache defaults have no home to hang from, and neither
  // has the Desktop fallback, so these numbers fail instead of giving a path that starts at the
  // root.
  for (std::int64_t number : {1, 2, 3, 6, 18, 21}) {
    SCOPED_TRACE(number);
    EXPECT_FALSE(system.resolve(number));
  }
  // The temporary folder does not depend on HOME and still has its default.
  EXPECT_EQ(textOf(system.resolve(12)), "/tmp");
}

TEST(LinuxFolders, PathsJoinAndTheExecutableFolderKeepsThemInside) {
  FakeSystem system;
  system.variables = {{"HOME", "/home/ann"}};
  EXPECT_EQ(textOf(system.resolve(14, "x")), "/home/ann/.local/share/com.tesvine.app/x");
  // Number 21 follows the ordinary joining rule, so an absolute path replaces the home folder. The
  // same kind of path under number 11 is kept inside, behind _root_.
  EXPECT_EQ(textOf(system.resolve(21, "/etc/passwd")), "/etc/passwd");
  EXPECT_EQ(textOf(system.resolve(11, "../a")), "/opt/tesvine/_up_/a");
  EXPECT_EQ(textOf(system.resolve(11, "/etc/./x")), "/opt/tesvine/_root_/etc/x");
}

// No system name is set here, so the cases rely on the fixture's default platform following POSIX
// rules.
class PathGroupCalls : public commands::testing::GroupCalls {
 protected:
  PathGroup group;
};

TEST_F(PathGroupCalls, PosixAnswersAndErrors) {
  using commands::testing::Answer;
  // Each row holds the command, its body, whether it succeeds, and the reply. The reply is JSON
  // because is_absolute answers a boolean and a failure answers its message as a string. The empty
  // list is spelled array() since bare braces would not make a JSON array. The resolve row begins
  // with /x so that its answer does not depend on the directory the tests run in.
  const std::tuple<std::string, nlohmann::json, bool, nlohmann::json> cases[] = {
      {"join", {{"paths", {"a", "b", "c.txt"}}}, true, "a/b/c.txt"},
      {"join", {{"paths", nlohmann::json::array()}}, true, "."},
      {"join", {{"paths", {""}}}, true, "."},
      {"normalize", {{"path", "a/./b/../c/"}}, true, "a/c/"},
      {"normalize", {{"path", "a\\b"}}, true, "a\\b"},  // a backslash is a name character
      {"resolve", {{"paths", {"/x", "y", "..", "z"}}}, true, "/x/z"},
      {"dirname", {{"path", "/a/b.txt"}}, true, "/a"},
      {"dirname", {{"path", "/"}}, false, "path does not have a parent"},
      {"extname", {{"path", "a/b.tar.gz"}}, true, "gz"},
      {"extname", {{"path", ".profile"}}, false, "path does not have an extension"},
      {"basename", {{"path", "/d/file.txt"}, {"ext", ".txt"}}, true, "file"},
      {"basename", {{"path", "/d/file.txt"}, {"ext", "txt"}}, true, "file."},
      {"basename", {{"path", "/d/.."}}, false, "path does not have a basename"},
      {"is_absolute", {{"path", "/x"}}, true, true},
      {"is_absolute", {{"path", "C:\\x"}}, true, false},
      {"resolve_directory",
       {{"directory", 19.5}},
       false,
       "invalid args `directory` for command `resolve_directory`: invalid type: floating point "
       "`19.5`, expected i64"},
      {"resolve_directory", {{"directory", 99}}, false, "unknown path"},
      {"normalize", nlohmann::json::object(), false,
       "invalid args `path` for command `normalize`: command normalize missing required key "
       "path"},
  };
  for (const auto& [command, body, ok, expected] : cases) {
    SCOPED_TRACE(command + " " + body.dump());
    Answer answer = call(group, command, body);
    EXPECT_EQ(answer.ok, ok);
    EXPECT_EQ(answer.value, expected);
  }
}

TEST_F(PathGroupCalls, TheExecutableFolderIsThisProgramsFolder) {
  // The expected folder is read at run time, so the test holds wherever the test program is
  // placed.
  commands::testing::Answer answer = call(group, "resolve_directory", {{"directory", 11}});
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(answer.value, app.platform.operatingSystem().executablePath()->parent_path().string());
}

}  // namespace
}  // namespace tesvine::commands::path
