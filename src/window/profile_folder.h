#pragma once
// The folder where a web view keeps cookies, storage and cache.

#include <filesystem>
#include <optional>
#include <string_view>

#include "context/window_settings.h"
#include "platform/platform.h"
#include "support/result.h"

namespace tesvine::window {

// The record's `dataDirectory`, else the user's local data folder joined with the
// application identifier; nothing when neither is known. Created with its parents; the file
// system's error text when that fails.
Result<std::optional<std::filesystem::path>> prepareProfileFolder(
    const WindowSettings& settings, std::string_view identifier,
    const platform::Platform& platform);

}  // namespace tesvine::window
