#include "commands/builtin_groups.h"

#include "commands/app_group.h"
#include "commands/event_group.h"
#include "commands/image_group.h"
#include "commands/menu_group.h"
#include "commands/path_group.h"
#include "commands/resources_group.h"
#include "commands/webview_group.h"
#include "commands/window_group.h"

namespace tesvine::commands {

std::vector<std::shared_ptr<CommandGroup>> makeBuiltInGroups() {
  return {
      std::make_shared<PathGroup>(),   std::make_shared<EventGroup>(),
      std::make_shared<WindowGroup>(), std::make_shared<WebViewGroup>(),
      std::make_shared<AppGroup>(),    std::make_shared<ResourcesGroup>(),
      std::make_shared<ImageGroup>(),  std::make_shared<MenuGroup>(),
  };
}

}  // namespace tesvine::commands
