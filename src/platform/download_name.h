#pragma once
// Where a download lands: a file name that a page cannot use to leave the download folder,
// hide the file or replace one the user already has.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tesvine::platform {

// The engine saves into the destination's name followed by ".wkdownload" and renames it
// once done, so that longer name must fit the file system's 255 bytes as well.
inline constexpr std::size_t kEngineTemporarySuffixBytes = 11;
inline constexpr std::size_t kMaxDownloadNameBytes = 255 - kEngineTemporarySuffixBytes;

// The suggested name made safe to save under: only its last path part; control characters,
// direction overrides and bytes that are not UTF-8 replaced by "_"; leading dots and blanks
// and trailing dots and blanks removed; cut to kMaxDownloadNameBytes on a character boundary
// keeping the extension, with no dot or blank left where it was cut; "download" (with the
// extension) when nothing is left.
std::string safeDownloadName(std::string_view suggested);

// The first of "name.ext", "name (1).ext", "name (2).ext", ... in `folder` for which
// `taken` is false, each within the same length; none when every candidate up to a bound is taken.
std::optional<std::filesystem::path> freeDownloadPath(
    const std::filesystem::path& folder, std::string_view suggested,
    const std::function<bool(const std::filesystem::path&)>& taken);

}  // namespace tesvine::platform
