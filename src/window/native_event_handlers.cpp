/*
 * Turns native window and web-view callbacks into calls on the rest of the host: page events, the
 * bridge, asset answers and AppCore. The two maker functions bind a label into their lambdas, and
 * the lambdas reach AppCore through withCore. Callbacks that owe the platform a yes or no start
 * from "no" and change it only inside the guarded action. Where registry data is needed, the lock
 * is confined to a small block that ends before events or bridge calls are made.
 */
#include "window/native_event_handlers.h"

#include <functional>
#include <utility>
#include <vector>

#include "bridge/command_groups.h"
#include "bridge/endpoints.h"
#include "bridge/top_document.h"
#include "commands/event/builtin_events.h"
#include "context/application_context.h"
#include "context/page_contract.h"
#include "host/app_core.h"
#include "window/asset_protocol.h"

namespace tesvine::window {
namespace {

namespace event = commands::event;

// Runs `action` with the core when it still exists; false when it is gone or the action failed.
bool withCore(const std::weak_ptr<AppCore>& weak, const std::function<void(AppCore&)>& action) {
  // The strong pointer lives until this function returns, so the core cannot be destroyed while
  // the action is using it.
  auto core = weak.lock();
  if (!core) return false;
  return core->runGuarded([&] { action(*core); });
}

void answerUnknownScheme(platform::HttpResponder& respond) {
  platform::HttpResponse response;
  response.status = 404;
  platform::setHeader(response.headers, "Content-Type", "text/plain");
  // A string_view built from a literal leaves out the terminating null, so the body is exactly the
  // 14 bytes of the text.
  static constexpr std::string_view kText = "unknown scheme";
  response.body.assign(kText.begin(), kText.end());
  respond(std::move(response));
}

}  // namespace

bool allowWindowClose(AppCore& core, const std::string& windowLabel) {
  return commands::event::requestWindowClose(core, windowLabel);
}

// Copies the labels under the registry lock and makes the bridge calls after releasing it, so
// topDocumentReplaced never runs with this lock held. A window without an entry yields an empty
// list, and nothing happens.
void forgetWindowDocuments(AppCore& core, const std::string& windowLabel) {
  std::vector<std::string> webviewLabels;
  {
    auto registry = core.windows().lock();
    if (auto it = registry->find(windowLabel); it != registry->end()) {
      webviewLabels = it->second.webviewLabels;
    }
  }
  for (const std::string& label : webviewLabels) bridge::topDocumentReplaced(core, label);
}

platform::WindowEvents makeWindowEvents(const std::shared_ptr<AppCore>& core,
                                        const std::string& windowLabel) {
  // The lambdas copy this weak pointer; capturing the shared one would keep AppCore alive for as
  // long as the platform holds the handlers.
  std::weak_ptr<AppCore> weak = core;
  platform::WindowEvents events;
  // An emission fails only once the loop has ended, when no page is left to tell.
  events.resized = [weak, windowLabel](platform::PhysicalSize size) {
    withCore(weak, [&](AppCore& app) { (void)event::emitResized(app, windowLabel, size); });
  };
  events.moved = [weak, windowLabel](platform::PhysicalPosition at) {
    withCore(weak, [&](AppCore& app) { (void)event::emitMoved(app, windowLabel, at); });
  };
  events.focusChanged = [weak, windowLabel](bool focused) {
    withCore(weak, [&](AppCore& app) { (void)event::emitFocusChanged(app, windowLabel, focused); });
  };
  events.scaleChanged = [weak, windowLabel](double scale, platform::PhysicalSize size) {
    withCore(weak,
             [&](AppCore& app) { (void)event::emitScaleChanged(app, windowLabel, scale, size); });
  };
  events.themeChanged = [weak, windowLabel](platform::Theme theme) {
    withCore(weak, [&](AppCore& app) {
      {
        // The new theme is stored before the event goes out, so code reacting to the event finds
        // the current value in the registry. A window not registered skips the store, but the
        // event is still emitted.
        auto registry = app.windows().lock();
        if (auto it = registry->find(windowLabel); it != registry->end()) it->second.theme = theme;
      }
      (void)event::emitThemeChanged(app, windowLabel, theme);
    });
  };
  events.closeRequested = [weak, windowLabel] {
    // Stays false when the core is gone or the action fails before assigning, so the close is then
    // refused.
    bool allowed = false;
    withCore(weak, [&](AppCore& app) { allowed = allowWindowClose(app, windowLabel); });
    return allowed;
  };
  events.destroyed = [weak, windowLabel] {
    // The order matters: the destroyed event goes out while the pages' listeners still exist, and
    // the documents are forgotten while the registry entry can still supply the web-view labels.
    // AppCore hears of the destruction last.
    withCore(weak, [&](AppCore& app) {
      (void)event::emitDestroyed(app, windowLabel);
      forgetWindowDocuments(app, windowLabel);
      app.windowDestroyed(windowLabel);
    });
  };
  return events;
}

platform::WebViewEvents makeWebViewEvents(const std::shared_ptr<AppCore>& core,
                                          const std::string& webviewLabel,
                                          const std::string& windowOrigin) {
  std::weak_ptr<AppCore> weak = core;
  platform::WebViewEvents events;
  events.schemeRequest = [weak, webviewLabel, windowOrigin](const std::string& scheme,
                                                            platform::HttpRequest request,
                                                            platform::HttpResponder respond) {
    withCore(weak, [&](AppCore& app) {
      // The call endpoint takes over both request and responder, so answering becomes its job. The
      // other two branches answer before this handler returns.
      if (scheme == contract::kIpcScheme) {
        bridge::serveCallEndpoint(app, webviewLabel, std::move(request), std::move(respond));
      } else if (scheme == contract::kAssetScheme) {
        respond(answerAssetRequest(request, app.context().embeddedAssets, windowOrigin));
      } else {
        answerUnknownScheme(respond);
      }
    });
  };
  events.messagePosted = [weak, webviewLabel](std::string text, std::string documentUrl,
                                              bool topDocument) {
    withCore(weak, [&](AppCore& app) {
      bridge::receivePostedMessage(app, webviewLabel, std::move(text), std::move(documentUrl),
                                   topDocument);
    });
  };
  events.messageWithReply = [weak, webviewLabel](std::optional<std::string> text,
                                                 std::optional<bridge::Bytes> body,
                                                 platform::MessageReplier reply) {
    withCore(weak, [&](AppCore& app) {
      bridge::receiveCallWithReply(app, webviewLabel, std::move(text), std::move(reply),
                                   std::move(body));
    });
  };
  events.navigationRequested = [weak](const std::string& url) {
    bool allowed = false;
    withCore(weak, [&](AppCore& app) {
      // The verdict is gathered in a local and copied out only after the loop, so a group that
      // throws midway leaves the navigation refused. With three groups where the second refuses,
      // the third is not asked and the result is false; with no groups the result is true.
      bool everyGroupAllows = true;
      for (const auto& group : bridge::commandGroupSnapshot(app)) {
        if (!group->allowNavigation(url)) {
          everyGroupAllows = false;
          break;
        }
      }
      allowed = everyGroupAllows;
    });
    return allowed;
  };
  events.pageLoad = [weak, webviewLabel](platform::PageLoad stage, const std::string& url) {
    withCore(weak, [&](AppCore& app) {
      // Unlike the navigation check there is no early exit: a group cannot keep the notice from
      // later ones, except by throwing, which ends the loop.
      for (const auto& group : bridge::commandGroupSnapshot(app)) {
        group->pageLoad(app, webviewLabel, stage, url);
      }
    });
  };
  // The parameter shares its name with the `event` namespace alias. That compiles because a name
  // before `::` is looked up only among namespaces and types, so `event::emitDrag` still finds the
  // namespace.
  events.drag = [weak, webviewLabel](const platform::DragEvent& event) {
    withCore(weak, [&](AppCore& app) {
      app.deliverDrag(webviewLabel, event);
      (void)event::emitDrag(app, webviewLabel, event);
    });
  };
  events.closedByPage = [weak, webviewLabel] {
    withCore(weak, [&](AppCore& app) {
      // The bridge drops the document's state before AppCore is told that the web view has closed.
      bridge::topDocumentReplaced(app, webviewLabel);
      app.webviewClosedByPage(webviewLabel);
    });
  };
  // Nothing of a document whose process died may hold the window open or wait for it: its
  // listeners (the close veto among them) and parked data go, and answers still on their way
  // are for a document number that is no longer shown.
  events.documentLost = [weak, webviewLabel] {
    withCore(weak, [&](AppCore& app) { bridge::topDocumentReplaced(app, webviewLabel); });
  };
  // The only caller here that passes a URL: a new document has taken the old one's place, whereas
  // the loss and close handlers have no successor to name.
  events.documentCommitted = [weak, webviewLabel](const std::string& url) {
    withCore(weak, [&](AppCore& app) { bridge::topDocumentReplaced(app, webviewLabel, url); });
  };
  return events;
}

}  // namespace tesvine::window
