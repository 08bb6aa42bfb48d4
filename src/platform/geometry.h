#pragma once
// Plain geometry, theme and image records that cross the seam.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tesvine::platform {

struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct CursorPoint {
  double x = 0;
  double y = 0;
};

enum class Theme { Light, Dark };

struct Rgba {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;
  bool operator==(const Rgba&) const = default;
};

// Straight-alpha RGBA pixels, top row first.
struct RgbaImage {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct MonitorInfo {
  std::optional<std::string> name;
  PhysicalPosition position;
  PhysicalSize size;
  PhysicalPosition workPosition;  // the part not covered by panels and task bars
  PhysicalSize workSize;
  double scaleFactor = 1.0;
};

// What the window system adds around the client area of a decorated window.
struct FrameExtents {
  std::int32_t left = 0;
  std::int32_t right = 0;
  std::int32_t top = 0;
  std::int32_t bottom = 0;
};

}  // namespace tesvine::platform
