#include "commands/window_group.h"

#include "bridge/page_scripts.h"

namespace tesvine::commands {

std::string WindowGroup::initScript(const ScriptEnvironment& environment) const {
  return bridge::renderWindowGroupScript(environment);
}

// The command table is still empty: every command is unknown to the group.
bool WindowGroup::handle(AppCore&, Invocation) {
  return false;
}

}  // namespace tesvine::commands
