#include "commands/path/windows_path.h"

#include <array>
#include <utility>
#include <vector>

namespace tesvine::commands::path {
namespace {

constexpr std::string_view kLongPathPrefix = "\\\\?\\";

enum class PrefixKind {
  None,
  Disk,          // C:
  VerbatimDisk,  // \\?\C:
  Verbatim,      // \\?\name
  VerbatimUnc,   // \\?\UNC\server\share
  Unc,           // \\server\share
  Device,        // \\.\name
};

struct Span {
  std::size_t begin;
  std::size_t end;
};

// The prefix and the root: all that decides how another part joins a path.
struct PathHead {
  PrefixKind prefix = PrefixKind::None;
  std::size_t prefixEnd = 0;
  bool rootSeparator = false;

  std::size_t rootEnd() const { return prefixEnd + (rootSeparator ? 1 : 0); }
  // A drive prefix with no root names the drive's current folder, so nothing may be put
  // between it and a following part.
  bool isBareDrive() const {
    return (prefix == PrefixKind::Disk || prefix == PrefixKind::VerbatimDisk) && !rootSeparator;
  }
};

struct ParsedPath : PathHead {
  std::string_view text;
  // Every non-empty part after the prefix and the root, "." and ".." included.
  std::vector<Span> parts;

  std::string_view partText(const Span& span) const {
    return text.substr(span.begin, span.end - span.begin);
  }
};

bool isSeparator(PathStyle style, char c) {
  return c == '/' || (style == PathStyle::Windows && c == '\\');
}

bool isAsciiAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char asciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
  }
  return true;
}

std::size_t findFrom(std::string_view text, std::size_t from, auto isStop) {
  while (from < text.size() && !isStop(text[from])) ++from;
  return from;
}

// Where the prefix ends and what it is. Inside a long-path prefix only "\" separates, as
// the system reads it; everywhere else "/" and "\" are alike.
std::pair<PrefixKind, std::size_t> windowsPrefix(std::string_view text) {
  auto backslash = [](char c) { return c == '\\'; };
  auto anySeparator = [](char c) { return isSeparator(PathStyle::Windows, c); };
  if (text.starts_with(kLongPathPrefix)) {
    if (text.size() > 8 && equalsIgnoringAsciiCase(text.substr(4, 4), "UNC\\")) {
      std::size_t serverEnd = findFrom(text, 8, backslash);
      std::size_t shareEnd =
          serverEnd < text.size() ? findFrom(text, serverEnd + 1, backslash) : serverEnd;
      return {PrefixKind::VerbatimUnc, shareEnd};
    }
    if (text.size() >= 6 && isAsciiAlpha(text[4]) && text[5] == ':') {
      return {PrefixKind::VerbatimDisk, 6};
    }
    return {PrefixKind::Verbatim, findFrom(text, 4, backslash)};
  }
  if (text.size() >= 4 && anySeparator(text[0]) && anySeparator(text[1]) &&
      (text[2] == '.' || text[2] == '?') && anySeparator(text[3])) {
    return {PrefixKind::Device, findFrom(text, 4, anySeparator)};
  }
  if (text.size() >= 3 && anySeparator(text[0]) && anySeparator(text[1]) &&
      !anySeparator(text[2])) {
    std::size_t serverEnd = findFrom(text, 2, anySeparator);
    std::size_t shareEnd =
        serverEnd < text.size() ? findFrom(text, serverEnd + 1, anySeparator) : serverEnd;
    return {PrefixKind::Unc, shareEnd};
  }
  if (text.size() >= 2 && isAsciiAlpha(text[0]) && text[1] == ':') return {PrefixKind::Disk, 2};
  return {PrefixKind::None, 0};
}

// Reads only as far as the root, so that joining stays linear in the joined text.
PathHead readHead(PathStyle style, std::string_view text) {
  PathHead head;
  if (style == PathStyle::Windows) {
    auto [kind, end] = windowsPrefix(text);
    head.prefix = kind;
    head.prefixEnd = end;
  }
  head.rootSeparator = head.prefixEnd < text.size() && isSeparator(style, text[head.prefixEnd]);
  return head;
}

ParsedPath parse(PathStyle style, std::string_view text) {
  ParsedPath parsed;
  static_cast<PathHead&>(parsed) = readHead(style, text);
  parsed.text = text;
  std::size_t at = parsed.rootEnd();
  while (at < text.size()) {
    std::size_t end = findFrom(text, at, [style](char c) { return isSeparator(style, c); });
    if (end > at) parsed.parts.push_back({at, end});
    at = end + 1;
  }
  return parsed;
}

bool isAbsolute(const PathHead& parsed, PathStyle style) {
  if (style == PathStyle::Posix) return parsed.rootSeparator;
  switch (parsed.prefix) {
    case PrefixKind::None:
      return false;
    case PrefixKind::Disk:
    case PrefixKind::VerbatimDisk:
      return parsed.rootSeparator;
    default:
      // A share, a device or a long-path name is its own root.
      return true;
  }
}

