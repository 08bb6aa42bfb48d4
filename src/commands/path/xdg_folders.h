#pragma once
// Where the numbered folders of resolve_directory are on Linux: the XDG base folders
// (XDG_*_HOME with their defaults below the home folder) and the user folders that
// xdg-user-dirs records in user-dirs.dirs. The table is in the README.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "commands/path/windows_path.h"

namespace tesvine::commands::path {

// What the mapping reads from the system, so that tests can stand in for it.
struct XdgSources {
  // An environment variable; nullopt when unset.
  std::function<std::optional<std::string>(std::string_view)> variable;
  // A whole text file; nullopt when it cannot be read.
  std::function<std::optional<std::string>(const std::string&)> readFile;
  // The folder of the running executable, when known.
  std::optional<std::string> executableFolder;
};

// The Linux number table of resolve_directory.
std::optional<DirectoryTarget> linuxDirectoryTarget(std::int64_t number);

// The folder on this machine, or nullopt when it is not configured (no HOME, a user folder
// that user-dirs.dirs does not name, no runtime folder).
std::optional<std::string> linuxFolder(KnownFolder folder, const XdgSources& sources);

// The value of `key` (such as "XDG_MUSIC_DIR") in the text of a user-dirs.dirs file, with
// "$HOME" expanded; nullopt when the file does not set it to a usable path.
std::optional<std::string> userDirsValue(std::string_view fileText, std::string_view key,
                                         std::string_view home);

// The sources of the running process.
XdgSources systemXdgSources(std::optional<std::string> executableFolder);

}  // namespace tesvine::commands::path
