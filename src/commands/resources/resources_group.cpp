/*
 * Answers the close command by releasing the resource whose number the page sends, with null on
 * success and an error when the number cannot be read or released; any other command is left
 * unanswered and reported as not handled.
 */
#include "commands/resources/resources_group.h"

#include "bridge/arguments.h"
#include "commands/resource_access.h"
#include "host/app_core.h"

namespace tesvine::commands {

bool ResourcesGroup::handle(AppCore& core, bridge::Invocation invocation) {
  if (invocation.command != "close") return false;
  const bridge::Arguments args(invocation);
  auto rid = args.required<ResourceId>("rid");
  if (!rid) {
    invocation.resolver.resolve(bridge::CallAnswer::error(rid.error()));
  } else if (!core.releaseResource(invocation.webviewLabel, invocation.windowLabel, *rid)) {
    invocation.resolver.resolve(bridge::CallAnswer::error(invalidResourceMessage(*rid)));
  } else {
    invocation.resolver.resolve(bridge::CallAnswer::json("null"));
  }
  return true;
}

}  // namespace tesvine::commands
