/*
 * Turns window and monitor values into ordered JSON, small builders feeding the larger ones, and
 * renders the result as an answer. The order of the assignments is the order of the members the
 * page receives, so moving lines changes the output.
 */
#include "commands/window/window_json.h"

namespace tesvine::commands {

OrderedJson pixelPositionJson(platform::PhysicalPosition position) {
  OrderedJson json = OrderedJson::object();
  json["x"] = position.x;
  json["y"] = position.y;
  return json;
}

OrderedJson pixelSizeJson(platform::PhysicalSize size) {
  OrderedJson json = OrderedJson::object();
  json["width"] = size.width;
  json["height"] = size.height;
  return json;
}

OrderedJson cursorPointJson(platform::CursorPoint point) {
  OrderedJson json = OrderedJson::object();
  json["x"] = point.x;
  json["y"] = point.y;
  return json;
}

OrderedJson screenInfoJson(const platform::MonitorInfo& monitor) {
  OrderedJson json = OrderedJson::object();
  // A monitor without a name keeps the member, with null as its value.
  json["name"] = monitor.name ? OrderedJson(*monitor.name) : OrderedJson(nullptr);
  json["size"] = pixelSizeJson(monitor.size);
  json["position"] = pixelPositionJson(monitor.position);
  OrderedJson workArea = OrderedJson::object();
  workArea["position"] = pixelPositionJson(monitor.workPosition);
  workArea["size"] = pixelSizeJson(monitor.workSize);
  json["workArea"] = std::move(workArea);
  json["scaleFactor"] = monitor.scaleFactor;
  return json;
}

OrderedJson optionalScreenInfoJson(const std::optional<platform::MonitorInfo>& monitor) {
  return monitor ? screenInfoJson(*monitor) : OrderedJson(nullptr);
}

OrderedJson themeJson(platform::Theme theme) {
  // A theme other than Dark is reported as "light".
  return theme == platform::Theme::Dark ? "dark" : "light";
}

// Written compactly on one line, with non-ASCII text left as UTF-8. The replace handler puts
// U+FFFD for invalid bytes, say in a window title, where the default handler would throw.
bridge::CallAnswer answerJson(const OrderedJson& value) {
  return bridge::CallAnswer::json(
      value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
}

}  // namespace tesvine::commands
