#pragma once
// How the command groups keep and find the objects they hand to the page.

#include <memory>
#include <optional>
#include <string>

#include "host/app_core.h"
#include "support/result.h"

namespace tesvine::commands {

// "The resource id {} is invalid."
std::string invalidResourceMessage(ResourceId id);

// Keeps `resource` in the calling web view's table and answers its number.
Result<ResourceId> keepInWebView(AppCore& core, const std::string& webviewLabel,
                                 std::shared_ptr<Resource> resource);

// The object kept under `id` in the calling web view's table, when it is a T.
template <typename T>
Result<std::shared_ptr<T>> findInWebView(AppCore& core, const std::string& webviewLabel,
                                         ResourceId id) {
  SharedResourceTable table = core.webviewResources(webviewLabel);
  std::shared_ptr<Resource> held = table ? table->lock()->get(id) : nullptr;
  auto typed = std::dynamic_pointer_cast<T>(held);
  if (!typed) return Error{invalidResourceMessage(id)};
  return typed;
}

// The number `resource` has in the calling web view's table; it is entered when it is not
// there yet, so that a page can use any object a command answers at once.
Result<ResourceId> numberInWebView(AppCore& core, const std::string& webviewLabel,
                                   const std::shared_ptr<Resource>& resource);

}  // namespace tesvine::commands
