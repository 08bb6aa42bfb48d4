#include <memory>

#include "bridge/channel.h"
#include "bridge/dispatcher.h"
#include "bridge/endpoints.h"
#include "bridge/fallback_message.h"
#include "bridge/json_text.h"
#include "bridge/result_script.h"
#include "bridge/top_document.h"
#include "context/page_contract.h"
#include "host/app_core.h"

namespace tesvine::bridge {
namespace {

// Where the answer of one posted call goes: scripts evaluated in the posting web view.
struct ScriptAnswer {
  std::weak_ptr<AppCore> core;
  std::string webviewLabel;
  // The posting document: an answer arriving after it was replaced goes nowhere.
  std::optional<std::uint64_t> document;
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
  // Large answers may take a channel, except when the page reported that it cannot reach
  // the "ipc" scheme (the fetch would fail too) or when the answer is itself a fetch.
  bool channelAllowed = false;

  void operator()(bridge::CallAnswer answer) const {
    const std::shared_ptr<AppCore> app = core.lock();
    if (!app) return;
    const auto evaluate = [&](const std::string& script) {
      (void)app->evaluateScript(webviewLabel, script, document);
    };
    if (!answer.ok) {
      evaluateResultScript(evaluate, error,
                           [&] { return callbackScript(error, argument(answer)); });
      return;
    }
    if (channelAllowed && takesChannel(answer)) {
      Status sent =
          Channel::host(*app, webviewLabel, callback, document).send(std::move(answer.body));
      if (!sent) {
        // Over a channel limit: the call fails with the reason instead of never answering.
        evaluateResultScript(evaluate, error, [&] {
          return callbackScript(error, jsonArgument(jsonStringLiteral(sent.error())));
        });
      }
      return;
    }
    evaluateResultScript(evaluate, error,
                         [&] { return callbackScript(callback, argument(answer)); });
  }

  static bool takesChannel(const bridge::CallAnswer& answer) {
    const auto* json = std::get_if<std::string>(&answer.body);
    if (!json) return true;
    return !json->empty() && (json->front() == '{' || json->front() == '[');
  }

  static std::string argument(const bridge::CallAnswer& answer) {
    if (const auto* json = std::get_if<std::string>(&answer.body)) return jsonArgument(*json);
    return jsonArgument(bytesAsJsonArray(std::get<bridge::Bytes>(answer.body)));
  }
};

}  // namespace

void receivePostedMessage(AppCore& core, const std::string& webviewLabel, std::string text,
                          std::string documentUrl, bool topDocument) {
  if (!core.webviewWindowLabel(webviewLabel)) return;
  // Kept with the call, whose payload is one of its members.
  const auto kept = std::make_shared<const std::string>(std::move(text));
  auto message = parseFallbackMessage(*kept);
  if (!message) {
    (void)core.evaluateScript(webviewLabel,
                              "console.error(" + jsonStringLiteral(message.error()) + ")");
    return;
  }
  // A call from a top document other than the one committed last acts for nobody. Its
  // answer could only be evaluated in the document shown now, which did not send it, so it
  // gets none.
  if (topDocument && !isOfShownDocument(core, webviewLabel, documentUrl)) return;
  CallRequest call{
      .command = std::move(message->command),
      .callback = message->callback,
      .error = message->error,
      // Only the engine knows which document posted; nothing in the text is trusted.
      .originUrl = std::move(documentUrl),
      .origin = nullptr,
      .body = std::move(message->payload),
      .headers = std::move(message->headers),
      .invokeKey = std::move(message->invokeKey),
      .bodyText = message->payloadText.empty()
                      ? BodyText{.owner = kept, .text = *kept, .member = "payload"}
                      : BodyText{.owner = kept, .text = message->payloadText, .member = {}},
  };
  ScriptAnswer answer{
      .core = core.weak_from_this(),
      .webviewLabel = webviewLabel,
      .document = core.currentDocument(webviewLabel),
      .callback = call.callback,
      .error = call.error,
      .channelAllowed =
          !message->customProtocolIpcBlocked && call.command != contract::kChannelFetchCommand,
  };
  dispatchCall(core, webviewLabel, std::move(call), std::move(answer));
}

}  // namespace tesvine::bridge
