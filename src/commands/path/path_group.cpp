#include "commands/path/path_group.h"

#include "bridge/script_rendering.h"
#include "command_scripts_data.h"

namespace tesvine::commands {

std::string PathGroup::initScript(const bridge::ScriptEnvironment& environment) const {
  const bool windows = environment.osName == "windows";
  return bridge::renderTemplate(
      bridge::scriptText(embedded::script_path_group),
      {{"__RENDER_sep__", bridge::parsedValue(windows ? "\\" : "/")},
       {"__RENDER_delimiter__", bridge::parsedValue(windows ? ";" : ":")}});
}

// The command table is still empty: every command is unknown to the group.
bool PathGroup::handle(AppCore&, bridge::Invocation) {
  return false;
}

}  // namespace tesvine::commands
