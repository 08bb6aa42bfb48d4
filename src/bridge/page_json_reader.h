#pragma once
// Reading a page's JSON text into a value without a JSON value per byte. A page hands the
// host pixels as arrays of numbers ("rgba": [255, 0, 0, 255, ...]); held as one value per
// element such an array takes sixteen times the bytes it stands for and most of the time
// of a call. The reader keeps a long array whose elements are all whole numbers from 0 to
// 255 as one binary value instead: a scan of the text reads such arrays straight into
// bytes, and the library reads the rest, with an empty array in place of each. Shorter
// arrays, and any array holding something else, are read as usual.
//
// A compact array is still an array to the page. Readers of byte arrays take it as it is
// (`JsonConversion<std::vector<T>>`); every other reader gets the value through
// `plainJson`, or sees it only through `describeJsonValue`, which names it a sequence as
// it would the array, so errors read the same whichever form an array took.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

namespace tesvine::bridge {

// Arrays of byte values at least this long are kept compact. Below it the element values
// cost little, and fixed-size tuples (an object reference, a colour, a 16-byte identifier)
// keep their usual form for the readers that count elements.
inline constexpr std::size_t kCompactByteArrayLength = 64;

// The value of `text`, or the JSON parser's message. The caller bounds the nesting first.
std::variant<nlohmann::json, std::string> readPageJson(std::string_view text);

// `value` with every compact byte array written out as an array of numbers again.
nlohmann::json plainJson(const nlohmann::json& value);

}  // namespace tesvine::bridge
