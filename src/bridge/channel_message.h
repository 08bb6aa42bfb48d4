#pragma once

#include <string>
#include <variant>

#include "bridge/command_group.h"

namespace tesvine::bridge {

// One message on a channel: JSON text, or raw bytes.
using ChannelMessage = std::variant<std::string, bridge::Bytes>;

}  // namespace tesvine::bridge
