#include "support/punycode.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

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

// Counts marked positions in logarithmic time (a Fenwick tree). The textbook Punycode
// loops rescan or shift the whole label once per code point, which a long hostile label
// would turn into a hang.
class PositionCounter {
 public:
  explicit PositionCounter(std::size_t size) : tree_(size + 1, 0) {}

  void add(std::size_t position, std::int64_t amount) {
    for (std::size_t i = position + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += amount;
  }

  // Marked positions in [0, end).
  std::int64_t countBefore(std::size_t end) const {
    std::int64_t sum = 0;
    for (std::size_t i = end; i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return sum;
  }

  // The position of the marked entry with `rank` marked entries before it.
  std::size_t findByRank(std::int64_t rank) const {
    std::size_t step = 1;
    while (step * 2 < tree_.size()) step *= 2;
    std::size_t index = 0;
    for (; step > 0; step /= 2) {
      if (index + step < tree_.size() && tree_[index + step] <= rank) {
        index += step;
        rank -= tree_[index];
      }
    }
    return index;
  }

 private:
  std::vector<std::int64_t> tree_;
};

}  // namespace

std::optional<std::string> encode(std::u32string_view input) {
  if (input.size() >= kMaxInt) return std::nullopt;
  const std::size_t length = input.size();
  std::string output;
  PositionCounter handledPositions(length);
  std::vector<std::uint32_t> pending;  // positions of non-basic code points
  for (std::size_t i = 0; i < length; ++i) {
    if (input[i] < kInitialN) {
      output.push_back(static_cast<char>(input[i]));
      handledPositions.add(i, 1);
    } else {
      pending.push_back(static_cast<std::uint32_t>(i));
    }
  }
  const auto basicCount = static_cast<std::uint32_t>(output.size());
  std::uint32_t handled = basicCount;
  if (basicCount > 0) output.push_back(kDelimiter);
  // Code points are inserted in ascending order, and equal ones from left to right.
  std::sort(pending.begin(), pending.end(), [&](std::uint32_t a, std::uint32_t b) {
    return input[a] != input[b] ? input[a] < input[b] : a < b;
  });

  std::uint32_t n = kInitialN;
  std::uint32_t delta = 0;
  std::uint32_t bias = kInitialBias;
  for (std::size_t next = 0; next < pending.size();) {
    const char32_t m = input[pending[next]];
    std::size_t end = next;
    while (end < pending.size() && input[pending[end]] == m) ++end;
    if (m - n > (kMaxInt - delta) / (handled + 1)) return std::nullopt;
    delta += (m - n) * (handled + 1);
    n = m;
    // Between two insertions, delta grows by the handled code points passed over.
    std::size_t from = 0;
    for (std::size_t j = next; j < end; ++j) {
      const std::size_t position = pending[j];
      const std::int64_t passed =
          handledPositions.countBefore(position) - handledPositions.countBefore(from);
      if (passed > static_cast<std::int64_t>(kMaxInt - delta)) return std::nullopt;
      delta += static_cast<std::uint32_t>(passed);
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
      from = position + 1;
    }
    const std::int64_t rest =
        handledPositions.countBefore(length) - handledPositions.countBefore(from);
    if (rest + 1 > static_cast<std::int64_t>(kMaxInt - delta)) return std::nullopt;
    delta += static_cast<std::uint32_t>(rest) + 1;
    ++n;
    for (std::size_t j = next; j < end; ++j) handledPositions.add(pending[j], 1);
    next = end;
  }
  return output;
}

std::optional<std::u32string> decode(std::string_view input) {
  if (input.size() >= kMaxInt) return std::nullopt;
  // Every code point, the basic ones included, is recorded with the index it was
  // inserted at; the final order is worked out once at the end.
  struct Insertion {
    char32_t codePoint;
    std::uint32_t index;
  };
  std::vector<Insertion> insertions;
  const std::size_t lastDelimiter = input.rfind(kDelimiter);
  std::size_t in = 0;
  if (lastDelimiter != std::string_view::npos) {
    for (std::size_t j = 0; j < lastDelimiter; ++j) {
      const auto byte = static_cast<unsigned char>(input[j]);
      if (byte >= kInitialN) return std::nullopt;
      insertions.push_back({byte, static_cast<std::uint32_t>(j)});
    }
    // A delimiter with nothing before it belongs to the encoded part, where it is no digit.
    if (lastDelimiter > 0) in = lastDelimiter + 1;
  }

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
    const auto count = static_cast<std::uint32_t>(insertions.size()) + 1;
    bias = adapt(i - oldI, count, oldI == 0);
    if (i / count > kMaxInt - n) return std::nullopt;
    n += i / count;
    i %= count;
    // Only non-basic scalar values may come out of the encoded part.
    if (n < kInitialN || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return std::nullopt;
    insertions.push_back({static_cast<char32_t>(n), i});
    ++i;
  }

  // Walking the insertions backwards, each one takes the free slot whose rank is its
  // insertion index: the slots of later insertions are no longer free.
  std::u32string output(insertions.size(), U'\0');
  PositionCounter freeSlots(insertions.size());
  for (std::size_t slot = 0; slot < insertions.size(); ++slot) freeSlots.add(slot, 1);
  for (std::size_t j = insertions.size(); j-- > 0;) {
    const std::size_t slot = freeSlots.findByRank(insertions[j].index);
    output[slot] = insertions[j].codePoint;
    freeSlots.add(slot, -1);
  }
  return output;
}

}  // namespace tesvine::punycode
