#pragma once
// Where a download lands: a file name that a page cannot use to leave the download folder,
// hide the file or replace one the user already has.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tesvine::platform {

// The suggested name made safe to save under: only its last path part, control characters
// and "/" replaced by "_", leading dots and surrounding blanks removed, cut to 255 bytes
// on a character boundary keeping the extension; "download" when nothing is left.
std::string safeDownloadName(std::string_view suggested);

// The first of "name.ext", "name (1).ext", "name (2).ext", ... in `folder` for which
// `taken` is false; none when every candidate up to a bound is taken.
std::optional<std::filesystem::path> freeDownloadPath(
    const std::filesystem::path& folder, std::string_view suggested,
    const std::function<bool(const std::filesystem::path&)>& taken);

}  // namespace tesvine::platform
