#include "commands/image/image_group.h"

#include <cstdint>
#include <vector>

#include "bridge/arguments.h"
#include "commands/image/image.h"
#include "commands/resource_access.h"
#include "commands/window/window_json.h"
#include "host/app_core.h"

namespace tesvine::commands {
namespace {

using bridge::CallAnswer;

// No image decoder is built into this host, so images can only come as raw RGBA.
std::string decodingRefusal(std::string_view command) {
  return std::string(command) +
         " is supported only when the host is built with ICO or PNG decoding, and this one is "
         "built without it";
}

// Arguments are read in turn and the first bad one becomes the answer, before anything is stored.
// The byte count is not compared with the size; Image::complete() tells whether they match.
CallAnswer newImage(AppCore& core, const bridge::Invocation& invocation) {
  const bridge::Arguments args(invocation);
  auto rgba = args.required<std::vector<std::uint8_t>>("rgba");
  if (!rgba) return CallAnswer::error(rgba.error());
  auto width = args.required<std::uint32_t>("width");
  if (!width) return CallAnswer::error(width.error());
  auto height = args.required<std::uint32_t>("height");
  if (!height) return CallAnswer::error(height.error());
  auto image = std::make_shared<Image>(std::move(rgba).value(), *width, *height);
  auto id = keepInWebView(core, invocation.webviewLabel, std::move(image));
  return id ? CallAnswer::value(*id) : CallAnswer::error(id.error());
}

Result<std::shared_ptr<Image>> imageArgument(AppCore& core, const bridge::Invocation& invocation) {
  auto rid = bridge::Arguments(invocation).required<ResourceId>("rid");
  if (!rid) return Error{rid.error()};
  return findInWebView<Image>(core, invocation.webviewLabel, *rid);
}

}  // namespace

bool ImageGroup::handle(AppCore& core, bridge::Invocation invocation) {
  const std::string& command = invocation.command;
  const bridge::Resolver& resolver = invocation.resolver;
  if (command == "new") {
    resolver.resolve(newImage(core, invocation));
  } else if (command == "rgba" || command == "size") {
    auto image = imageArgument(core, invocation);
    if (!image) {
      resolver.resolve(CallAnswer::error(image.error()));
    } else if (command == "rgba") {
      resolver.resolve(CallAnswer::value((*image)->rgba()));
    } else {
      resolver.resolve(answerJson(pixelSizeJson({(*image)->width(), (*image)->height()})));
    }
  } else if (command == "from_bytes" || command == "from_path") {
    resolver.resolve(CallAnswer::error(decodingRefusal(command)));
  } else {
    return false;
  }
  return true;
}

}  // namespace tesvine::commands
