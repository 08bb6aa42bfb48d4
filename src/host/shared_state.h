#pragma once
// State slots that start-up creates after the command groups are registered.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host/guarded.h"

namespace tesvine {

// The process's argument list, as the process was started.
struct EnvironmentRecord {
  std::vector<std::string> arguments;
};

// File paths the host allows to be served to the page; dropped files join it.
struct ScopeRecord {
  std::set<std::filesystem::path> allowedPaths;
};

// Numbers parked channel messages: one process-wide counter, wrapping at 2^32.
struct ChannelDataQueue {
  std::atomic<std::uint32_t> nextDataId{0};
};

struct SharedState {
  EnvironmentRecord environment;
  Guarded<ScopeRecord> scope;
  ChannelDataQueue channelData;
};

}  // namespace tesvine