bool endsWithSeparator(PathStyle style, std::string_view text) {
  return !text.empty() && isSeparator(style, text.back());
}

// The parts that name something: "." is dropped, except a leading one of a path with
// neither prefix nor root, which is all that tells "." and "./x" from "" and "x".
std::vector<Span> namedParts(const ParsedPath& parsed) {
  std::vector<Span> named;
  for (std::size_t i = 0; i < parsed.parts.size(); ++i) {
    const bool leadingDot = i == 0 && parsed.prefix == PrefixKind::None && !parsed.rootSeparator;
    if (parsed.partText(parsed.parts[i]) == "." && !leadingDot) continue;
    named.push_back(parsed.parts[i]);
  }
  return named;
}

// A path under construction that keeps its head, so each part joins in time proportional
// to the part, not to everything joined so far.
class PathBuilder {
 public:
  PathBuilder(PathStyle style, std::string_view start) : style_(style) { assign(start); }

  // The ordinary joining rule (see pushPath).
  void push(std::string_view part) {
    if (part.empty()) return;
    if (text_.empty()) return assign(part);
    const PathHead added = readHead(style_, part);
    if (isAbsolute(added, style_)) return assign(part);
    if (added.prefix != PrefixKind::None) {
      const bool sameDrive =
          added.prefix == PrefixKind::Disk &&
          (head_.prefix == PrefixKind::Disk || head_.prefix == PrefixKind::VerbatimDisk) &&
          asciiUpper(part[0]) == asciiUpper(text_[head_.prefixEnd - 2]);
      if (!sameDrive) return assign(part);
      return appendRelative(part.substr(added.prefixEnd));
    }
    if (added.rootSeparator) {
      text_.resize(head_.prefixEnd);
      text_ += part;
      head_.rootSeparator = true;
      return;
    }
    appendRelative(part);
  }

  // Puts `relative` after the path as one more stretch of parts, without reading it.
  void appendRelative(std::string_view relative) {
    if (relative.empty()) return;
    const bool bareDrive = head_.isBareDrive() && text_.size() == head_.prefixEnd;
    if (!text_.empty() && !endsWithSeparator(style_, text_) && !bareDrive) {
      text_ += separator(style_);
    }
    text_ += relative;
  }

  std::string take() && { return std::move(text_); }

 private:
  void assign(std::string_view text) {
    text_ = std::string(text);
    head_ = readHead(style_, text_);
  }

  PathStyle style_;
  std::string text_;
  PathHead head_;
};

struct Normalized {
  std::string text;
  bool endsInPart = false;
};

// Keeps the prefix as written and the root, drops "." parts, lets ".." take back the part
// before it (nothing before the first part: a leading ".." is dropped).
Normalized normalizeParts(PathStyle style, std::string_view path) {
  const ParsedPath parsed = parse(style, path);
  std::vector<std::string_view> kept;
  for (const Span& span : parsed.parts) {
    std::string_view part = parsed.partText(span);
    if (part == ".") continue;
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(part);
  }
  Normalized out;
  out.text = std::string(path.substr(0, parsed.prefixEnd));
  if (parsed.rootSeparator) out.text += separator(style);
  // A part such as "C:" or "x:." that came after a dropped "." or ".." would lead the result
  // and be read back as a drive: the "." stays in front so the path stays relative.
  if (out.text.empty() && !kept.empty() &&
      readHead(style, kept.front()).prefix != PrefixKind::None) {
    out.text = std::string(".") + separator(style);
  }
  for (std::string_view part : kept) {
    const bool afterBareDrive = out.text.size() == parsed.prefixEnd && parsed.isBareDrive();
    if (!out.text.empty() && !endsWithSeparator(style, out.text) && !afterBareDrive) {
      out.text += separator(style);
    }
    out.text += part;
  }
  out.endsInPart = !kept.empty();
  return out;
}

std::string dropLongPathPrefix(PathStyle style, std::string text) {
  if (style != PathStyle::Windows) return text;
  return stripLongPathPrefix(text);
}

// Names that the system takes as devices in any folder, with or without an extension.
bool isReservedDeviceName(std::string_view part) {
  std::string_view stem = part.substr(0, part.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  static constexpr std::array<std::string_view, 6> kNames = {"CON", "PRN",    "AUX",
                                                             "NUL", "CONIN$", "CONOUT$"};
  for (std::string_view name : kNames) {
    if (equalsIgnoringAsciiCase(stem, name)) return true;
  }
  if (stem.size() >= 4 && (equalsIgnoringAsciiCase(stem.substr(0, 3), "COM") ||
                           equalsIgnoringAsciiCase(stem.substr(0, 3), "LPT"))) {
    std::string_view number = stem.substr(3);
    if (number.size() == 1 && number[0] >= '0' && number[0] <= '9') return true;
    // Superscript one, two and three count as port numbers too.
    if (number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3") return true;
  }
  return false;
}

// Length in UTF-16 code units, the unit of the system's path limit.
std::size_t utf16Length(std::string_view text) {
  std::size_t length = 0;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) ++length;
    if (byte >= 0xF0) ++length;
  }
  return length;
}

