#include "platform/document_origin.h"

#include <nlohmann/json.hpp>

namespace tesvine::platform {
namespace {

std::string literal(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

bool sameOrigin(const Url& a, const Url& b) {
  return a.hasHost() && b.hasHost() && a.scheme() == b.scheme() && a.hostname() == b.hostname() &&
         a.portNumber() == b.portNumber();
}

}  // namespace

std::optional<std::string> scriptForDocument(std::string_view script,
                                             std::string_view documentUrl) {
  const std::optional<Url> url = Url::parse(documentUrl);
  if (!url || !url->hasHost() || url->host().empty()) return std::nullopt;
  std::string guarded = "if (location.protocol === " + literal(url->protocol()) +
                        " && location.host === " + literal(url->host()) + ") {\n";
  guarded.reserve(guarded.size() + script.size() + 2);
  guarded += script;
  guarded += "\n}";
  return guarded;
}

std::optional<std::string> documentPlace(std::string_view documentUrl) {
  const std::optional<Url> url = Url::parse(documentUrl);
  if (!url || !url->hasHost() || url->host().empty()) return std::nullopt;
  return url->protocol() + "//" + url->host();
}

bool sameOrigin(std::string_view a, std::string_view b) {
  const std::optional<Url> first = Url::parse(a);
  const std::optional<Url> second = Url::parse(b);
  return first && second && sameOrigin(*first, *second);
}

DocumentOrigin::DocumentOrigin(std::string documentUrl) : url_(std::move(documentUrl)) {
  parsed_ = Url::parse(url_);
  if (!parsed_ || !parsed_->hasHost()) {
    parsed_.reset();
    return;
  }
  // Written the way the engine serialises an origin; kept only when it parses back to the
  // same scheme, host and port, so that equal text can stand for the parse. Where it does
  // not (a host that reads differently once written out), every text takes the parse.
  std::string text = parsed_->scheme() + "://" + parsed_->hostname();
  if (const auto port = parsed_->portNumber()) text += ":" + std::to_string(*port);
  std::optional<Url> readBack = Url::parse(text);
  if (readBack && sameOrigin(*readBack, *parsed_)) {
    serialisedText_ = std::move(text);
    serialised_ = std::move(readBack);
  }
}

bool DocumentOrigin::sameOriginAs(std::string_view text) const {
  if (!parsed_) return false;
  // The document's own URL (a posting document, as the engine names it) reads as itself.
  if (isSerialisation(text) || text == url_) return true;
  const std::optional<Url> other = Url::parse(text);
  return other && sameOrigin(*other, *parsed_);
}

}  // namespace tesvine::platform
