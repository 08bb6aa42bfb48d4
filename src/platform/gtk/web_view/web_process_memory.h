#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>

#include "platform/gtk/glib/glib_ownership.h"

namespace tesvine::platform::gtk {

// How much memory a web process may take before the engine ends it. The engine's own limit
// (the base of its thresholds for dropping caches) stays what the engine picks by itself,
// the machine's memory up to 3 GiB, so pages keep its usual memory behaviour; only the kill
// is added, which the engine leaves off by default.
struct WebProcessMemoryLimit {
  std::uint64_t engineLimitBytes = 0;  // what the engine's thresholds are fractions of
  std::uint64_t killBytes = 0;         // past this the engine ends the process
  double killThreshold() const {
    return static_cast<double>(killBytes) / static_cast<double>(engineLimitBytes);
  }
};

// For a machine with this much physical memory: ended at half of it, at most 16 GiB, and
// never below the engine's strict threshold (half its limit), which a kill must exceed.
WebProcessMemoryLimit webProcessMemoryLimit(std::uint64_t physicalBytes);

// This machine's physical memory (sysconf), or 0 when it cannot be read.
std::uint64_t physicalMemoryBytes();

// A web context whose web processes get the limit above; `manager` null: the engine's default
// data manager. The settings can be given only as the context is made.
GObjectRef<WebKitWebContext> makeLimitedWebContext(WebKitWebsiteDataManager* manager);

}  // namespace tesvine::platform::gtk
