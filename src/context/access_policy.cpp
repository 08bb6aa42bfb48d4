/*
 * Decides whether a page may call a command. At start-up createAccessPolicy follows the built-in
 * grant through its bundles to single permissions and files their commands in a granted and a
 * refused table. A decision then looks the command key up, with a refusal winning over a grant,
 * and compares the caller's origin and labels with the grants found. The decisions only read the
 * policy.
 */
#include "context/access_policy.h"

#include <stdexcept>

#include "context/builtin_permissions.h"
#include "context/command_key.h"

namespace tesvine {
namespace {

using Groups = std::map<std::string, GroupPermissions, std::less<>>;

// Borrows the key and the permission from the groups map, so it must not outlive that map or see
// its entries erased.
struct ResolvedEntry {
  std::string_view groupKey;
  const PermissionEntry* entry;
};

// Bundles may name bundles; the built-in data nests two deep, so anything far deeper is a
// cycle in the data.
constexpr int kMaxBundleDepth = 8;

[[noreturn]] void brokenData(const std::string& what) {
  throw std::logic_error("built-in permission set: " + what);
}

// Appends the permissions behind a reference to `out`, calling itself for the members of a bundle.
// A permission reached by two routes is appended twice; addOnce evens that out later. Broken data
// ends in an exception, not in a partial list.
void resolveReference(const Groups& groups, std::string_view groupKey, std::string_view identifier,
                      int depth, std::vector<ResolvedEntry>& out) {
  // The first call has depth 0, so depth 8 is still accepted and depth 9 throws; without the limit
  // a cycle would recurse until the stack ran out.
  if (depth > kMaxBundleDepth)
    brokenData("bundles nest too deep at `" + std::string(groupKey) + "`");
  auto group = groups.find(groupKey);
  if (group == groups.end()) brokenData("no group `" + std::string(groupKey) + "`");
  const auto& bundle = group->second.defaultBundle;
  // The bundle is tried first, so a permission with the same identifier as its group's bundle
  // could not be reached.
  if (!bundle.identifier.empty() && identifier == bundle.identifier) {
    for (const auto& member : bundle.members) {
      // A member names its own group's permissions bare, other groups' as "<group>:<id>".
      auto colon = member.rfind(':');
      if (colon == std::string::npos) {
        resolveReference(groups, group->first, member, depth + 1, out);
      } else {
        // Split at the last colon because group keys can contain one: "core:window:default" is
        // `default` in the group "core:window".
        resolveReference(groups, std::string_view(member).substr(0, colon),
                         std::string_view(member).substr(colon + 1), depth + 1, out);
      }
    }
    return;
  }
  auto entry = group->second.permissions.find(identifier);
  if (entry == group->second.permissions.end()) {
    brokenData("no permission `" + std::string(identifier) + "` in `" + std::string(groupKey) +
               "`");
  }
  // Stores the map's own key, since `groupKey` may view text owned by the caller.
  out.push_back({group->first, &entry->second});
}

// "core:window" is called as plugin "window"; any other group by its own key.
std::string_view pluginName(std::string_view groupKey) {
  constexpr std::string_view kCorePrefix = "core:";
  // The plain key "core" lacks the colon and so stays "core".
  return groupKey.starts_with(kCorePrefix) ? groupKey.substr(kCorePrefix.size()) : groupKey;
}

std::vector<GlobPattern> parsePatterns(const std::vector<std::string_view>& texts) {
  std::vector<GlobPattern> patterns;
  for (auto text : texts) {
    auto pattern = GlobPattern::parse(text);
    if (!pattern) brokenData(pattern.error());
    patterns.push_back(std::move(*pattern));
  }
  return patterns;
}

// Keeps the first grant for a key and ignores later ones. The list that operator[] may create is
// filled at once, so no empty list stays in the table.
void addOnce(CommandTable& table, std::string key, const CommandGrant& grant) {
  auto& grants = table[std::move(key)];
  if (grants.empty()) grants.push_back(grant);
}

bool originMatches(const OriginClass& required, const OriginClass& caller) {
  // Once the kinds agree, a local grant needs no further comparison.
  if (required.kind != caller.kind) return false;
  // A remote grant names the one origin it is for.
  return required.isLocal() || required.remoteUrl == caller.remoteUrl;
}

bool anyMatches(const std::vector<GlobPattern>& patterns, std::string_view label) {
  for (const auto& pattern : patterns) {
    if (pattern.matches(label)) return true;
  }
  return false;
}

bool grantApplies(const CommandGrant& grant, std::string_view windowLabel,
                  std::string_view webviewLabel, const OriginClass& origin) {
  // The origin must match in any case; after that one label is enough. A web view whose own label
  // matches nothing is still let in when its window's label matches.
  return originMatches(grant.requiredOrigin, origin) &&
         (anyMatches(grant.webviewPatterns, webviewLabel) ||
          anyMatches(grant.windowPatterns, windowLabel));
}

// The grants of a command that no refusal overrides; null when there are none.
const std::vector<CommandGrant>* grantsOf(const AccessPolicy& policy, std::string_view commandKey) {
  // A refusal applies to every caller, whatever its origin or labels.
  if (policy.refused.contains(commandKey)) return nullptr;
  auto found = policy.granted.find(commandKey);
  return found == policy.granted.end() ? nullptr : &found->second;
}

}  // namespace

AccessPolicy createAccessPolicy() {
  AccessPolicy policy;
  policy.groups = builtInPermissionGroups();

  const auto grantData = builtInGrant();
  // One grant, for local content and the built-in label patterns, is copied to all the commands
  // found below.
  CommandGrant grant;
  grant.requiredOrigin = OriginClass::local();
  grant.windowPatterns = parsePatterns(grantData.windows);
  grant.webviewPatterns = parsePatterns(grantData.webviews);

  auto colon = grantData.permission.rfind(':');
  if (colon == std::string_view::npos) brokenData("unqualified grant reference");
  std::vector<ResolvedEntry> entries;
  resolveReference(policy.groups, grantData.permission.substr(0, colon),
                   grantData.permission.substr(colon + 1), 0, entries);

  for (const auto& [groupKey, entry] : entries) {
    const std::string_view plugin = pluginName(groupKey);
    for (const auto& command : entry->allowedCommands)
      addOnce(policy.granted, contract::formatCommandKey(plugin, command), grant);
    // The grant is stored here only to fill the table: grantsOf looks at the key alone.
    for (const auto& command : entry->refusedCommands)
      addOnce(policy.refused, contract::formatCommandKey(plugin, command), grant);
  }
  return policy;
}

std::optional<Allowance> resolveAccess(const AccessPolicy& policy, std::string_view commandKey,
                                       std::string_view windowLabel, std::string_view webviewLabel,
                                       const OriginClass& origin) {
  const std::vector<CommandGrant>* grants = grantsOf(policy, commandKey);
  if (!grants) return std::nullopt;
  Allowance kept;
  for (const auto& grant : *grants) {
    if (grantApplies(grant, windowLabel, webviewLabel, origin)) kept.push_back(grant);
  }
  // Grants that exist but do not fit the caller give nullopt as well, which keeps the promise that
  // an Allowance is not empty.
  if (kept.empty()) return std::nullopt;
  return kept;
}

bool isAccessAllowed(const AccessPolicy& policy, std::string_view commandKey,
                     std::string_view windowLabel, std::string_view webviewLabel,
                     const OriginClass& origin) {
  const std::vector<CommandGrant>* grants = grantsOf(policy, commandKey);
  if (!grants) return false;
  for (const auto& grant : *grants) {
    // Stops at the first fitting grant, without the copies that resolveAccess makes. Both rest on
    // grantsOf and grantApplies, so a new condition belongs there to keep their answers alike.
    if (grantApplies(grant, windowLabel, webviewLabel, origin)) return true;
  }
  return false;
}

}  // namespace tesvine
