/*
 * Tests labels byte by byte against a fixed ASCII set, with checkLabel turning that answer into a
 * Status, and words the messages for labels already in use.
 */
#include "window/labels.h"

#include <algorithm>

namespace tesvine::window {
namespace {

bool isLabelCharacter(char c) {
  // Explicit ranges keep the result independent of the locale; the bytes of non-ASCII UTF-8
  // characters match none of them.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '/' || c == ':' || c == '_';
}

}  // namespace

bool isValidLabel(std::string_view label) {
  // An empty label passes, as all_of holds for an empty range.
  return std::all_of(label.begin(), label.end(), isLabelCharacter);
}

Status checkLabel(std::string_view label) {
  if (isValidLabel(label)) return okStatus();
  return Error{"Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`."};
}

std::string windowLabelTakenMessage(std::string_view label) {
  return "a window with label `" + std::string(label) + "` already exists";
}

std::string webviewLabelTakenMessage(std::string_view label) {
  return "a webview with label `" + std::string(label) + "` already exists";
}

}  // namespace tesvine::window
