/*
 * Loads files into byte vectors and reads integers and text at given offsets. The readers go
 * through `slice`, which checks the range once for all of them. Failures are thrown as exceptions,
 * so a caller needs no checks of its own and the test framework reports the text. Offsets count
 * from the start of the span passed in, which may itself be a slice of a larger file.
 */
#pragma once
// Reading the committed icon files and the integers inside them.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace tesvine::icontest {

using Bytes = std::vector<std::uint8_t>;

// Opens in binary mode so that no byte is translated, and throws if the file cannot be opened. An
// empty file gives an empty vector.
inline Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline Bytes readProjectFile(const std::string& relative) {
  return readFile(std::string(TESVINE_SOURCE_DIR) + "/" + relative);
}

// Out-of-range reads throw, so a truncated file fails its test instead of reading past the end.
inline std::span<const std::uint8_t> slice(std::span<const std::uint8_t> bytes, std::size_t offset,
                                           std::size_t count) {
  // Subtracts instead of adding `offset` and `count`, because a huge pair could wrap round and
  // pass. The first test guarantees that the subtraction does not go below zero.
  if (offset > bytes.size() || count > bytes.size() - offset) {
    throw std::out_of_range("read of " + std::to_string(count) + " bytes at " +
                            std::to_string(offset) + " past the end of " +
                            std::to_string(bytes.size()));
  }
  return bytes.subspan(offset, count);
}

inline std::uint32_t littleEndian(std::span<const std::uint8_t> bytes, std::size_t offset,
                                  std::size_t count) {
  const auto field = slice(bytes, offset, count);
  std::uint32_t value = 0;
  // Goes from the last byte to the first, so the most significant one is shifted furthest. The
  // bytes A8 10 give 0x10 and then 0x10A8, which is 4264. More than four bytes would not fit in
  // the result.
  for (std::size_t i = count; i-- > 0;) value = (value << 8) | field[i];
  return value;
}

inline std::uint32_t le16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return littleEndian(bytes, offset, 2);
}

inline std::uint32_t le32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return littleEndian(bytes, offset, 4);
}

inline std::uint32_t be32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  const auto field = slice(bytes, offset, 4);
  // The bytes are widened to unsigned 32 bits first; shifted as plain `int`, a top byte of 0x80 or
  // more would reach the sign bit.
  return std::uint32_t{field[0]} << 24 | std::uint32_t{field[1]} << 16 |
         std::uint32_t{field[2]} << 8 | field[3];
}

inline std::string text(std::span<const std::uint8_t> bytes, std::size_t offset,
                        std::size_t count) {
  const auto field = slice(bytes, offset, count);
  return std::string(field.begin(), field.end());
}

}  // namespace tesvine::icontest
