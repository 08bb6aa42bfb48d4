#pragma once
// Names shared with the hosted application. They are fixed once: the page relies on them
// (see docs/page-contract.md), so changing one breaks every deployed page.

#include <cstddef>
#include <string_view>

namespace tesvine::contract {

inline constexpr std::string_view kBridgeObject = "__TESVINE_INTERNALS__";
inline constexpr std::string_view kPageMarker = "isTesvine";
inline constexpr std::string_view kPatternMember = "__TESVINE_PATTERN__";
inline constexpr std::string_view kInvokeKeyField = "__TESVINE_INVOKE_KEY__";
inline constexpr std::string_view kSerializationHook = "__TESVINE_TO_IPC_KEY__";

inline constexpr std::string_view kBridgeWord = "Tesvine";
inline constexpr std::string_view kInvokeKeyHeader = "Tesvine-Invoke-Key";
inline constexpr std::string_view kCallbackHeader = "Tesvine-Callback";
inline constexpr std::string_view kErrorHeader = "Tesvine-Error";
inline constexpr std::string_view kAnswerStatusHeader = "Tesvine-Response";
inline constexpr std::string_view kChannelIdHeader = "Tesvine-Channel-Id";

inline constexpr std::string_view kChannelGroup = "__TESVINE_CHANNEL__";
inline constexpr std::string_view kChannelFetchCommand = "plugin:__TESVINE_CHANNEL__|fetch";
inline constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

inline constexpr std::string_view kEventPrefix = "tesvine://";
inline constexpr std::string_view kEventInternals = "__TESVINE_EVENT_PLUGIN_INTERNALS__";
inline constexpr std::string_view kListenersObject = "__internal_unstable_listeners_object_id__";
inline constexpr std::string_view kListenersFunction =
    "__internal_unstable_listeners_function_id__";
inline constexpr std::string_view kDragRegionAttribute = "data-tesvine-drag-region";

// Custom schemes: the own-content (asset) scheme and the call endpoint.
inline constexpr std::string_view kAssetScheme = "tesvine";
inline constexpr std::string_view kOwnContentHost = "tesvine.localhost";
inline constexpr std::string_view kIpcScheme = "ipc";

// The largest call body and posted message text the host takes in. Large enough for the
// files a page uploads in one call; past it a page must split its data.
inline constexpr std::size_t kMaxIncomingBytes = std::size_t{64} * 1024 * 1024;
// The largest message a channel carries (an answer taking the fetch path included): what a
// page may send the host, it may receive.
inline constexpr std::size_t kMaxChannelMessageBytes = kMaxIncomingBytes;
// The bytes parked for one web view that it has not fetched yet: a few of the largest
// messages in flight at once. A page that stops fetching gets errors, not a growing host.
inline constexpr std::size_t kMaxWaitingChannelBytes = 4 * kMaxChannelMessageBytes;

// The app group's command that reports the host runtime's version.
inline constexpr std::string_view kRuntimeVersionCommand = "tesvine_version";

}  // namespace tesvine::contract
