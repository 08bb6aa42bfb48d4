/*
 * Holds one list of command groups per AppCore, as an attachment looked up by its type.
 * Registration, snapshot and lookup take the same lock.
 */
#include "bridge/command_groups.h"

#include "host/guarded.h"

namespace tesvine::bridge {
namespace {

struct CommandGroupTable {
  Guarded<CommandGroupRegistry> registry;
};

Guarded<CommandGroupRegistry>& registryOf(AppCore& core) {
  return core.attachments().get<CommandGroupTable>().registry;
}

}  // namespace

Status registerCommandGroup(AppCore& core, std::shared_ptr<CommandGroup> group) {
  auto registry = registryOf(core).lock();
  Status setUp = group->setup(core);
  if (!setUp) return setUp;
  // Appended only after set-up succeeded, so no lookup can return a group that is not ready.
  registry->push_back(std::move(group));
  return okStatus();
}

CommandGroupRegistry commandGroupSnapshot(AppCore& core) {
  // Copies the list under the lock; the shared pointers keep the groups alive while the caller
  // walks it unlocked.
  return *registryOf(core).lock();
}

std::shared_ptr<CommandGroup> findCommandGroup(AppCore& core, std::string_view name) {
  auto registry = registryOf(core).lock();
  for (const auto& group : *registry) {
    if (group->name() == name) return group;
  }
  return nullptr;
}

}  // namespace tesvine::bridge
