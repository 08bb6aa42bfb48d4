/*
 * Answers a page's questions about the application, such as its name, version and package kind.
 * AppGroup::handle compares the command name in turn, answers the plain lookups from the context
 * and its configuration, and leaves the rest to refusedCommand, which returns an answer or
 * nothing. A known command resolves the call once, with a value or an error, before handle returns
 * true. For an unknown one the resolver stays untouched and handle returns false.
 */
#include "commands/app/app_group.h"

#include <optional>
#include <string>
#include <vector>

#include "bridge/arguments.h"
#include "commands/image/image.h"
#include "commands/resource_access.h"
#include "context/application_context.h"
#include "context/page_contract.h"
#include "host/app_core.h"

namespace tesvine::commands {
namespace {

using bridge::CallAnswer;

// A missing text becomes JSON null, so the page can tell "not configured" from an empty string.
nlohmann::json optionalText(const std::optional<std::string>& text) {
  return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

CallAnswer defaultWindowIcon(AppCore& core, const bridge::Invocation& invocation) {
  const EmbeddedImage& icon = core.context().defaultWindowIcon;
  // The pixels are copied into a vector of the image's own, so the embedded icon in the context
  // stays as it is.
  auto image = std::make_shared<Image>(
      std::vector<std::uint8_t>(icon.pixels.begin(), icon.pixels.end()), icon.width, icon.height);
  // The page receives the id under which the image is kept for its web view, not the pixels. A
  // failure to keep it becomes the call's error.
  auto id = keepInWebView(core, invocation.webviewLabel, std::move(image));
  return id ? CallAnswer::value(*id) : CallAnswer::error(id.error());
}

// Commands that the built-in permission set refuses; they answer as far as this system has
// the feature, for builds that grant them.
std::optional<CallAnswer> refusedCommand(AppCore& core, const bridge::Invocation& invocation) {
  const std::string& command = invocation.command;
  const bridge::Arguments args(invocation);
  // Showing and hiding the application as a whole, and the dock, are roles of another
  // operating system.
  if (command == "app_show" || command == "app_hide") return CallAnswer::json("null");
  if (command == "set_dock_visibility") {
    // The argument is read although the answer does not depend on its value, so a call without a
    // usable `visible` still gets an error.
    auto visible = args.required<bool>("visible");
    return visible ? CallAnswer::json("null") : CallAnswer::error(visible.error());
  }
  if (command == "set_app_theme") {
    auto theme = args.optional<std::string>("theme");
    if (!theme) return CallAnswer::error(theme.error());
    // `theme` has two layers: the outer one tells whether reading the argument worked, the inner
    // one whether a theme was given. No theme passes this check; "blue" is answered with the error
    // below.
    if (*theme && **theme != "light" && **theme != "dark") {
      return CallAnswer::error(
          "invalid args `theme` for command `set_app_theme`: unknown "
          "variant `" +
          **theme + "`, expected `light` or `dark`");
    }
    return CallAnswer::json("null");
  }
  if (command == "default_window_icon") return defaultWindowIcon(core, invocation);
  // The web view here keeps one data store per profile folder and names none.
  if (command == "fetch_data_store_identifiers") return CallAnswer::json("[]");
  if (command == "remove_data_store") {
    // Read before the fixed error below, so a malformed `uuid` is reported as such and not as an
    // unknown store.
    auto uuid = args.required<std::vector<std::uint8_t>>("uuid");
    if (!uuid) return CallAnswer::error(uuid.error());
    return CallAnswer::error("this system's web view has no data store with that identifier");
  }
  // No answer means the command is not one of these, which is different from an error answer:
  // handle then returns false.
  return std::nullopt;
}

}  // namespace

bool AppGroup::handle(AppCore& core, bridge::Invocation invocation) {
  const std::string& command = invocation.command;
  const ApplicationContext& context = core.context();
  const AppConfiguration& configuration = context.configuration;
  const bridge::Resolver& resolver = invocation.resolver;
  if (command == "name") {
    resolver.resolve(CallAnswer::value(optionalText(configuration.productName)));
  } else if (command == "version") {
    resolver.resolve(CallAnswer::value(optionalText(configuration.version)));
  } else if (command == "identifier") {
    // The identifier is passed without optionalText, so unlike name and version it has no null
    // form.
    resolver.resolve(CallAnswer::value(configuration.identifier));
  } else if (command == contract::kRuntimeVersionCommand) {
    resolver.resolve(CallAnswer::value(std::string(hostVersion())));
  } else if (command == "bundle_type") {
    // The condition does the command's work, such as keeping an image for default_window_icon, so
    // refusedCommand must run no more than once per call.
    resolver.resolve(CallAnswer::value(optionalText(context.packageKind)));
  } else if (auto answer = refusedCommand(core, invocation)) {
    resolver.resolve(std::move(*answer));
  } else {
    // register_listener and remove_listener among them: this group has no listeners.
    return false;
  }
  return true;
}

}  // namespace tesvine::commands
