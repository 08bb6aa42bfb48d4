/*
 * Collects the scripts a web view runs at start and the parts of its message relay. Both entry
 * points build their options through scriptOptions, so for the same request the start scripts and
 * the relay carry the same invoke key and labels. Script order is fixed by the order of the add
 * calls: bridge first, then command groups, the global API, and last the web view's own scripts.
 */
#include "window/start_scripts.h"

#include "bridge/command_groups.h"
#include "bridge/page_scripts.h"
#include "context/application_context.h"
#include "host/app_core.h"

namespace tesvine::window {

namespace {

bridge::BridgeScriptOptions scriptOptions(AppCore& core, const StartScriptRequest& request) {
  bridge::BridgeScriptOptions options;
  options.osName = core.platform().osName();
  options.protocolScheme = request.useHttpsScheme ? "https" : "http";
  options.invokeKey = core.invokeKey();
  options.freezePrototypes = core.context().configuration.app.security.freezePrototypes;
  options.windowLabel = request.windowLabel;
  options.webviewLabel = request.webviewLabel;
  return options;
}

}  // namespace

std::vector<platform::StartScript> assembleStartScripts(AppCore& core,
                                                        const StartScriptRequest& request) {
  const ApplicationContext& context = core.context();
  const bridge::BridgeScriptOptions options = scriptOptions(core, request);

  std::vector<platform::StartScript> scripts;
  // Takes the source by value, so rendered text is moved in while scripts from the context or
  // request are copied and stay intact there.
  auto add = [&scripts](std::string source, bool mainFrameOnly) {
    // Empty sources are dropped, so a command group with nothing to run leaves no blank entry.
    if (!source.empty()) scripts.push_back({std::move(source), mainFrameOnly});
  };

  add(bridge::renderBootstrapScript(), true);
  add(bridge::renderMessageSenderScript(options), true);
  add(bridge::renderMetadataScript(options), true);
  add(bridge::renderBundleScript(options), true);

  const bridge::ScriptEnvironment environment{options.osName, options.protocolScheme};
  // Group scripts follow the bundle, so they can count on the bridge scripts standing before them
  // in the list.
  for (const auto& group : bridge::commandGroupSnapshot(core))
    add(group->initScript(environment), true);

  // Both the setting and the loaded scripts are needed; testing the pointer here also guards the
  // dereference below.
  if (context.configuration.app.globalBridgeApi && context.globalApiScripts) {
    for (const auto& script : *context.globalApiScripts) add(script, true);
  }
  // The web view's own scripts carry nothing of the bridge, so they run in every frame on
  // every platform; only the bridge stays in the top document.
  for (const auto& script : request.webviewScripts) add(script, false);
  return scripts;
}

platform::MessageRelay assembleMessageRelay(AppCore& core, const StartScriptRequest& request) {
  const bridge::BridgeScriptOptions options = scriptOptions(core, request);
  // The page script is rendered without options, so the invoke key is not passed to it; the key
  // goes to the isolated world's script and into its own field.
  return {
      .world = std::string(bridge::kBridgeWorld),
      .handler = std::string(bridge::kMessageHandler),
      .pageScript = bridge::renderMessageRelayScript(),
      .worldScript = bridge::renderIsolatedRelayScript(options),
      .replyHandler = std::string(bridge::kReplyHandler),
      .directCall = std::string(bridge::kDirectCallFunction),
      .invokeKey = core.invokeKey(),
  };
}

}  // namespace tesvine::window
