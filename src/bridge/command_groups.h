#pragma once
// The registry of command groups the dispatcher serves, kept with the application state.

#include <memory>
#include <string_view>
#include <vector>

#include "bridge/command_group.h"
#include "host/app_core.h"
#include "support/result.h"

namespace tesvine::bridge {

using CommandGroupRegistry = std::vector<std::shared_ptr<CommandGroup>>;

// Runs the group's set-up once and appends the group; a set-up failure comes back as the
// error and the group stays out. Registrations are serialised: the registry lock is held
// through set-up, so a set-up must not register groups or look them up itself.
Status registerCommandGroup(AppCore& core, std::shared_ptr<CommandGroup> group);
// The groups in registration order.
CommandGroupRegistry commandGroupSnapshot(AppCore& core);
// nullptr when no group has the name.
std::shared_ptr<CommandGroup> findCommandGroup(AppCore& core, std::string_view name);

}  // namespace tesvine::bridge
