#pragma once
// Reading a command's named arguments from the body of its call:
//
//   Arguments args(invocation);
//   auto title = args.required<std::string>("title");
//   if (!title) return invocation.resolver.resolve(CallAnswer::error(title.error()));
//
// Every error is the complete text the page receives. An `Arguments` refers to the
// invocation it was made from and must not outlive it.

#include <optional>
#include <string>
#include <string_view>

#include "bridge/channel_id.h"
#include "bridge/command_group.h"
#include "bridge/json_conversion.h"
#include "support/result.h"

namespace tesvine::bridge {

class Arguments {
 public:
  explicit Arguments(const bridge::Invocation& invocation)
      : command_(invocation.command), body_(invocation.body), bodyText_(invocation.bodyText) {}

  template <typename T>
  Result<T> required(std::string_view key) const {
    auto value = lookup(key, false);
    if (!value) return Error{value.error()};
    return convert<T>(key, **value);
  }

  // Absent and null both read as nothing.
  template <typename T>
  Result<std::optional<T>> optional(std::string_view key) const {
    auto value = lookup(key, true);
    if (!value) return Error{value.error()};
    if (*value == nullptr || (*value)->is_null()) return std::optional<T>();
    auto converted = convert<T>(key, **value);
    if (!converted) return Error{converted.error()};
    return std::optional<T>(std::move(converted).value());
  }

  // An optional argument that the host passes on without reading it (an event's payload): its
  // JSON text as the page wrote it, members in the page's order. Absent and null both read
  // as "null".
  Result<std::string> passedOn(std::string_view key) const;

  // An argument that is itself a channel. A text that does not name a channel fails with
  // the "invalid channel value" message on its own.
  Result<ChannelId> channel(std::string_view key) const;

  // The argument error for `key` with `message`, for arguments a command reads itself.
  std::string wrap(std::string_view key, std::string_view message) const;

 private:
  // The member under `key`; null when an optional argument is absent.
  Result<const nlohmann::json*> lookup(std::string_view key, bool optional) const;

  template <typename T>
  Result<T> convert(std::string_view key, const nlohmann::json& value) const {
    auto converted = convertJson<T>(value);
    if (!converted) return Error{wrap(key, converted.error())};
    return converted;
  }

  const std::string& command_;
  const bridge::CallBody& body_;
  const bridge::BodyText& bodyText_;
};

}  // namespace tesvine::bridge
