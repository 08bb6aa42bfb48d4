#pragma once
// The permission catalogue compiled into the host, and the one grant made from it.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "context/access_policy.h"

namespace tesvine {

// Every group's permissions and default bundle, keyed by group key.
std::map<std::string, GroupPermissions, std::less<>> builtInPermissionGroups();

// The single grant the host makes: a permission reference, given to local pages in the
// windows and web views whose labels match the patterns.
struct BuiltInGrant {
  std::string_view permission;
  std::vector<std::string_view> windows;
  std::vector<std::string_view> webviews;
};
BuiltInGrant builtInGrant();

// The "allow-"/"deny-" identifiers of a command: "is_fullscreen" -> "allow-is-fullscreen".
std::string allowIdentifier(std::string_view command);
std::string denyIdentifier(std::string_view command);

}  // namespace tesvine
