#pragma once

#include <string>

namespace tesvine::platform::windows {

// What the dialog says, with the download page as a link in the task dialog's markup.
std::wstring missingRuntimeText();

// Shows the missing-runtime task dialog without an owner and returns once it is dismissed.
// A click on the link opens the download page with the system's default handler.
void showMissingRuntimeDialog();

}  // namespace tesvine::platform::windows
