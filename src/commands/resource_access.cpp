/*
 * Enters host objects in the calling web view's resource table and answers the numbers under which
 * the page can name them. keepInWebView inserts without looking for the object first;
 * numberInWebView reuses a number the object already has. Both fail when the web view has no
 * table.
 */
#include "commands/resource_access.h"

namespace tesvine::commands {
namespace {

const char* kNoWebView = "the calling web view is gone";

}  // namespace

std::string invalidResourceMessage(ResourceId id) {
  return "The resource id " + std::to_string(id) + " is invalid.";
}

Result<ResourceId> keepInWebView(AppCore& core, const std::string& webviewLabel,
                                 std::shared_ptr<Resource> resource) {
  SharedResourceTable table = core.webviewResources(webviewLabel);
  if (!table) return Error{kNoWebView};
  platform::OperatingSystem& system = core.platform().operatingSystem();
  return table->lock()->insert(std::move(resource), system);
}

Result<ResourceId> numberInWebView(AppCore& core, const std::string& webviewLabel,
                                   const std::shared_ptr<Resource>& resource) {
  SharedResourceTable table = core.webviewResources(webviewLabel);
  if (!table) return Error{kNoWebView};
  platform::OperatingSystem& system = core.platform().operatingSystem();
  // One lock covers the search and the insert, so two callers cannot both miss the object and
  // enter it twice.
  auto held = table->lock();
  if (auto id = held->find(resource.get())) return *id;
  return held->insert(resource, system);
}

}  // namespace tesvine::commands
