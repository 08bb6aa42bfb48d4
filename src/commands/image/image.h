#pragma once
// An image the page handed to the host: straight RGBA bytes kept exactly as given.

#include <cstdint>
#include <memory>
#include <vector>

#include "host/resource_table.h"

namespace tesvine::commands {

class Image final : public Resource {
 public:
  Image(std::vector<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height)
      : rgba_(std::move(rgba)), width_(width), height_(height) {}

  const std::vector<std::uint8_t>& rgba() const { return rgba_; }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  // Whether the bytes fill the size exactly, the only form a native image can be made from.
  bool complete() const { return static_cast<std::uint64_t>(width_) * height_ * 4 == rgba_.size(); }

 private:
  std::vector<std::uint8_t> rgba_;
  std::uint32_t width_;
  std::uint32_t height_;
};

}  // namespace tesvine::commands
