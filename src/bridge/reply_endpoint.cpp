#include <memory>

#include "bridge/channel.h"
#include "bridge/channel_data.h"
#include "bridge/dispatcher.h"
#include "bridge/endpoints.h"
#include "bridge/fallback_message.h"
#include "bridge/invoke_key_check.h"
#include "bridge/json_text.h"
#include "bridge/reply_message.h"
#include "bridge/result_script.h"
#include "context/page_contract.h"
#include "host/app_core.h"
#include "platform/document_origin.h"

namespace tesvine::bridge {
namespace {

// The largest byte answer that travels beside a reply's text. The web process hands it to the
// page in base64 first, so this bounds what one answer holds there as text.
constexpr std::size_t kBesideBytesLimit = std::size_t{16} * 1024 * 1024;

// Where the answer of one call goes: the reply to the message that carried it, which only
// the sending document receives.
struct ReplyAnswer {
  std::weak_ptr<AppCore> core;
  std::string webviewLabel;
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
  platform::MessageReplier reply;

  void operator()(bridge::CallAnswer answer) const {
    if (const auto* json = std::get_if<std::string>(&answer.body)) {
      reply(answer.ok ? resultReply(callback, *json) : errorReply(error, *json));
      return;
    }
    // Small bytes go as their values. Larger ones travel beside the text where the transport
    // carries bytes; beyond that size, and on other transports, they are parked for the page
    // to fetch over the scheme, which carries them unchanged.
    auto& bytes = std::get<bridge::Bytes>(answer.body);
    if (bytes.size() < kDirectBytesLimit) {
      reply(bytesReply(callback, bytesAsJsonArray(bytes)));
      return;
    }
    if (reply.withBytes && bytes.size() <= kBesideBytesLimit) {
      const std::size_t size = bytes.size();
      reply.withBytes(besideBytesReply(callback, error, size), std::move(bytes));
      return;
    }
    const std::shared_ptr<AppCore> app = core.lock();
    if (!app) return;
    const auto dataId = parkChannelMessage(*app, webviewLabel, std::move(bytes));
    if (!dataId) {
      reply(errorReply(error, jsonStringLiteral(dataId.error())));
      return;
    }
    reply(parkedBytesReply(callback, error, *dataId));
  }
};

// The text the payload was read from: its own, where the reader found it, which spares a
// command that passes a member on a search of the whole call.
BodyText payloadText(const std::shared_ptr<const std::string>& kept, std::string_view call,
                     std::string_view payload) {
  if (!payload.empty()) return BodyText{.owner = kept, .text = payload, .member = {}};
  return BodyText{.owner = kept, .text = call, .member = "payload"};
}

}  // namespace

void receiveCallWithReply(AppCore& core, const std::string& webviewLabel,
                          std::optional<std::string> text, platform::MessageReplier reply,
                          std::optional<Bytes> body) {
  // A web view that is gone has nobody to answer; the replier refuses as it goes.
  if (!core.webviewWindowLabel(webviewLabel)) return;
  if (!text) {
    return reply(notACallReply("the message is larger than the limit of " +
                               std::to_string(contract::kMaxIncomingBytes) + " bytes"));
  }
  // Kept with the call, whose payload is one of the members of its JSON part.
  const auto kept = std::make_shared<const std::string>(std::move(*text));
  const auto parts = splitReplyCallText(*kept);
  if (!parts) return reply(notACallReply(parts.error()));
  auto message = parseKeylessCallMessage(parts->call);
  if (!message) return reply(notACallReply(message.error()));

  // The shown document's origin is kept parsed: a call whose origin text is its serialisation
  // (every call of the shown document) needs no parse of its own.
  const std::shared_ptr<const platform::DocumentOrigin> shown = core.documentOrigin(webviewLabel);
  std::shared_ptr<const Url> origin;
  if (shown && shown->isSerialisation(parts->origin)) {
    origin = std::shared_ptr<const Url>(shown, shown->serialised());
  } else if (std::optional<Url> parsed = Url::parse(parts->origin)) {
    origin = std::make_shared<const Url>(std::move(*parsed));
  } else {
    return reply(errorReply(
        message->error, jsonStringLiteral("the calling document's origin \"" +
                                          std::string(parts->origin) + "\" is not a valid URL")));
  }
  // A wrong key is left to the dispatcher, which drops the call without any answer.
  if (matchesInvokeKey(parts->invokeKey, core.invokeKey()) &&
      !(shown && shown->sameOriginAs(parts->origin))) {
    return reply(
        errorReply(message->error, jsonStringLiteral("the calling document is no longer shown")));
  }

  CallRequest call{
      .command = std::move(message->command),
      .callback = message->callback,
      .error = message->error,
      // The bridge world read it from the sending document itself; nothing the page wrote.
      .originUrl = std::string(parts->origin),
      .origin = std::move(origin),
      .body = body ? CallBody(std::move(*body)) : CallBody(std::move(message->payload)),
      .headers = std::move(message->headers),
      .invokeKey = std::string(parts->invokeKey),
      .bodyText = body ? BodyText{} : payloadText(kept, parts->call, message->payloadText),
  };
  ReplyAnswer answer{
      .core = core.weak_from_this(),
      .webviewLabel = webviewLabel,
      .callback = call.callback,
      .error = call.error,
      .reply = std::move(reply),
  };
  dispatchCall(core, webviewLabel, std::move(call), std::move(answer));
}

}  // namespace tesvine::bridge
