#include "platform/gtk/web_view/driving_variables.h"

#include <array>
#include <cstdlib>
#include <string_view>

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

std::vector<std::string> removeDrivingVariables() {
  std::vector<std::string> found;
  for (std::string_view listed : kNames) {
    const std::string name(listed);
    if (std::getenv(name.c_str()) == nullptr) continue;
    unsetenv(name.c_str());
    found.push_back(name);
  }
  return found;
}

}  // namespace tesvine::platform::gtk
