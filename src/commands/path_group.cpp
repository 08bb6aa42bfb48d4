#include "commands/path_group.h"

#include "bridge/page_scripts.h"

namespace tesvine::commands {

std::string PathGroup::initScript(const ScriptEnvironment& environment) const {
  return bridge::renderPathGroupScript(environment);
}

// The command table is still empty: every command is unknown to the group.
bool PathGroup::handle(AppCore&, Invocation) {
  return false;
}

}  // namespace tesvine::commands
