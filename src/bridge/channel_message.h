#pragma once

#include <string>
#include <variant>

#include "commands/command_group.h"

namespace tesvine::bridge {

// One message on a channel: JSON text, or raw bytes.
using ChannelMessage = std::variant<std::string, commands::Bytes>;

}  // namespace tesvine::bridge
