#include "support/punycode.h"

#include <cstdint>
#include <limits>

namespace tesvine::punycode {
namespace {

constexpr std::uint32_t kBase = 36;
constexpr std::uint32_t kTMin = 1;
constexpr std::uint32_t kTMax = 26;
constexpr std::uint32_t kSkew = 38;
constexpr std::uint32_t kDamp = 700;
constexpr std::uint32_t kInitialBias = 72;
constexpr std::uint32_t kInitialN = 0x80;
constexpr char kDelimiter = '-';
constexpr std::uint32_t kMaxInt = std::numeric_limits<std::uint32_t>::max();

std::uint32_t adapt(std::uint32_t delta, std::uint32_t numPoints, bool firstTime) {
  delta = firstTime ? delta / kDamp : delta / 2;
  delta += delta / numPoints;
  std::uint32_t k = 0;
  while (delta > ((kBase - kTMin) * kTMax) / 2) {
    delta /= kBase - kTMin;
    k += kBase;
  }
  return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

// The threshold for the digit at position `k` of a variable-length integer.
std::uint32_t threshold(std::uint32_t k, std::uint32_t bias) {
  if (k <= bias) return kTMin;
  if (k >= bias + kTMax) return kTMax;
  return k - bias;
}

char encodeDigit(std::uint32_t digit) {
  return digit < 26 ? static_cast<char>('a' + digit) : static_cast<char>('0' + digit - 26);
}

// Returns kBase for a character that is no digit.
std::uint32_t decodeDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0') + 26;
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a');
  return kBase;
}

}  // namespace

std::optional<std::string> encode(std::u32string_view input) {
  std::string output;
  for (char32_t c : input) {
    if (c < kInitialN) output.push_back(static_cast<char>(c));
  }
  if (input.size() >= kMaxInt) return std::nullopt;
  const auto basicCount = static_cast<std::uint32_t>(output.size());
  std::uint32_t handled = basicCount;
  if (basicCount > 0) output.push_back(kDelimiter);

  std::uint32_t n = kInitialN;
  std::uint32_t delta = 0;
  std::uint32_t bias = kInitialBias;
  const auto length = static_cast<std::uint32_t>(input.size());
  while (handled < length) {
    std::uint32_t next = kMaxInt;
    for (char32_t c : input) {
      if (c >= n && c < next) next = c;
    }
    if (next - n > (kMaxInt - delta) / (handled + 1)) return std::nullopt;
    delta += (next - n) * (handled + 1);
    n = next;
    for (char32_t c : input) {
      if (c < n) {
        if (delta == kMaxInt) return std::nullopt;
        ++delta;
      }
      if (c != n) continue;
      std::uint32_t q = delta;
      for (std::uint32_t k = kBase;; k += kBase) {
        const std::uint32_t t = threshold(k, bias);
        if (q < t) break;
        output.push_back(encodeDigit(t + (q - t) % (kBase - t)));
        q = (q - t) / (kBase - t);
      }
      output.push_back(encodeDigit(q));
      bias = adapt(delta, handled + 1, handled == basicCount);
      delta = 0;
      ++handled;
    }
    if (delta == kMaxInt) return std::nullopt;
    ++delta;
    ++n;
  }
  return output;
}

std::optional<std::u32string> decode(std::string_view input) {
  std::u32string output;
  const std::size_t lastDelimiter = input.rfind(kDelimiter);
  std::size_t in = 0;
  if (lastDelimiter != std::string_view::npos) {
    for (std::size_t j = 0; j < lastDelimiter; ++j) {
      const auto byte = static_cast<unsigned char>(input[j]);
      if (byte >= kInitialN) return std::nullopt;
      output.push_back(byte);
    }
    // A delimiter with nothing before it belongs to the encoded part, where it is no digit.
    if (lastDelimiter > 0) in = lastDelimiter + 1;
  }
  if (input.size() >= kMaxInt) return std::nullopt;

  std::uint32_t n = kInitialN;
  std::uint32_t i = 0;
  std::uint32_t bias = kInitialBias;
  while (in < input.size()) {
    const std::uint32_t oldI = i;
    std::uint32_t w = 1;
    for (std::uint32_t k = kBase;; k += kBase) {
      if (in >= input.size()) return std::nullopt;
      const std::uint32_t digit = decodeDigit(input[in++]);
      if (digit >= kBase) return std::nullopt;
      if (digit > (kMaxInt - i) / w) return std::nullopt;
      i += digit * w;
      const std::uint32_t t = threshold(k, bias);
      if (digit < t) break;
      if (w > kMaxInt / (kBase - t)) return std::nullopt;
      w *= kBase - t;
    }
    const auto count = static_cast<std::uint32_t>(output.size()) + 1;
    bias = adapt(i - oldI, count, oldI == 0);
    if (i / count > kMaxInt - n) return std::nullopt;
    n += i / count;
    i %= count;
    // Only non-basic scalar values may come out of the encoded part.
    if (n < kInitialN || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return std::nullopt;
    output.insert(output.begin() + i, static_cast<char32_t>(n));
    ++i;
  }
  return output;
}

}  // namespace tesvine::punycode
