#include "platform/gtk/web_view/web_process_memory.h"

#include <unistd.h>

#include <algorithm>

namespace tesvine::platform::gtk {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
// The engine's own: the machine's memory, at most 3 GiB (what it uses when given none).
constexpr std::uint64_t kEngineLimitCeiling = 3 * kGiB;
// No page of a hosted application comes near it; a page past it is running away.
constexpr std::uint64_t kKillCeiling = 16 * kGiB;
// The engine requires the kill above its strict threshold, half its limit by default.
constexpr double kLowestKillThreshold = 0.6;
// The engine's default is 30 s, in which a runaway page can take several more gigabytes;
// one measurement every 2 s costs nothing next to a page that size.
constexpr double kPollSeconds = 2.0;
// Used when the machine's memory cannot be read.
constexpr std::uint64_t kAssumedPhysical = 8 * kGiB;

}  // namespace

WebProcessMemoryLimit webProcessMemoryLimit(std::uint64_t physicalBytes) {
  if (physicalBytes == 0) physicalBytes = kAssumedPhysical;
  WebProcessMemoryLimit limit;
  // Whole mebibytes, as the engine takes it.
  limit.engineLimitBytes =
      std::max(std::min(physicalBytes, kEngineLimitCeiling) / kMiB, std::uint64_t{1}) * kMiB;
  const auto lowest = static_cast<std::uint64_t>(static_cast<double>(limit.engineLimitBytes) *
                                                 kLowestKillThreshold);
  limit.killBytes = std::max(std::min(physicalBytes / 2, kKillCeiling), lowest);
  return limit;
}

std::uint64_t physicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

GObjectRef<WebKitWebContext> makeLimitedWebContext(WebKitWebsiteDataManager* manager) {
  const WebProcessMemoryLimit limit = webProcessMemoryLimit(physicalMemoryBytes());
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(
      settings, static_cast<guint>(limit.engineLimitBytes / kMiB));
  webkit_memory_pressure_settings_set_kill_threshold(settings, limit.killThreshold());
  webkit_memory_pressure_settings_set_poll_interval(settings, kPollSeconds);
  auto* context = manager ? g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                         "memory-pressure-settings", settings, nullptr)
                          : g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings",
                                         settings, nullptr);
  webkit_memory_pressure_settings_free(settings);
  return GObjectRef<WebKitWebContext>::adopt(WEBKIT_WEB_CONTEXT(context));
}

}  // namespace tesvine::platform::gtk
