#include "commands/event_group.h"

#include "bridge/page_scripts.h"

namespace tesvine::commands {

std::string EventGroup::initScript(const ScriptEnvironment& environment) const {
  return bridge::renderEventGroupScript(environment);
}

// The command table is still empty: every command is unknown to the group.
bool EventGroup::handle(AppCore&, Invocation) {
  return false;
}

}  // namespace tesvine::commands
