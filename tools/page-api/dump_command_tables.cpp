// Prints, as JSON on stdout, what the typed page API is generated from: every command that
// the built-in permission set grants the page and that a command group answers, with its
// arguments, result and what it answers and when it fails; the named types and
// enumerations; the built-in events; and the granted keys that no group answers. Fails when a
// signature names a command that is not granted.

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "commands/command_signatures.h"
#include "context/access_policy.h"
#include "context/command_key.h"
#include "context/page_contract.h"

namespace {

using nlohmann::ordered_json;

template <typename Entry>
ordered_json members(const std::vector<Entry>& entries) {
  ordered_json out = ordered_json::array();
  for (const auto& entry : entries) {
    out.push_back({{"name", entry.name}, {"type", entry.type}, {"required", entry.required}});
  }
  return out;
}

}  // namespace

int main() {
  using namespace tesvine;
  const AccessPolicy policy = createAccessPolicy();
  std::set<std::string> unreached;
  for (const auto& [key, grants] : policy.granted) unreached.insert(key);

  ordered_json commands = ordered_json::array();
  for (const auto& signature : commands::commandSignatures()) {
    const std::string key = contract::formatCommandKey(signature.group, signature.command);
    if (!policy.granted.contains(key)) {
      std::cerr << "the permission set grants no " << key << '\n';
      return 1;
    }
    unreached.erase(key);
    commands.push_back({{"key", key},
                        {"group", signature.group},
                        {"command", signature.command},
                        {"arguments", members(signature.arguments)},
                        {"result", signature.result},
                        {"answers", signature.answers},
                        {"fails", signature.fails}});
  }

  ordered_json types = ordered_json::array();
  for (const auto& named : commands::namedTypeSignatures()) {
    ordered_json type = {{"name", named.name}};
    if (named.alias.empty()) {
      type["fields"] = members(named.fields);
    } else {
      type["alias"] = named.alias;
    }
    types.push_back(std::move(type));
  }

  ordered_json enums = ordered_json::array();
  for (const auto& named : commands::enumSignatures()) {
    ordered_json members = ordered_json::array();
    for (const auto& member : named.members) {
      members.push_back({{"name", member.name}, {"value", member.value}, {"doc", member.doc}});
    }
    enums.push_back({{"name", named.name}, {"doc", named.doc}, {"members", members}});
  }

  ordered_json events = ordered_json::array();
  for (const auto& event : commands::builtInEventSignatures()) {
    events.push_back({{"name", std::string(contract::kEventPrefix) + std::string(event.suffix)},
                      {"suffix", event.suffix},
                      {"payload", event.payload},
                      {"doc", event.doc}});
  }

  ordered_json pageSide = ordered_json::array();
  for (auto name : commands::kPageSideTypes) pageSide.push_back(name);

  const ordered_json dump = {{"commands", commands},
                             {"types", types},
                             {"enums", enums},
                             {"eventPrefix", contract::kEventPrefix},
                             {"events", events},
                             {"pageSideTypes", pageSide},
                             {"grantedWithoutCommand", unreached}};
  std::cout << dump.dump(2) << '\n';
  return std::fflush(stdout) == 0 ? 0 : 1;
}