// Without the long-path prefix the system would shorten trailing dots and spaces, resolve
// "." and "..", split at "/", open devices by name and refuse paths past its length limit;
// a path that meets none of these means the same either way.
bool isPlainDrivePath(std::string_view path) {
  constexpr std::size_t kMaxPath = 260;
  if (path.size() < 3 || !isAsciiAlpha(path[0]) || path[1] != ':' || path[2] != '\\') {
    return false;
  }
  if (utf16Length(path) >= kMaxPath) return false;
  std::string_view rest = path.substr(3);
  while (!rest.empty()) {
    std::size_t end = rest.find('\\');
    std::string_view part = rest.substr(0, end);
    const bool last = end == std::string_view::npos || end + 1 == rest.size();
    if (part.empty() || part == "." || part == "..") return false;
    if (part.back() == '.' || part.back() == ' ') return false;
    for (char c : part) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || std::string_view("<>:\"/|?*").find(c) != std::string_view::npos) {
        return false;
      }
    }
    if (isReservedDeviceName(part)) return false;
    if (last) break;
    rest.remove_prefix(end + 1);
  }
  return true;
}

// The executable's folder rewrite: every part is kept literally inside the folder. A part
// that the system could read as a step up (dots and spaces only, such as "..." or ".. ") is
// marked like "..", so no spelling leaves the folder.
std::vector<std::string> confinedParts(PathStyle style, std::string_view path) {
  const ParsedPath parsed = parse(style, path);
  std::vector<std::string> parts;
  if (parsed.rootSeparator) parts.emplace_back("_root_");
  for (const Span& span : parsed.parts) {
    std::string_view part = parsed.partText(span);
    if (part == ".") continue;
    const bool dotsAndSpaces = style == PathStyle::Windows &&
                               part.find('.') != std::string_view::npos &&
                               part.find_first_not_of(". ") == std::string_view::npos;
    if (part == ".." || dotsAndSpaces) {
      parts.emplace_back("_up_");
    } else {
      parts.emplace_back(part);
    }
  }
  return parts;
}

}  // namespace

char separator(PathStyle style) {
  return style == PathStyle::Windows ? '\\' : '/';
}

std::optional<DirectoryTarget> directoryTarget(std::int64_t number) {
  switch (number) {
    case 1:
      return DirectoryTarget{KnownFolder::Music};
    case 2:
    case 5:
      return DirectoryTarget{KnownFolder::LocalAppData};
    case 3:
    case 4:
      return DirectoryTarget{KnownFolder::RoamingAppData};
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
      return DirectoryTarget{KnownFolder::ExecutableFolder, Subfolder::None, true};
    case 12:
      return DirectoryTarget{KnownFolder::Temp};
    case 13:
    case 14:
      return DirectoryTarget{KnownFolder::RoamingAppData, Subfolder::AppIdentifier};
    case 15:
    case 16:
      return DirectoryTarget{KnownFolder::LocalAppData, Subfolder::AppIdentifier};
    case 17:
      return DirectoryTarget{KnownFolder::LocalAppData, Subfolder::AppLogs};
    case 18:
      return DirectoryTarget{KnownFolder::Desktop};
    case 21:
      return DirectoryTarget{KnownFolder::Profile};
    case 23:
      return DirectoryTarget{KnownFolder::Templates};
    default:
      return std::nullopt;
  }
}

Result<std::string> resolveDirectory(PathStyle style, std::int64_t directory,
                                     std::optional<std::string_view> path,
                                     std::string_view appIdentifier, const FolderLookup& lookup) {
  return resolveDirectory(style, directoryTarget(directory), path, appIdentifier, lookup);
}

Result<std::string> resolveDirectory(PathStyle style, std::optional<DirectoryTarget> target,
                                     std::optional<std::string_view> path,
                                     std::string_view appIdentifier, const FolderLookup& lookup) {
  const Error unknown{"unknown path"};
  if (!target || !lookup) return unknown;
  std::optional<std::string> folder = lookup(target->folder);
  if (!folder || folder->empty()) return unknown;

  PathBuilder result(style, *folder);
  if (target->subfolder != Subfolder::None) result.appendRelative(appIdentifier);
  if (target->subfolder == Subfolder::AppLogs) result.appendRelative("logs");

  if (path) {
    if (target->confinePath) {
      // Appended part by part, never re-read as a whole: ".\C:\x" must not become the
      // absolute "C:\x" and replace the folder.
      for (const std::string& part : confinedParts(style, *path)) {
        result.appendRelative(part);
      }
    } else {
      result.push(*path);
    }
  }
  return dropLongPathPrefix(style, std::move(result).take());
}

