#include "window/native_event_handlers.h"

#include <functional>
#include <utility>

#include "bridge/command_groups.h"
#include "bridge/endpoints.h"
#include "context/application_context.h"
#include "context/page_contract.h"
#include "host/app_core.h"
#include "window/asset_protocol.h"

namespace tesvine::window {
namespace {

// Runs `action` with the core when it still exists; false when it is gone or the action failed.
bool withCore(const std::weak_ptr<AppCore>& weak, const std::function<void(AppCore&)>& action) {
  auto core = weak.lock();
  if (!core) return false;
  return core->runGuarded([&] { action(*core); });
}

void answerUnknownScheme(platform::HttpResponder& respond) {
  platform::HttpResponse response;
  response.status = 404;
  platform::setHeader(response.headers, "Content-Type", "text/plain");
  static constexpr std::string_view kText = "unknown scheme";
  response.body.assign(kText.begin(), kText.end());
  respond(std::move(response));
}

}  // namespace

bool allowWindowClose(AppCore&, const std::string&) {
  return true;
}

platform::WindowEvents makeWindowEvents(const std::shared_ptr<AppCore>& core,
                                        const std::string& windowLabel) {
  std::weak_ptr<AppCore> weak = core;
  platform::WindowEvents events;
  // Moves, sizes, focus and scale reach the page through the event channel; until it
  // listens, they only have to be accepted.
  events.resized = [](platform::PhysicalSize) {};
  events.moved = [](platform::PhysicalPosition) {};
  events.focusChanged = [](bool) {};
  events.scaleChanged = [](double, platform::PhysicalSize) {};
  events.themeChanged = [weak, windowLabel](platform::Theme theme) {
    withCore(weak, [&](AppCore& app) {
      auto registry = app.windows().lock();
      if (auto it = registry->find(windowLabel); it != registry->end()) it->second.theme = theme;
    });
  };
  events.closeRequested = [weak, windowLabel] {
    bool allowed = false;
    withCore(weak, [&](AppCore& app) { allowed = allowWindowClose(app, windowLabel); });
    return allowed;
  };
  events.destroyed = [weak, windowLabel] {
    withCore(weak, [&](AppCore& app) { app.windowDestroyed(windowLabel); });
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
      if (scheme == contract::kIpcScheme) {
        bridge::serveCallEndpoint(app, webviewLabel, std::move(request), std::move(respond));
      } else if (scheme == contract::kAssetScheme) {
        respond(answerAssetRequest(request, app.context().embeddedAssets, windowOrigin));
      } else {
        answerUnknownScheme(respond);
      }
    });
  };
  events.messagePosted = [weak, webviewLabel](std::string text, std::string documentUrl) {
    withCore(weak, [&](AppCore& app) {
      bridge::receivePostedMessage(app, webviewLabel, std::move(text), std::move(documentUrl));
    });
  };
  events.navigationRequested = [weak](const std::string& url) {
    bool allowed = false;
    withCore(weak, [&](AppCore& app) {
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
      for (const auto& group : bridge::commandGroupSnapshot(app)) {
        group->pageLoad(app, webviewLabel, stage, url);
      }
    });
  };
  events.drag = [weak, webviewLabel](const platform::DragEvent& event) {
    withCore(weak, [&](AppCore& app) { app.deliverDrag(webviewLabel, event); });
  };
  events.closedByPage = [weak, webviewLabel] {
    withCore(weak, [&](AppCore& app) { app.webviewClosedByPage(webviewLabel); });
  };
  return events;
}

}  // namespace tesvine::window
