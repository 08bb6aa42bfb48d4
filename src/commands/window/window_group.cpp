#include "commands/window/window_group.h"

#include "bridge/script_rendering.h"
#include "command_scripts_data.h"

namespace tesvine::commands {

std::string WindowGroup::initScript(const bridge::ScriptEnvironment& environment) const {
  return bridge::renderTemplate(bridge::scriptText(embedded::script_window_group),
                                {{"__RENDER_os_name__", bridge::parsedValue(environment.osName)}});
}

// The command table is still empty: every command is unknown to the group.
bool WindowGroup::handle(AppCore&, bridge::Invocation) {
  return false;
}

}  // namespace tesvine::commands
