/*
 * Builds a native window with one web view from a settings record and enters both in the core's
 * registries under the same label. Label checks, URL resolution and the profile folder come first,
 * so their failures return before any native object exists. The window is created next, then the
 * web view inside it, then the two registry entries, and the created events go out last, when both
 * entries can be found.
 */
#include "window/window_assembly.h"

#include <memory>
#include <optional>
#include <utility>

#include "commands/event/builtin_events.h"
#include "context/application_context.h"
#include "context/page_contract.h"
#include "host/app_core.h"
#include "window/labels.h"
#include "window/native_event_handlers.h"
#include "window/placement.h"
#include "window/profile_folder.h"
#include "window/start_scripts.h"
#include "window/start_url.h"
#include "window/web_view_settings.h"

namespace tesvine::window {
namespace {

// Each registry is locked only for its own condition, so the two locks are never held together. A
// label taken in both gets the window message, because windows are checked first.
Status checkLabelsFree(AppCore& core, const std::string& label) {
  if (core.windows().lock()->contains(label)) return Error{windowLabelTakenMessage(label)};
  if (core.webviews().lock()->contains(label)) return Error{webviewLabelTakenMessage(label)};
  return okStatus();
}

std::optional<platform::RgbaImage> defaultIcon(const ApplicationContext& context) {
  const EmbeddedImage& icon = context.defaultWindowIcon;
  // An empty pixel buffer means no built-in icon, and the description's icon then stays unset.
  if (icon.pixels.empty()) return std::nullopt;
  platform::RgbaImage image;
  image.pixels.assign(icon.pixels.begin(), icon.pixels.end());
  image.width = icon.width;
  image.height = icon.height;
  return image;
}

// Destroys a window that never made it into the registry.
void discard(AppCore& core, std::shared_ptr<platform::NativeWindow> window) {
  // The window has no registry entry yet, so if destroying it fires the destroyed handler,
  // forgetWindowDocuments finds no labels. The last handle held here then passes to the core.
  window->destroy();
  core.retire(std::move(window));
}

}  // namespace

Status createWindowWithWebView(AppCore& core, const WindowSettings& settings,
                               std::vector<std::string> webviewScripts) {
  const std::string& label = settings.label;
  if (Status valid = checkLabel(label); !valid) return valid;
  if (Status free = checkLabelsFree(core, label); !free) return free;

  platform::Platform& platform = core.platform();
  const platform::SchemeUrlStyle style = platform.schemeUrlStyle();
  const ApplicationContext& context = core.context();

  Result<Url> startUrl =
      resolveStartUrl(settings.url, applicationBase(context, settings.useHttpsScheme, style));
  if (!startUrl) return Error{startUrl.error()};
  // Derived once from the resolved start URL, then given to both the event handlers and the
  // registry entry, so asset answers and the registry agree on it.
  const std::string origin = windowOrigin(*startUrl, settings.useHttpsScheme, style);

  auto profile = prepareProfileFolder(settings, context.configuration.identifier, platform);
  if (!profile) return Error{profile.error()};

  platform::WindowDescription windowDescription = describeWindow(settings, platform.screens());
  if (!windowDescription.icon) windowDescription.icon = defaultIcon(context);
  windowDescription.applicationName =
      context.configuration.productName.value_or(context.configuration.identifier);

  platform::WebViewDescription webviewDescription;
  webviewDescription.label = label;
  webviewDescription.url = startUrl->href();
  // Success may still carry an empty optional, meaning no folder is known; the web view receives
  // that as it is.
  webviewDescription.profileDirectory = *profile;
  // The relay request carries an empty script list; the web view's own scripts go only to the
  // start scripts below, which take them by move.
  webviewDescription.messageRelay =
      assembleMessageRelay(core, {label, label, settings.useHttpsScheme, {}});
  webviewDescription.startScripts = assembleStartScripts(
      core, {label, label, settings.useHttpsScheme, std::move(webviewScripts)});
  webviewDescription.customSchemes = core.webViewSchemes();
  webviewDescription.useHttpsScheme = settings.useHttpsScheme;
  // Replaces the whole settings object, so it has to come before the developer-tools assignment
  // below, which would otherwise be overwritten.
  webviewDescription.settings = webViewSettingsFor(settings);
  webviewDescription.visible = settings.visible;
  webviewDescription.focus = settings.focus;
  webviewDescription.dragDropEnabled = settings.dragDropEnabled;
  webviewDescription.maxIncomingBytes = contract::kMaxIncomingBytes;
  // The engine's developer tools only where the page's author works; never in a shipped build.
  webviewDescription.settings.devtools = context.development;

  // Requires that a shared_ptr already owns the core; shared_from_this throws otherwise.
  const std::shared_ptr<AppCore> shared = core.shared_from_this();
  // The handlers are handed over before the registry entries exist, so they must cope with an
  // unknown label, as the theme handler does by checking its lookup.
  auto createdWindow = platform.createWindow(windowDescription, makeWindowEvents(shared, label));
  if (!createdWindow) return Error{createdWindow.error()};
  std::shared_ptr<platform::NativeWindow> nativeWindow = std::move(createdWindow.value());

  auto createdWebView = platform.createWebView(*nativeWindow, webviewDescription,
                                               makeWebViewEvents(shared, label, origin));
  if (!createdWebView) {
    discard(core, std::move(nativeWindow));
    return Error{createdWebView.error()};
  }
  std::shared_ptr<platform::NativeWebView> nativeWebView = std::move(createdWebView.value());

  {
    // Only the main thread adds entries, so the labels are still free here.
    WindowEntry entry;
    entry.label = label;
    entry.window = nativeWindow;
    // This list is what forgetWindowDocuments walks when the window goes; a web view left out of
    // it would keep its document state.
    entry.webviewLabels = {label};
    // Read from the window itself, since a theme change reported before registration had no entry
    // to update.
    entry.theme = nativeWindow->theme();
    core.windows().lock()->emplace(label, std::move(entry));
  }
  {
    WebViewEntry entry;
    entry.label = label;
    entry.windowLabel = label;
    entry.url = webviewDescription.url;
    // Both URLs start out equal to the address the web view was created with.
    entry.documentUrl = webviewDescription.url;
    entry.webview = std::move(nativeWebView);
    entry.windowOrigin = origin;
    core.webviews().lock()->emplace(label, std::move(entry));
  }
  // Only a loop that has ended refuses these, and then nobody is left to hear them.
  (void)commands::event::emitWindowCreated(core, label);
  (void)commands::event::emitWebviewCreated(core, label);
  return okStatus();
}

}  // namespace tesvine::window
