#include "bridge/page_json_reader.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tesvine::bridge {
namespace {

using Json = nlohmann::json;

// An array of the text that holds only byte values, written as whole numbers without sign,
// fraction or exponent: "[" up to and including its "]".
struct ByteRun {
  std::size_t begin = 0;
  std::size_t end = 0;      // one past the "]"
  std::size_t ordinal = 0;  // how many arrays of the text begin before it
  std::vector<std::uint8_t> bytes;
};

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The end of the byte run that begins at text[at] == '[', with its bytes in `bytes`; npos
// when the array holds anything else, or is not written as JSON allows (a leading zero).
std::size_t readByteRun(std::string_view text, std::size_t at, std::vector<std::uint8_t>& bytes) {
  constexpr std::size_t npos = std::string_view::npos;
  const std::size_t size = text.size();
  std::size_t i = at + 1;
  const auto skipSpace = [&] {
    while (i < size && isSpace(text[i])) ++i;
  };
  skipSpace();
  if (i < size && text[i] == ']') return npos;  // empty: nothing to gain
  while (true) {
    if (i >= size || !isDigit(text[i])) return npos;
    unsigned value = 0;
    if (text[i] == '0') {
      ++i;
    } else {
      for (int digits = 0; i < size && isDigit(text[i]); ++digits, ++i) {
        if (digits == 3) return npos;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
      }
      if (value > 255) return npos;
    }
    if (i < size && (isDigit(text[i]) || text[i] == '.' || text[i] == 'e' || text[i] == 'E')) {
      return npos;
    }
    bytes.push_back(static_cast<std::uint8_t>(value));
    skipSpace();
    if (i >= size) return npos;
    if (text[i] == ']') return i + 1;
    if (text[i] != ',') return npos;
    ++i;
    skipSpace();
  }
}

// Every byte run of at least kCompactByteArrayLength values, in the order of the text. Arrays
// are counted as a reader meets them: every "[" outside strings.
std::vector<ByteRun> findByteRuns(std::string_view text) {
  std::vector<ByteRun> runs;
  std::vector<std::uint8_t> bytes;
  std::size_t ordinal = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
      continue;
    }
    if (c != '[') continue;
    bytes.clear();
    const std::size_t end = readByteRun(text, i, bytes);
    if (end != std::string_view::npos && bytes.size() >= kCompactByteArrayLength) {
      runs.push_back({i, end, ordinal, std::move(bytes)});
      i = end - 1;
    }
    // Otherwise the scan goes on inside the array. The attempt stopped at the first thing
    // that was no byte value and read only digits, commas and spaces up to there, so no
    // character is read more than twice.
    ++ordinal;
  }
  return runs;
}

// Builds the value as the library's own reader does, and puts the bytes of each run in
// place of the empty array that stands for it in the reduced text.
class RunFillingReader final : public nlohmann::json_sax<Json> {
 public:
  RunFillingReader(Json& root, std::vector<ByteRun>& runs) : root_(root), runs_(runs) {}

  bool null() override { return added(nullptr); }
  bool boolean(bool value) override { return added(value); }
  bool number_integer(number_integer_t value) override { return added(value); }
  bool number_unsigned(number_unsigned_t value) override { return added(value); }
  bool number_float(number_float_t value, const string_t&) override { return added(value); }
  bool string(string_t& value) override { return added(std::move(value)); }
  bool binary(binary_t& value) override { return added(std::move(value)); }

  bool start_object(std::size_t) override {
    open_.push_back({add(Json::value_t::object), kNoRun});
    return true;
  }
  bool key(string_t& name) override {
    // As the library's reader: a repeated key keeps the last value.
    member_ = &(*open_.back().value)[name];
    return true;
  }
  bool end_object() override {
    open_.pop_back();
    return true;
  }

  bool start_array(std::size_t) override {
    std::size_t run = kNoRun;
    if (nextRun_ < runs_.size() && runs_[nextRun_].ordinal == arrays_) run = nextRun_++;
    ++arrays_;
    open_.push_back({add(Json::value_t::array), run});
    return true;
  }
  bool end_array() override {
    const Open& array = open_.back();
    if (array.run != kNoRun) *array.value = Json::binary(std::move(runs_[array.run].bytes));
    open_.pop_back();
    return true;
  }

  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& failure) override {
    message_ = failure.what();
    return false;
  }

  const std::string& message() const { return message_; }

 private:
  static constexpr std::size_t kNoRun = static_cast<std::size_t>(-1);

  struct Open {
    Json* value;
    std::size_t run;  // the byte run this array stands for, or kNoRun
  };

  template <typename Value>
  bool added(Value&& value) {
    add(std::forward<Value>(value));
    return true;
  }

  // Places a value where the reader is: the root, the next element or the member named last.
  template <typename Value>
  Json* add(Value&& value) {
    if (open_.empty()) {
      root_ = Json(std::forward<Value>(value));
      return &root_;
    }
    Json& parent = *open_.back().value;
    if (parent.is_array()) {
      Json::array_t& elements = parent.get_ref<Json::array_t&>();
      elements.emplace_back(std::forward<Value>(value));
      return &elements.back();
    }
    *member_ = Json(std::forward<Value>(value));
    return member_;
  }

  Json& root_;
  std::vector<ByteRun>& runs_;
  std::vector<Open> open_;
  Json* member_ = nullptr;
  std::size_t arrays_ = 0;
  std::size_t nextRun_ = 0;
  std::string message_;
};

std::variant<Json, std::string> readWithRuns(std::string_view text, std::vector<ByteRun>& runs) {
  Json value;
  RunFillingReader reader(value, runs);
  if (!Json::sax_parse(text.begin(), text.end(), &reader)) return reader.message();
  return value;
}

}  // namespace

std::variant<nlohmann::json, std::string> readPageJson(std::string_view text) {
  std::vector<ByteRun> runs = findByteRuns(text);
  if (runs.empty()) return readWithRuns(text, runs);

  // The library reads the text with each run's values taken out, which leaves an empty
  // array in its place; the reader then puts the run's bytes there.
  std::string reduced;
  std::size_t taken = 0;
  for (const ByteRun& run : runs) taken += run.end - run.begin - 2;
  reduced.reserve(text.size() - taken);
  std::size_t from = 0;
  for (const ByteRun& run : runs) {
    reduced.append(text.substr(from, run.begin + 1 - from));
    from = run.end - 1;
  }
  reduced.append(text.substr(from));
  auto read = readWithRuns(reduced, runs);
  if (std::holds_alternative<Json>(read)) return read;
  // A run is a whole JSON value, and so is the empty array put in its place: the reduced
  // text fails exactly where the page's text does, but the message must name the page's
  // own positions.
  std::vector<ByteRun> none;
  return readWithRuns(text, none);
}

nlohmann::json plainJson(const nlohmann::json& value) {
  switch (value.type()) {
    case Json::value_t::binary: {
      Json array = Json::array();
      Json::array_t& elements = array.get_ref<Json::array_t&>();
      elements.reserve(value.get_binary().size());
      for (std::uint8_t byte : value.get_binary()) elements.emplace_back(byte);
      return array;
    }
    case Json::value_t::array: {
      Json array = Json::array();
      Json::array_t& elements = array.get_ref<Json::array_t&>();
      elements.reserve(value.size());
      for (const Json& element : value) elements.push_back(plainJson(element));
      return array;
    }
    case Json::value_t::object: {
      Json object = Json::object();
      for (const auto& [name, member] : value.items()) object[name] = plainJson(member);
      return object;
    }
    default:
      return value;
  }
}

}  // namespace tesvine::bridge
