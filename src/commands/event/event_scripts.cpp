#include "commands/event/event_scripts.h"

#include "bridge/json_text.h"
#include "bridge/result_script.h"
#include "bridge/script_rendering.h"
#include "context/page_contract.h"

namespace tesvine::commands::event {
namespace {

// A checked name holds no quote, backslash or line terminator, so it can sit between single
// quotes as it is.
std::string quoted(const EventName& event) {
  return "'" + event.text() + "'";
}

// The name is inserted without escaping, so pass only constants that hold no quote or backslash.
std::string global(std::string_view name) {
  return "window['" + std::string(name) + "']";
}

}  // namespace

std::string registrationScript(const EventName& event, std::uint32_t listenerId,
                               const EventTarget& target, std::uint32_t handlerId) {
  const std::string registry = global(contract::kListenersObject);
  const std::string name = quoted(event);
  std::string script = "(function () {";
  script += " if (" + registry + " === undefined) {";
  // The object has no prototype, so an event called "constructor" is seen as undefined until it is
  // registered, rather than found as an inherited member.
  script += " Object.defineProperty(window, '" + std::string(contract::kListenersObject) +
            "', { value: Object.create(null) });";
  script += " }";
  script += " const listeners = " + registry + ";";
  script += " if (listeners[" + name + "] === undefined) {";
  script += " Object.defineProperty(listeners, " + name + ", { value: Object.create(null) });";
  script += " }";
  // For event "tick", id 5 and handler 9 this defines listeners['tick']['5'] with handlerId 9.
  // Being configurable, the entry can be deleted later, while the tables around it cannot.
  script += " Object.defineProperty(listeners[" + name + "], '" + std::to_string(listenerId) +
            "', { value: { target: " +
            bridge::jsonParseExpression(bridge::dumpJson(eventTargetToJson(target))) +
            ", handlerId: " + std::to_string(handlerId) + " }, configurable: true });";
  script += " })()";
  return script;
}

std::string deliveryScript(const EventName& event, std::string_view payloadJson,
                           std::span<const std::uint32_t> listenerIds) {
  // Ids 3 and 7 give "[3,7]"; an empty span gives "[]", which is still a valid argument.
  std::string ids = "[";
  for (std::size_t i = 0; i < listenerIds.size(); ++i) {
    if (i > 0) ids += ",";
    ids += std::to_string(listenerIds[i]);
  }
  ids += "]";

  std::string script = "(function () { const deliver = ";
  // The function is looked up when the script runs, and a page that does not have it skips the
  // delivery without an error.
  script += global(contract::kListenersFunction);
  script += "; if (deliver) deliver({ event: " + quoted(event) + ", payload: ";
  script += bridge::jsonArgument(payloadJson);
  script += " }, " + ids + ") })()";
  return script;
}

std::string deliveryText(const EventName& event, std::string_view payloadJson,
                         std::span<const std::uint32_t> listenerIds) {
  std::string text;
  text.reserve(listenerIds.size() * 11 + event.text().size() + payloadJson.size() + 2);
  for (std::size_t i = 0; i < listenerIds.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(listenerIds[i]);
  }
  text += '\n';
  text += event.text();
  text += '\n';
  text += payloadJson;
  return text;
}

}  // namespace tesvine::commands::event
