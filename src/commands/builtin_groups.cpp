/*
 * Creates one new object of each built-in command group on every call and returns them in a fixed
 * order. A further group needs its include and an entry in this list, placed with care because the
 * position has an effect.
 */
#include "commands/builtin_groups.h"

#include "commands/app/app_group.h"
#include "commands/event/event_group.h"
#include "commands/image/image_group.h"
#include "commands/menu/menu_group.h"
#include "commands/path/path_group.h"
#include "commands/resources/resources_group.h"
#include "commands/webview/webview_group.h"
#include "commands/window/window_group.h"

namespace tesvine::commands {

std::vector<std::shared_ptr<bridge::CommandGroup>> makeBuiltInGroups() {
  return {
      std::make_shared<PathGroup>(),   std::make_shared<EventGroup>(),
      std::make_shared<WindowGroup>(), std::make_shared<WebViewGroup>(),
      std::make_shared<AppGroup>(),    std::make_shared<ResourcesGroup>(),
      std::make_shared<ImageGroup>(),  std::make_shared<MenuGroup>(),
  };
}

}  // namespace tesvine::commands
