/*
 * Drives the path group's resolve_directory command through the group-call fixture, with the
 * in-process platform posing as Windows. The fixture's constructor names the system and fills its
 * known-folder table before each test. A test then sends a number and an optional path through
 * resolve, and outcome turns the reply into one text to compare. Since the folders live in the
 * fixture's platform, a test may change them between calls and see how the next reply follows.
 */
#include "commands/path/path_group.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/path/known_folders.h"
#include "unit/commands/group_call.h"

namespace tesvine::commands {
namespace {

using platform::KnownFolder;
using testing::Answer;

// The path group of a Windows host, whose known folders are the in-process system's table.
class WindowsPathGroupCalls : public testing::GroupCalls {
 protected:
  WindowsPathGroupCalls() {
    app.platform.setOsName("windows");
    // The u8 literal makes the path constructor read the Documents folder as UTF-8. A plain
    // literal would be read in the host's narrow encoding, which on Windows need not be UTF-8.
    const std::pair<KnownFolder, std::filesystem::path> folders[] = {
        {KnownFolder::Music, "C:\\Users\\ann\\Music"},
        {KnownFolder::LocalAppData, "C:\\Users\\ann\\AppData\\Local"},
        {KnownFolder::RoamingAppData, "C:\\Users\\ann\\AppData\\Roaming"},
        {KnownFolder::Documents, u8"D:\\Zoë's Documents"},
        {KnownFolder::Downloads, "C:\\Users\\ann\\Downloads"},
        {KnownFolder::Pictures, "C:\\Users\\ann\\Pictures"},
        {KnownFolder::Public, "C:\\Users\\Public"},
        {KnownFolder::Videos, "C:\\Users\\ann\\Videos"},
        {KnownFolder::Desktop, "C:\\Users\\ann\\Desktop"},
        {KnownFolder::Profile, "C:\\Users\\ann"},
        {KnownFolder::TemporaryFiles, "C:\\Users\\ann\\AppData\\Local\\Temp"},
        // Templates is left out: the system cannot say where it is.
    };
    for (const auto& [folder, path] : folders) app.platform.setKnownFolder(folder, path);
  }

  Answer resolve(nlohmann::json directory, std::optional<std::string> path = std::nullopt) {
    nlohmann::json body = {{"directory", std::move(directory)}};
    // Without a path the key is left out of the body altogether, rather than sent as null.
    if (path) body["path"] = *path;
    return call(group, "resolve_directory", body);
  }

  // What an answer reads as, so that one table holds results and failures.
  static std::string outcome(const Answer& answer) {
    // dump() keeps the JSON quotes, so a failure reads error: "unknown path" with the quotes as
    // part of the expected text.
    if (!answer.ok) return "error: " + answer.value.dump();
    // A string is taken raw because dump() would escape it and double each backslash of a Windows
    // path.
    return answer.value.is_string() ? answer.value.get<std::string>() : answer.value.dump();
  }

  PathGroup group;
};

TEST_F(WindowsPathGroupCalls, NumberedFoldersAreTheSystemsKnownFolders) {
  struct Case {
    int directory;
    std::optional<std::string> path;
    std::string expected;
  };
  const std::string local = "C:\\Users\\ann\\AppData\\Local";
  const std::string roaming = "C:\\Users\\ann\\AppData\\Roaming";
  // Numbers 2 and 5 share the local folder, and 3 and 4 the roaming one. From 13 to 17 the app
  // identifier is added before the caller's path, so 16 with cache\a gives local, then
  // com.tesvine.app, then cache\a. The bytes c3 ab are the UTF-8 form of ë, which the answer must
  // carry unchanged.
  const Case cases[] = {
      {1, std::nullopt, "C:\\Users\\ann\\Music"},
      {2, std::nullopt, local},
      {3, std::nullopt, roaming},
      {4, std::nullopt, roaming},
      {5, std::nullopt, local},
      {6, std::nullopt, "D:\\Zo\xc3\xab's Documents"},
      {7, std::nullopt, "C:\\Users\\ann\\Downloads"},
      {8, std::nullopt, "C:\\Users\\ann\\Pictures"},
      {9, std::nullopt, "C:\\Users\\Public"},
      {10, std::nullopt, "C:\\Users\\ann\\Videos"},
      {12, std::nullopt, local + "\\Temp"},
      {12, "x.tmp", local + "\\Temp\\x.tmp"},
      {13, std::nullopt, roaming + "\\com.tesvine.app"},
      {14, "x", roaming + "\\com.tesvine.app\\x"},
      {15, std::nullopt, local + "\\com.tesvine.app"},
      {16, "cache\\a", local + "\\com.tesvine.app\\cache\\a"},
      {17, std::nullopt, local + "\\com.tesvine.app\\logs"},
      {18, std::nullopt, "C:\\Users\\ann\\Desktop"},
      {21, std::nullopt, "C:\\Users\\ann"},
      {6, "a\\b.txt", "D:\\Zo\xc3\xab's Documents\\a\\b.txt"},
      // An absolute path replaces the folder, by the ordinary joining rule.
      {1, "E:\\elsewhere", "E:\\elsewhere"},
      {23, std::nullopt, "error: \"unknown path\""},  // the system cannot give it
      {19, std::nullopt, "error: \"unknown path\""},
      {20, "x", "error: \"unknown path\""},
      {22, std::nullopt, "error: \"unknown path\""},
      {24, std::nullopt, "error: \"unknown path\""},
      {0, std::nullopt, "error: \"unknown path\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.directory) + " " + c.path.value_or("(no path)"));
    EXPECT_EQ(outcome(resolve(c.directory, c.path)), c.expected);
  }
}

// One group object serves the three calls, so a folder remembered from the first would show up as
// the old Music path in the second. Setting the folder to nullopt makes it unknown again.
TEST_F(WindowsPathGroupCalls, EachCallAsksTheSystemAfresh) {
  EXPECT_EQ(outcome(resolve(1)), "C:\\Users\\ann\\Music");
  app.platform.setKnownFolder(KnownFolder::Music, "M:\\Moved");
  EXPECT_EQ(outcome(resolve(1, "a")), "M:\\Moved\\a");
  app.platform.setKnownFolder(KnownFolder::Music, std::nullopt);
  EXPECT_EQ(outcome(resolve(1)), "error: \"unknown path\"");
}

TEST_F(WindowsPathGroupCalls, TheExecutablesFolderKeepsThePathInside) {
  // Number 11 is not in the fixture's table: its folder comes from the path of the running test
  // program, so the expected text is built at run time.
  const auto executable = app.platform.operatingSystem().executablePath();
  ASSERT_TRUE(executable);
  const std::string folder = path::utf8Text(executable->parent_path());
  EXPECT_EQ(outcome(resolve(11)), folder);
  EXPECT_EQ(outcome(resolve(11, "..\\a")), folder + "\\_up_\\a");
  EXPECT_EQ(outcome(resolve(11, "C:\\x")), folder + "\\_root_\\x");
}

TEST_F(WindowsPathGroupCalls, ANumberThatIsNotOneIsAnArgumentError) {
  // A numeric string is not converted to a number. The check looks for the start of the message,
  // leaving the wording of the type mismatch open.
  const Answer answer = resolve("1");
  ASSERT_FALSE(answer.ok);
  EXPECT_NE(answer.error().find("invalid args `directory` for command `resolve_directory`"),
            std::string::npos)
      << answer.error();
}

}  // namespace
}  // namespace tesvine::commands
