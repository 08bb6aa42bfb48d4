#pragma once
// The built-in permission set: the catalogue of every permission of the host's command
// groups, the table of commands granted to the page, and the decision whether one call
// may go ahead. Fixed at start-up and read-only afterwards.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/glob.h"

namespace tesvine {

// Where a call comes from: the application's own content, or any other page.
struct OriginClass {
  enum class Kind { Local, Remote };
  Kind kind = Kind::Local;
  std::string remoteUrl;  // the calling page's origin URL; empty for Local

  static OriginClass local() { return {}; }
  static OriginClass remote(std::string url) { return {Kind::Remote, std::move(url)}; }
  bool isLocal() const { return kind == Kind::Local; }
  bool isRemote() const { return kind == Kind::Remote; }
  bool operator==(const OriginClass&) const = default;
};

// One named permission; commands are named without their group ("is_fullscreen").
struct PermissionEntry {
  std::string identifier;
  std::vector<std::string> allowedCommands;
  std::vector<std::string> refusedCommands;
};

// A named list of permission references: a bare identifier inside the bundle's own group,
// "<group key>:<identifier>" from outside it ("core:window:default").
struct PermissionBundle {
  std::string identifier;
  std::string description;
  std::vector<std::string> members;
};

struct GroupPermissions {
  std::map<std::string, PermissionEntry, std::less<>> permissions;
  PermissionBundle defaultBundle;
};

struct CommandGrant {
  OriginClass requiredOrigin;
  std::vector<GlobPattern> windowPatterns;   // windows whose web views may call
  std::vector<GlobPattern> webviewPatterns;  // web views that may call whatever their window
  std::optional<std::string> scopeRef;
};

// Command key (see context/command_key.h) to its grants, in table order; never empty lists.
using CommandTable = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

struct AccessPolicy {
  // Group key ("core:window", "core", "log") to its catalogue. The decision does not read it;
  // the granted table is formed from it.
  std::map<std::string, GroupPermissions, std::less<>> groups;
  CommandTable granted;
  CommandTable refused;
  // Whether commands outside "plugin:" keys are subject to the decision.
  bool appCommandsChecked = false;
};

// The grants that let one call go ahead; never empty.
using Allowance = std::vector<CommandGrant>;

// Builds the built-in permission set. Throws std::logic_error only when the built-in data is
// inconsistent (a pattern that does not parse, a reference to nothing), which a correct build
// never does.
AccessPolicy createAccessPolicy();

// Whether a page in `windowLabel`/`webviewLabel` with origin `origin` may call `commandKey`.
// The window label is that of the window holding the calling web view. Keys are compared
// byte for byte.
std::optional<Allowance> resolveAccess(const AccessPolicy& policy, std::string_view commandKey,
                                       std::string_view windowLabel, std::string_view webviewLabel,
                                       const OriginClass& origin);
// The same decision without collecting the grants, for callers that need only the answer.
bool isAccessAllowed(const AccessPolicy& policy, std::string_view commandKey,
                     std::string_view windowLabel, std::string_view webviewLabel,
                     const OriginClass& origin);

}  // namespace tesvine
