/*
 * Declares converters from one JSON value to one typed member of WindowSettings, each returning
 * the value or an error. The return types follow the members, because the field table in
 * window_settings_reader.cpp assigns a result straight to its member.
 */
#pragma once
// Readers for the window-record values that are more than a plain boolean, number or text.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "context/window_settings.h"
#include "support/result.h"

namespace tesvine {

// Text that does not parse as a URL becomes an AppPath, not an error.
Result<WindowUrl> readWindowUrl(const nlohmann::json& value);
Result<std::optional<Url>> readProxyUrl(const nlohmann::json& value);
Result<std::optional<std::filesystem::path>> readDataDirectory(const nlohmann::json& value);
// An empty optional means null was given; false is a value.
Result<std::optional<PreventOverflow>> readPreventOverflow(const nlohmann::json& value);
Result<std::optional<platform::Theme>> readTheme(const nlohmann::json& value);
Result<TitleBarStyle> readTitleBarStyle(const nlohmann::json& value);
Result<std::optional<Position>> readPosition(const nlohmann::json& value);
Result<std::optional<WindowEffects>> readWindowEffects(const nlohmann::json& value);
Result<std::optional<BackgroundThrottlingPolicy>> readBackgroundThrottling(
    const nlohmann::json& value);
Result<ScrollBarStyle> readScrollBarStyle(const nlohmann::json& value);
Result<std::optional<DataStoreIdentifier>> readDataStoreIdentifier(const nlohmann::json& value);

}  // namespace tesvine