std::string pushPath(PathStyle style, std::string_view base, std::string_view part) {
  PathBuilder builder(style, base);
  builder.push(part);
  return std::move(builder).take();
}

Result<std::string> resolve(PathStyle style, std::span<const std::string> paths,
                            const Result<std::string>& currentDirectory) {
  if (!currentDirectory) {
    return Error{"failed to read current dir: " + currentDirectory.error()};
  }
  PathBuilder joined(style, currentDirectory.value());
  for (const std::string& part : paths) joined.push(part);
  std::string resolved = normalizeParts(style, std::move(joined).take()).text;
  if (style == PathStyle::Windows) {
    // A drive-relative result ("D:x" on a drive other than the current one, or "\\?\D:x",
    // which the system never reads relative to anything) is taken from that drive's root, as
    // the system does when it holds no folder for that drive.
    const PathHead head = readHead(style, resolved);
    if ((head.prefix == PrefixKind::Disk || head.prefix == PrefixKind::VerbatimDisk) &&
        !head.rootSeparator) {
      resolved.insert(head.prefixEnd, 1, '\\');
    }
  }
  return dropLongPathPrefix(style, std::move(resolved));
}

std::string normalize(PathStyle style, std::string_view path) {
  Normalized normalized = normalizeParts(style, path);
  std::string result = dropLongPathPrefix(style, std::move(normalized.text));
  const bool trailingSeparator = endsWithSeparator(style, path);
  if (!result.empty()) {
    // Only after a part: a root already ends in one, and one after a bare drive would turn
    // "C:" (the drive's current folder) into "C:\" (its root).
    if (trailingSeparator && normalized.endsInPart) result += separator(style);
    return result;
  }
  if (path == "." || path == "..") return std::string(path);
  // "./" is the current folder; a lone separator would name the root instead.
  if (trailingSeparator) return std::string(".") + separator(style);
  return result;
}

std::string join(PathStyle style, std::span<const std::string> parts) {
  std::string joined;
  for (const std::string& part : parts) {
    std::string_view piece = part;
    // Separators meeting at a seam would read as a share or device prefix ("\" then "\."
    // is "\\.\"), so only the first part may start one.
    if (endsWithSeparator(style, joined)) {
      while (!piece.empty() && isSeparator(style, piece.front())) piece.remove_prefix(1);
    }
    if (piece.empty()) continue;
    joined += piece;
    if (!endsWithSeparator(style, piece)) joined += separator(style);
  }
  std::string result = dropLongPathPrefix(style, normalizeParts(style, joined).text);
  return result.empty() ? std::string(".") : result;
}

Result<std::string> dirname(PathStyle style, std::string_view path) {
  const ParsedPath parsed = parse(style, path);
  const std::vector<Span> named = namedParts(parsed);
  if (named.empty()) return Error{"path does not have a parent"};
  if (named.size() == 1) return std::string(path.substr(0, parsed.rootEnd()));
  return std::string(path.substr(0, named[named.size() - 2].end));
}

namespace {

std::optional<std::string_view> lastName(PathStyle style, std::string_view path) {
  const ParsedPath parsed = parse(style, path);
  const std::vector<Span> named = namedParts(parsed);
  if (named.empty()) return std::nullopt;
  std::string_view last = parsed.partText(named.back());
  if (last == "." || last == "..") return std::nullopt;
  return last;
}

}  // namespace

Result<std::string> extname(PathStyle style, std::string_view path) {
  const Error none{"path does not have an extension"};
  std::optional<std::string_view> name = lastName(style, path);
  if (!name) return none;
  const std::size_t dot = name->rfind('.');
  if (dot == std::string_view::npos || dot == 0) return none;
  return std::string(name->substr(dot + 1));
}

Result<std::string> basename(PathStyle style, std::string_view path,
                             std::optional<std::string_view> ext) {
  std::optional<std::string_view> name = lastName(style, path);
  if (!name) return Error{"path does not have a basename"};
  if (ext && name->ends_with(*ext)) name->remove_suffix(ext->size());
  return std::string(*name);
}

bool isAbsolute(PathStyle style, std::string_view path) {
  return isAbsolute(parse(style, path), style);
}

std::string stripLongPathPrefix(std::string_view path) {
  if (!path.starts_with(kLongPathPrefix)) return std::string(path);
  std::string_view plain = path.substr(kLongPathPrefix.size());
  if (!isPlainDrivePath(plain)) return std::string(path);
  return std::string(plain);
}

}  // namespace tesvine::commands::path
