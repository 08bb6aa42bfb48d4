#include "platform/gtk/driving_variables.h"

#include <unistd.h>

#include <array>
#include <cstdlib>

namespace tesvine::platform::gtk {
namespace {

constexpr std::array<std::string_view, 5> kNames = {
    // The remote inspector: a listening TCP socket (plain or HTTP, with a list of targets)
    // through which anyone who reaches the port inspects the page and runs script in it.
    "WEBKIT_INSPECTOR_SERVER",
    "WEBKIT_INSPECTOR_HTTP_SERVER",
    // Another library loaded into every web process in place of the engine's own bundle.
    "WEBKIT_INJECTED_BUNDLE_PATH",
    // The web processes outside their sandbox, or inside it with room for debuggers.
    "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS",
    "WEBKIT_ENABLE_DEBUG_PERMISSIONS_IN_SANDBOX",
};

}  // namespace

bool isDrivingVariable(std::string_view name) {
  for (std::string_view listed : kNames) {
    if (name == listed) return true;
  }
  return false;
}

std::vector<std::string> removeDrivingVariables() {
  // Collected first: unsetenv rearranges the table being walked.
  std::vector<std::string> found;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    if (isDrivingVariable(name)) found.emplace_back(name);
  }
  for (const std::string& name : found) unsetenv(name.c_str());
  return found;
}

}  // namespace tesvine::platform::gtk
