/*
 * Turns a suggested name into one bounded file name, then looks in a folder for a variant that the
 * caller's `taken` does not claim. Both steps build their result with the same fitting helper, so
 * numbered candidates keep to the byte limit too. Nothing is created on disk here.
 */
#include "platform/download_name.h"

#include <string>

namespace tesvine::platform {
namespace {

constexpr std::size_t kMaxNameBytes = 255;
constexpr int kMaxCandidates = 10000;
constexpr std::string_view kFallbackName = "download";

// Splits "report.tar.gz" into "report.tar" and ".gz"; a name without a dot past its first
// character has no extension.
std::pair<std::string, std::string> splitExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

// Cuts `text` to at most `bytes`, never inside a UTF-8 sequence.
std::string cutUtf8(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  // text[end] is the first byte left out; a continuation byte there means the cut would split a
  // character. "aé" cut to 2 bytes becomes "a".
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// The stem gives way first: 300 bytes with " (1)" and ".pdf" is cut to 255 - 4 - 4 = 247. An
// extension that leaves the stem no room is dropped.
std::string fitted(const std::string& stem, const std::string& suffix, const std::string& ext) {
  std::string extension = ext.size() + suffix.size() < kMaxNameBytes ? ext : "";
  return cutUtf8(stem, kMaxNameBytes - suffix.size() - extension.size()) + suffix + extension;
}

}  // namespace

std::string safeDownloadName(std::string_view suggested) {
  if (const std::size_t slash = suggested.find_last_of('/'); slash != std::string_view::npos) {
    suggested.remove_prefix(slash + 1);
  }
  std::string name;
  for (const char c : suggested) {
    const auto byte = static_cast<unsigned char>(c);
    // Compared unsigned, since UTF-8 bytes held in a signed char would be negative and count as
    // control characters.
    name.push_back(byte < 0x20 || byte == 0x7F ? '_' : c);
  }
  std::size_t begin = 0;
  while (begin < name.size() && (name[begin] == '.' || name[begin] == ' ')) ++begin;
  std::size_t end = name.size();
  while (end > begin && name[end - 1] == ' ') --end;
  name = name.substr(begin, end - begin);
  // "a/" and "a/.." both end up empty by now.
  if (name.empty()) name = kFallbackName;
  auto [stem, extension] = splitExtension(name);
  return fitted(stem, "", extension);
}

std::optional<std::filesystem::path> freeDownloadPath(
    const std::filesystem::path& folder, std::string_view suggested,
    const std::function<bool(const std::filesystem::path&)>& taken) {
  const std::string name = safeDownloadName(suggested);
  const auto [stem, extension] = splitExtension(name);
  for (int index = 0; index < kMaxCandidates; ++index) {
    // Index 0 tries the plain name, so the last suffix tried is " (9999)".
    const std::string suffix = index == 0 ? "" : " (" + std::to_string(index) + ")";
    std::filesystem::path candidate = folder / fitted(stem, suffix, extension);
    if (!taken(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace tesvine::platform
