#pragma once
// A command group for test builds only: it lets tests drive every kind of answer through
// the real endpoints. Never linked into the shipped shell.
//
//   echo       {value}             answers value
//   bytes      {size}              answers size raw bytes, byte i = i % 251
//   fail       {message}           answers the error message
//   channel    {messages, onMessage}  sends each message on the page channel: {"bytes": n}
//                                  sends n raw bytes, {"json": n} a JSON object of n bytes,
//                                  anything else itself; answers null
//   delay      {ms, value}         answers value after ms milliseconds, from a worker
//   json_size  {size}              answers a JSON object whose text is exactly size bytes
//   note       {text}              writes "note <text>" as one line on stdout, so that a test
//                                  outside the process can tell whether a command ran
//   invoke_key {}                  answers the invoke key, so that a test page can build
//                                  calls by hand (wrong keys, hand-made fallback messages)

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/command_group.h"
#include "support/result.h"

namespace tesvine {
struct AccessPolicy;
}

namespace tesvine::testing {

inline constexpr std::string_view kTestGroupName = "test";

std::shared_ptr<bridge::CommandGroup> makeTestCommandGroup();

// Grants every command of the test group to local pages in the window "main", as the
// built-in grants do for the built-in groups.
void grantTestCommands(AccessPolicy& policy);

// Lifts the built-in refusal of a command ("plugin:<group>|<command>") and grants it the
// same way, so that tests reach commands pages never do.
void grantRefusedCommand(AccessPolicy& policy, std::string_view commandKey);

// Creating windows and closing or destroying them, as the end-to-end shell grants them.
void grantWindowCreation(AccessPolicy& policy);

// {"p":"xxx..."} exactly `size` bytes long; sizes below 8 cannot be made that way.
Result<std::string> jsonObjectOfSize(std::size_t size);

}  // namespace tesvine::testing
