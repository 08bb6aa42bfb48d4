/*
 * Checks where a web view's profile folder is placed and that it exists on return. A data
 * directory in the settings takes precedence; otherwise the platform's local data folder is joined
 * with the identifier. The result has two layers: an error when creation fails, and an empty
 * optional when no folder is known.
 */
#include "window/profile_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <system_error>

#include "support/headless_app.h"

namespace tesvine::window {
namespace {

TEST(ProfileFolder, UsesTheLocalDataFolderJoinedWithTheIdentifierAndCreatesIt) {
  testing::TemporaryFolder folder;
  platform::headless::HeadlessPlatform platform;
  platform.setLocalDataDirectory(folder.path() / "deep" / "share");
  auto prepared = prepareProfileFolder(WindowSettings{}, "com.tesvine.app", platform);
  ASSERT_TRUE(prepared) << prepared.error();
  ASSERT_TRUE(*prepared);
  // The first dereference opens the result and the second the optional path inside it, which is
  // why both were asserted above.
  EXPECT_EQ(**prepared, folder.path() / "deep" / "share" / "com.tesvine.app");
  EXPECT_TRUE(std::filesystem::is_directory(**prepared));
}

TEST(ProfileFolder, TheRecordsDataDirectoryWins) {
  testing::TemporaryFolder folder;
  platform::headless::HeadlessPlatform platform;
  platform.setLocalDataDirectory(folder.path() / "unused");
  WindowSettings settings;
  settings.dataDirectory = folder.path() / "own" / "profile";
  auto prepared = prepareProfileFolder(settings, "com.tesvine.app", platform);
  ASSERT_TRUE(prepared && *prepared);
  EXPECT_EQ(**prepared, folder.path() / "own" / "profile");
  EXPECT_TRUE(std::filesystem::is_directory(**prepared));
  // The platform's folder must not be created as a side effect when the settings name their own.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "unused"));
}

TEST(ProfileFolder, NoKnownFolderMeansNone) {
  platform::headless::HeadlessPlatform platform;
  auto prepared = prepareProfileFolder(WindowSettings{}, "com.tesvine.app", platform);
  ASSERT_TRUE(prepared);
  EXPECT_FALSE(*prepared);
}

TEST(ProfileFolder, AFolderThatCannotBeCreatedGivesTheFileSystemsError) {
  testing::TemporaryFolder folder;
  // The temporary stream closes at the end of the statement, leaving a regular file where a parent
  // directory is needed.
  std::ofstream(folder.path() / "plain-file") << "not a folder";
  platform::headless::HeadlessPlatform platform;
  platform.setLocalDataDirectory(folder.path() / "plain-file" / "share");
  auto prepared = prepareProfileFolder(WindowSettings{}, "com.tesvine.app", platform);
  ASSERT_FALSE(prepared);
  EXPECT_EQ(prepared.error(), std::make_error_code(std::errc::not_a_directory).message());
}

}  // namespace
}  // namespace tesvine::window
