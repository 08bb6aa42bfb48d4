/*
 * Picks the web view's data folder and makes sure it exists, reporting failure as a Result.
 */
#include "window/profile_folder.h"

#include <system_error>

namespace tesvine::window {

Result<std::optional<std::filesystem::path>> prepareProfileFolder(
    const WindowSettings& settings, std::string_view identifier,
    const platform::Platform& platform) {
  std::optional<std::filesystem::path> folder;
  if (settings.dataDirectory) {
    folder = *settings.dataDirectory;
  } else if (auto local = platform.localDataDirectory()) {
    // Only this default gets the identifier appended; a configured directory is used as it stands.
    folder = *local / std::filesystem::path(identifier);
  }
  if (!folder) return std::optional<std::filesystem::path>();
  std::error_code error;
  // The error_code overload reports failure without throwing, and an existing directory is no
  // error.
  std::filesystem::create_directories(*folder, error);
  if (error) return Error{error.message()};
  return folder;
}

}  // namespace tesvine::window
