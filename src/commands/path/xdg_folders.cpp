/*
 * Finds the Linux folder behind a numbered directory in two steps: linuxDirectoryTarget turns the
 * number into a KnownFolder with its subfolder rule, and linuxFolder turns that folder into a
 * path. Base folders come from an environment variable or a default below HOME, user folders from
 * the text of user-dirs.dirs, which userDirsValue scans line by line. Environment and file reads
 * go through the functions in XdgSources, and systemXdgSources supplies the ones for the running
 * process. A folder that cannot be determined is nullopt throughout, never an empty path.
 */
#include "commands/path/xdg_folders.h"

#include <cstdlib>
#include <fstream>

namespace tesvine::commands::path {
namespace {

// An empty std::function would throw when called, so sources without a variable reader count as
// having no variables set.
std::optional<std::string> absoluteVariable(const XdgSources& sources, std::string_view name) {
  if (!sources.variable) return std::nullopt;
  std::optional<std::string> value = sources.variable(name);
  // The base-directory rules ignore relative values, as if the variable were unset.
  if (!value || value->empty() || value->front() != '/') return std::nullopt;
  return value;
}

// A relative or empty HOME counts as missing, which also removes each default built below it.
std::optional<std::string> home(const XdgSources& sources) {
  return absoluteVariable(sources, "HOME");
}

// $<variable> when it is set to an absolute path, else the default below the home folder.
std::optional<std::string> baseFolder(const XdgSources& sources, std::string_view variable,
                                      std::string_view underHome) {
  // The variable is tried before HOME, so XDG_CACHE_HOME=/c answers "/c" even when HOME is unset.
  if (auto value = absoluteVariable(sources, variable)) return value;
  auto homeFolder = home(sources);
  if (!homeFolder) return std::nullopt;
  return pushPath(PathStyle::Posix, *homeFolder, underHome);
}

// HOME is required up front, even if the file would name an absolute folder, because both "$HOME"
// expansion and the Desktop fallback need it.
std::optional<std::string> userFolder(const XdgSources& sources, std::string_view key) {
  auto homeFolder = home(sources);
  if (!homeFolder) return std::nullopt;
  auto config = baseFolder(sources, "XDG_CONFIG_HOME", ".config");
  if (config && sources.readFile) {
    if (auto text = sources.readFile(pushPath(PathStyle::Posix, *config, "user-dirs.dirs"))) {
      if (auto value = userDirsValue(*text, key, *homeFolder)) return value;
    }
  }
  // The one folder that has a fallback when nothing names it, as the user-dirs tools do.
  if (key == "XDG_DESKTOP_DIR") return pushPath(PathStyle::Posix, *homeFolder, "Desktop");
  return std::nullopt;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view skipBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  return text;
}

// One `KEY="value"` line; nullopt when it is not one for `key` or its value is unusable.
std::optional<std::string> lineValue(std::string_view line, std::string_view key,
                                     std::string_view homeFolder) {
  line = skipBlanks(line);
  if (!line.starts_with(key)) return std::nullopt;
  line = skipBlanks(line.substr(key.size()));
  // Rejects longer names that merely begin with the key: for XDG_MUSIC_DIR, a line starting
  // XDG_MUSIC_DIRS leaves "S" here instead of "=".
  if (!line.starts_with('=')) return std::nullopt;
  line = skipBlanks(line.substr(1));
  if (!line.starts_with('"')) return std::nullopt;
  line.remove_prefix(1);

  std::string value;
  constexpr std::string_view kHome = "$HOME";
  // "$HOME" must be the whole first part of the path. With home /home/u, "$HOME/Music" gives
  // /home/u/Music, while "$HOMEPAGE/x" falls to the branch below and is refused.
  if (line.starts_with(kHome) &&
      (line.size() == kHome.size() || line[kHome.size()] == '/' || line[kHome.size()] == '"')) {
    value = std::string(homeFolder);
    line.remove_prefix(kHome.size());
  } else if (!line.starts_with('/')) {
    // Only paths below the home folder or absolute ones are meant to be read.
    return std::nullopt;
  }
  bool closed = false;
  while (!line.empty()) {
    char c = line.front();
    line.remove_prefix(1);
    if (c == '"') {
      closed = true;
      break;
    }
    // A backslash makes the next character literal, so \" adds a quote to the value instead of
    // ending it.
    if (c == '\\' && !line.empty()) {
      c = line.front();
      line.remove_prefix(1);
    }
    value += c;
  }
  // A value without its closing quote is dropped whole rather than used cut short. Text after the
  // closing quote is ignored, which also lets a line ending in a carriage return pass.
  if (!closed) return std::nullopt;
  while (value.size() > 1 && value.back() == '/') value.pop_back();
  // Trailing slashes are gone by now, so "$HOME/" equals the home folder itself, but a lone "/" is
  // kept as the root.
  return value;
}

}  // namespace

// Numbers 4 and 5 share the data folder, as do 14 and 15 with the application identifier added.
std::optional<DirectoryTarget> linuxDirectoryTarget(std::int64_t number) {
  switch (number) {
    case 1:
      return DirectoryTarget{KnownFolder::Music};
    case 2:
      return DirectoryTarget{KnownFolder::CacheHome};
    case 3:
      return DirectoryTarget{KnownFolder::ConfigHome};
    case 4:
    case 5:
      return DirectoryTarget{KnownFolder::DataHome};
    case 6:
      return DirectoryTarget{KnownFolder::Documents};
    case 7:
      return DirectoryTarget{KnownFolder::Downloads};
    case 8:
      return DirectoryTarget{KnownFolder::Pictures};
    case 9:
      return DirectoryTarget{KnownFolder::Public};
    case 10:
      return DirectoryTarget{KnownFolder::Videos};
    case 11:
      // The only entry that confines the page's path.
      return DirectoryTarget{KnownFolder::ExecutableFolder, Subfolder::None, true};
    case 12:
      return DirectoryTarget{KnownFolder::Temp};
    case 13:
      return DirectoryTarget{KnownFolder::ConfigHome, Subfolder::AppIdentifier};
    case 14:
    case 15:
      return DirectoryTarget{KnownFolder::DataHome, Subfolder::AppIdentifier};
    case 16:
      return DirectoryTarget{KnownFolder::CacheHome, Subfolder::AppIdentifier};
    case 17:
      return DirectoryTarget{KnownFolder::StateHome, Subfolder::AppLogs};
    case 18:
      return DirectoryTarget{KnownFolder::Desktop};
    case 19:
      return DirectoryTarget{KnownFolder::UserExecutables};
    case 20:
      return DirectoryTarget{KnownFolder::Fonts};
    case 21:
      return DirectoryTarget{KnownFolder::Profile};
    case 22:
      return DirectoryTarget{KnownFolder::Runtime};
    case 23:
      return DirectoryTarget{KnownFolder::Templates};
    default:
      return std::nullopt;
  }
}

// Every enumerator has a case, so the return after the switch is reached only by a value outside
// the enumeration.
std::optional<std::string> linuxFolder(KnownFolder folder, const XdgSources& sources) {
  switch (folder) {
    case KnownFolder::Music:
      return userFolder(sources, "XDG_MUSIC_DIR");
    case KnownFolder::Documents:
      return userFolder(sources, "XDG_DOCUMENTS_DIR");
    case KnownFolder::Downloads:
      return userFolder(sources, "XDG_DOWNLOAD_DIR");
    case KnownFolder::Pictures:
      return userFolder(sources, "XDG_PICTURES_DIR");
    case KnownFolder::Public:
      return userFolder(sources, "XDG_PUBLICSHARE_DIR");
    case KnownFolder::Videos:
      return userFolder(sources, "XDG_VIDEOS_DIR");
    case KnownFolder::Desktop:
      return userFolder(sources, "XDG_DESKTOP_DIR");
    case KnownFolder::Templates:
      return userFolder(sources, "XDG_TEMPLATES_DIR");
    case KnownFolder::Profile:
      return home(sources);
    case KnownFolder::CacheHome:
    case KnownFolder::LocalAppData:
      return baseFolder(sources, "XDG_CACHE_HOME", ".cache");
    case KnownFolder::ConfigHome:
    case KnownFolder::RoamingAppData:
      return baseFolder(sources, "XDG_CONFIG_HOME", ".config");
    case KnownFolder::DataHome:
      return baseFolder(sources, "XDG_DATA_HOME", ".local/share");
    case KnownFolder::StateHome:
      return baseFolder(sources, "XDG_STATE_HOME", ".local/state");
    case KnownFolder::UserExecutables:
      return baseFolder(sources, "", ".local/bin");
    case KnownFolder::Fonts: {
      // Fonts follow a moved data folder: XDG_DATA_HOME=/d gives /d/fonts.
      auto data = baseFolder(sources, "XDG_DATA_HOME", ".local/share");
      if (!data) return std::nullopt;
      return pushPath(PathStyle::Posix, *data, "fonts");
    }
    case KnownFolder::Runtime:
      // There is no default here, unlike the base folders: without an absolute variable the folder
      // is unknown.
      return absoluteVariable(sources, "XDG_RUNTIME_DIR");
    case KnownFolder::Temp:
      // This case always gives a path, since an unset or relative TMPDIR falls back to /tmp.
      return absoluteVariable(sources, "TMPDIR").value_or("/tmp");
    case KnownFolder::ExecutableFolder:
      return sources.executableFolder;
  }
  return std::nullopt;
}

// Only usable lines replace the result, so a malformed later line for the same key leaves the
// earlier value standing.
std::optional<std::string> userDirsValue(std::string_view fileText, std::string_view key,
                                         std::string_view homeFolder) {
  std::optional<std::string> found;
  while (!fileText.empty()) {
    const std::size_t end = fileText.find('\n');
    std::string_view line = fileText.substr(0, end);
    // The last line may lack a newline; npos + 1 would wrap to 0, remove nothing and loop forever.
    fileText.remove_prefix(end == std::string_view::npos ? fileText.size() : end + 1);
    // A later line overrides an earlier one, as when the file is read by a shell.
    if (auto value = lineValue(line, key, homeFolder)) found = std::move(value);
  }
  return found;
}

// Both functions read at the time of each call, so a changed variable or file is seen by the next
// lookup.
XdgSources systemXdgSources(std::optional<std::string> executableFolder) {
  XdgSources sources;
  sources.variable = [](std::string_view name) -> std::optional<std::string> {
    // An empty name counts as unset, which sends baseFolder on to its default below HOME.
    if (name.empty()) return std::nullopt;
    // A string_view need not end in a null character, so the name is copied for getenv.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
  sources.readFile = [](const std::string& path) -> std::optional<std::string> {
    // The file is a few lines; anything far larger is not one.
    constexpr std::size_t kLargestFile = std::size_t{64} * 1024;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string text;
    // One byte beyond the limit tells a file of exactly 65536 bytes, which is accepted, from a
    // larger one, which fills all 65537 and is refused.
    text.resize(kLargestFile + 1);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A shorter file ends the read early, and gcount gives the length that really arrived.
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.size() > kLargestFile) return std::nullopt;
    return text;
  };
  sources.executableFolder = std::move(executableFolder);
  return sources;
}

}  // namespace tesvine::commands::path
