#include "commands/app/app_group.h"

namespace tesvine::commands {

// The command table is still empty: every command is unknown to the group.
bool AppGroup::handle(AppCore&, bridge::Invocation) {
  return false;
}

}  // namespace tesvine::commands
