#pragma once
// Window and web-view labels and the texts of label errors.

#include <string>
#include <string_view>

#include "support/result.h"

namespace tesvine::window {

// ASCII letters and digits, "-", "/", ":" and "_" only.
bool isValidLabel(std::string_view label);
Status checkLabel(std::string_view label);

std::string windowLabelTakenMessage(std::string_view label);
std::string webviewLabelTakenMessage(std::string_view label);

}  // namespace tesvine::window
