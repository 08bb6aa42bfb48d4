#include "commands/event/event_group.h"

#include "bridge/script_rendering.h"
#include "command_scripts_data.h"

namespace tesvine::commands {

std::string EventGroup::initScript(const bridge::ScriptEnvironment&) const {
  return std::string(bridge::scriptText(embedded::script_event_group));
}

// The command table is still empty: every command is unknown to the group.
bool EventGroup::handle(AppCore&, bridge::Invocation) {
  return false;
}

}  // namespace tesvine::commands
