#include "platform/download_name.h"

#include <algorithm>
#include <string>

#include "support/utf8.h"

namespace tesvine::platform {
namespace {

constexpr int kMaxCandidates = 10000;
constexpr std::string_view kFallbackName = "download";
// Past this a "dot and the rest" is no extension but part of a long name, and keeping it
// whole would leave no room for the name itself.
constexpr std::size_t kLongestExtension = 32;

// Characters that would make the shown name lie about the file: controls, and the
// direction marks and overrides that can show "exe.txt" for a name ending in "txt.exe".
bool isDeceptive(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c >= kStrayByteBase;
}

// Characters that show as nothing at either end of a name.
bool isBlank(char32_t c) {
  return c == ' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

std::size_t utf8Length(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// No dot or blank at the end: a trailing dot or blank is invisible in a file list, and
// only blanks at the start (a leading dot hides the file).
std::u32string trimmed(std::u32string text, bool start) {
  while (!text.empty() && (text.back() == '.' || isBlank(text.back()))) text.pop_back();
  if (start) {
    std::size_t begin = 0;
    while (begin < text.size() && (text[begin] == '.' || isBlank(text[begin]))) ++begin;
    text.erase(0, begin);
  }
  return text;
}

struct NameParts {
  std::u32string stem;
  std::u32string extension;  // with its dot; empty when there is none
};

// Splits "report.tar.gz" into "report.tar" and ".gz". The name is trimmed, so a dot is
// never its first or last character.
NameParts split(const std::u32string& name) {
  const std::size_t dot = name.rfind(U'.');
  if (dot == std::u32string::npos || dot == 0) return {name, {}};
  std::u32string extension = name.substr(dot);
  std::size_t bytes = 0;
  for (char32_t c : extension) bytes += utf8Length(c);
  if (bytes > kLongestExtension) return {name, {}};
  return {name.substr(0, dot), std::move(extension)};
}

// The stem cut to `bytes` of UTF-8 on a character boundary, with the end trimmed again so
// that the cut leaves no dot or blank before what follows.
std::u32string cutStem(const std::u32string& stem, std::size_t bytes) {
  std::size_t used = 0;
  std::size_t end = 0;
  while (end < stem.size() && used + utf8Length(stem[end]) <= bytes) {
    used += utf8Length(stem[end++]);
  }
  if (end == stem.size()) return stem;
  std::u32string cut = trimmed(stem.substr(0, end), false);
  if (cut.empty()) return std::u32string(kFallbackName.begin(), kFallbackName.end());
  return cut;
}

std::string fitted(const NameParts& parts, std::string_view suffix) {
  std::size_t extensionBytes = 0;
  for (char32_t c : parts.extension) extensionBytes += utf8Length(c);
  const std::size_t room = kMaxDownloadNameBytes - suffix.size() - extensionBytes;
  std::string name = encodeUtf8(cutStem(parts.stem, room));
  name += suffix;
  name += encodeUtf8(parts.extension);
  return name;
}

NameParts safeParts(std::string_view suggested) {
  if (const std::size_t slash = suggested.find_last_of('/'); slash != std::string_view::npos) {
    suggested.remove_prefix(slash + 1);
  }
  std::u32string name = decodeUtf8(suggested, IllFormedUtf8::KeepBytes).codePoints;
  std::replace_if(name.begin(), name.end(), isDeceptive, U'_');
  name = trimmed(std::move(name), true);
  if (name.empty()) return {std::u32string(kFallbackName.begin(), kFallbackName.end()), {}};
  return split(name);
}

}  // namespace

std::string safeDownloadName(std::string_view suggested) {
  return fitted(safeParts(suggested), "");
}

std::optional<std::filesystem::path> freeDownloadPath(
    const std::filesystem::path& folder, std::string_view suggested,
    const std::function<bool(const std::filesystem::path&)>& taken) {
  const NameParts parts = safeParts(suggested);
  for (int index = 0; index < kMaxCandidates; ++index) {
    const std::string suffix = index == 0 ? "" : " (" + std::to_string(index) + ")";
    std::filesystem::path candidate = folder / fitted(parts, suffix);
    if (!taken(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace tesvine::platform
