#pragma once
// Where the numbered folders of resolve_directory are on Windows: the system's known
// folders, the temporary-files folder and the executable's folder, each asked of the system
// when a call needs it.

#include <filesystem>
#include <optional>
#include <string>

#include "commands/path/windows_path.h"
#include "platform/operating_system.h"

namespace tesvine::commands::path {

// The system folder that stands for `folder`; nullopt for the executable's folder and for
// the folders that only other systems have.
std::optional<platform::KnownFolder> systemKnownFolder(KnownFolder folder);

// The folders as `system` reports them; a folder it cannot give is nullopt ("unknown path").
FolderLookup windowsFolderLookup(const platform::OperatingSystem& system);

// A path as UTF-8 text, whatever the system's narrow encoding.
std::string utf8Text(const std::filesystem::path& path);

}  // namespace tesvine::commands::path
