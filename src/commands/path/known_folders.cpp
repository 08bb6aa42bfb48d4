/*
 * Connects the path rules to the folders the system reports. The lookup made here is handed to the
 * directory resolver, which calls it with one folder and treats an empty answer as an unknown
 * path.
 */
#include "commands/path/known_folders.h"

namespace tesvine::commands::path {

std::optional<platform::KnownFolder> systemKnownFolder(KnownFolder folder) {
  using platform::KnownFolder;
  // Inside this function the plain name KnownFolder means the platform's enum, so the case labels
  // must spell out path:: to name the other one.
  switch (folder) {
    case path::KnownFolder::Music:
      return KnownFolder::Music;
    case path::KnownFolder::LocalAppData:
      return KnownFolder::LocalAppData;
    case path::KnownFolder::RoamingAppData:
      return KnownFolder::RoamingAppData;
    case path::KnownFolder::Documents:
      return KnownFolder::Documents;
    case path::KnownFolder::Downloads:
      return KnownFolder::Downloads;
    case path::KnownFolder::Pictures:
      return KnownFolder::Pictures;
    case path::KnownFolder::Public:
      return KnownFolder::Public;
    case path::KnownFolder::Videos:
      return KnownFolder::Videos;
    case path::KnownFolder::Temp:
      return KnownFolder::TemporaryFiles;
    case path::KnownFolder::Desktop:
      return KnownFolder::Desktop;
    case path::KnownFolder::Profile:
      return KnownFolder::Profile;
    case path::KnownFolder::Templates:
      return KnownFolder::Templates;
    case path::KnownFolder::ExecutableFolder:
    case path::KnownFolder::CacheHome:
    case path::KnownFolder::ConfigHome:
    case path::KnownFolder::DataHome:
    case path::KnownFolder::StateHome:
    case path::KnownFolder::UserExecutables:
    case path::KnownFolder::Fonts:
    case path::KnownFolder::Runtime:
      return std::nullopt;
  }
  return std::nullopt;
}

// The returned function keeps a reference to `system`, which must outlive it.
FolderLookup windowsFolderLookup(const platform::OperatingSystem& system) {
  return [&system](KnownFolder folder) -> std::optional<std::string> {
    std::optional<std::filesystem::path> found;
    // Tested first because systemKnownFolder has no match for this folder. A path without a parent
    // leaves the result empty.
    if (folder == KnownFolder::ExecutableFolder) {
      if (auto executable = system.executablePath(); executable && executable->has_parent_path()) {
        found = executable->parent_path();
      }
    } else if (auto known = systemKnownFolder(folder)) {
      found = system.knownFolder(*known);
    }
    if (!found) return std::nullopt;
    return utf8Text(*found);
  };
}

std::string utf8Text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  // u8string yields char8_t units, so the bytes are copied one by one into a plain string,
  // unchanged.
  return std::string(text.begin(), text.end());
}

}  // namespace tesvine::commands::path
