#include "commands/resources/resources_group.h"

namespace tesvine::commands {

// The command table is still empty: every command is unknown to the group.
bool ResourcesGroup::handle(AppCore&, bridge::Invocation) {
  return false;
}

}  // namespace tesvine::commands
