#include "platform/document_origin.h"

#include <nlohmann/json.hpp>

#include "support/url.h"

namespace tesvine::platform {
namespace {

std::string literal(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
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
  return first && second && first->hasHost() && second->hasHost() &&
         first->scheme() == second->scheme() && first->hostname() == second->hostname() &&
         first->portNumber() == second->portNumber();
}

}  // namespace tesvine::platform
