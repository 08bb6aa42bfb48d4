#pragma once
// Whether the desktop's default program for a file would run it rather than show it: the
// desktop chooses that program by the file's content type, which the same query answers
// here, and a file with the executable bit may be run by name.

#include <filesystem>
#include <optional>
#include <string>

namespace tesvine::platform::gtk {

// The description of what kind of program the file is ("shell script", "desktop
// configuration file", ...), or nullopt for a file the desktop would only show. A file
// whose type cannot be read counts as one that runs, of the kind "unknown".
std::optional<std::string> runnableKind(const std::filesystem::path& file);

}  // namespace tesvine::platform::gtk
