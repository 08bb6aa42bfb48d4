#pragma once
// Lexical path algebra for the path commands: no file-system access, so every answer follows
// from the texts alone. Windows paths are the reference form: drive "C:", network
// "\\server\share", device "\\.\name" and long-path "\\?\" prefixes, with "\" or "/" between
// parts (after a long-path prefix too, since no file name may hold a "/"). The POSIX style
// runs the same algorithm with "/" as the only separator and no prefixes.
//
// Where a folder actually is comes from the caller (FolderLookup), so the same code serves
// the Windows known folders and the XDG folders of Linux.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "support/result.h"

namespace tesvine::commands::path {

enum class PathStyle { Windows, Posix };

// The separator that the style writes between parts ("\" or "/").
char separator(PathStyle style);

// The folders that resolve_directory can name. Each platform maps them to its own folders.
enum class KnownFolder {
  Music,
  LocalAppData,
  RoamingAppData,
  Documents,
  Downloads,
  Pictures,
  Public,
  Videos,
  ExecutableFolder,
  Temp,
  Desktop,
  Profile,
  Templates,
  // Folders that only some systems have (the XDG base folders of Linux among them).
  CacheHome,
  ConfigHome,
  DataHome,
  StateHome,
  UserExecutables,
  Fonts,
  Runtime,
};

// What follows the known folder: nothing, the application identifier, or the identifier and
// then "logs".
enum class Subfolder { None, AppIdentifier, AppLogs };

struct DirectoryTarget {
  KnownFolder folder;
  Subfolder subfolder = Subfolder::None;
  // The page's `path` is rewritten so that it stays inside the folder (".." becomes "_up_",
  // a root "_root_"): the executable's folder must not become a way to name any file.
  bool confinePath = false;

  bool operator==(const DirectoryTarget&) const = default;
};

// The folder number table of resolve_directory; nullopt for numbers that name no folder.
std::optional<DirectoryTarget> directoryTarget(std::int64_t number);

// Where a known folder is on this machine, or nullopt when the system cannot say.
using FolderLookup = std::function<std::optional<std::string>(KnownFolder)>;

// resolve_directory: the numbered folder, with `path` joined to it when given. Fails with
// "unknown path" for a number outside the table or a folder the lookup cannot give.
Result<std::string> resolveDirectory(PathStyle style, std::int64_t directory,
                                     std::optional<std::string_view> path,
                                     std::string_view appIdentifier, const FolderLookup& lookup);
// The same with a system's own number table already applied; nullopt is "unknown path".
Result<std::string> resolveDirectory(PathStyle style, std::optional<DirectoryTarget> target,
                                     std::optional<std::string_view> path,
                                     std::string_view appIdentifier, const FolderLookup& lookup);

// The ordinary joining rule: an absolute `part` replaces `base`; on Windows a rooted part
// ("\x") keeps the drive of `base`, and a drive-relative part ("D:x") joins `base` when it
// names the same drive and replaces it otherwise. An empty part changes nothing.
std::string pushPath(PathStyle style, std::string_view base, std::string_view part);

// resolve: `paths` joined in turn onto the current directory, then normalised. The caller
// reads the current directory; its error text is the system's message.
Result<std::string> resolve(PathStyle style, std::span<const std::string> paths,
                            const Result<std::string>& currentDirectory);

// normalize: "." and ".." parts resolved without making the path absolute.
std::string normalize(PathStyle style, std::string_view path);

// join: the parts joined with the separator and normalised; "." when nothing remains.
std::string join(PathStyle style, std::span<const std::string> parts);

// The path without its last part; fails with "path does not have a parent".
Result<std::string> dirname(PathStyle style, std::string_view path);

// The last part's extension without the dot; fails with "path does not have an extension".
Result<std::string> extname(PathStyle style, std::string_view path);

// The last part, with `ext` cut from its end when it ends with it; fails with "path does not
// have a basename".
Result<std::string> basename(PathStyle style, std::string_view path,
                             std::optional<std::string_view> ext = std::nullopt);

// Windows: a drive or network prefix and a root; POSIX: a leading "/".
bool isAbsolute(PathStyle style, std::string_view path);

// "\\?\C:\dir" becomes "C:\dir" when the shorter form names the same file for every program;
// anything else, the other long-path forms included, is answered unchanged.
std::string stripLongPathPrefix(std::string_view path);

}  // namespace tesvine::commands::path
