#pragma once
// What each command the page may reach takes and answers, and the payloads of the built-in
// events, written as TypeScript type expressions. The typed page API is generated from this
// table and the permission set (packages/page-api), and the unit tests hold the table to the
// command groups: the argument a command reads first, and the shape of what it answers.
//
// Type expressions: boolean, number, string, null, unknown, a "text" literal, a named type
// or enumeration below, T[] for an array, [A, B] for a tuple, A | B for either, and
// Channel<T> for a channel of the page that the host sends T on.

#include <string_view>
#include <vector>

namespace tesvine::commands {

struct ArgumentSignature {
  std::string_view name;
  std::string_view type;
  bool required = true;
};

struct CommandSignature {
  std::string_view group;
  std::string_view command;
  std::vector<ArgumentSignature> arguments;  // in the order the command reads them
  std::string_view result;
  // For the page API's doc comments: what the answer is, and the failures particular to the
  // command (empty when it has none beyond a refused call or a malformed argument).
  std::string_view answers;
  std::string_view fails;
};

struct FieldSignature {
  std::string_view name;
  std::string_view type;
  bool required = true;
};

// A named object shape, or (with `alias` set) a name for a type expression.
struct NamedTypeSignature {
  std::string_view name;
  std::vector<FieldSignature> fields;
  std::string_view alias;
};

// A named set of numbers the page passes instead of bare ones (the folders of
// resolve_directory); the page API declares one constant per member.
struct EnumMemberSignature {
  std::string_view name;
  int value;
  std::string_view doc;
};

struct EnumSignature {
  std::string_view name;
  std::string_view doc;
  std::vector<EnumMemberSignature> members;
};

struct EventSignature {
  std::string_view suffix;  // after the built-in event prefix
  std::string_view payload;
  std::string_view doc;  // when the host raises it
};

const std::vector<CommandSignature>& commandSignatures();
const std::vector<NamedTypeSignature>& namedTypeSignatures();
const std::vector<EnumSignature>& enumSignatures();
const std::vector<EventSignature>& builtInEventSignatures();

// Types that the page API declares itself because they live on the page's side only
// (a channel the page made, passed as an argument).
inline constexpr std::string_view kPageSideTypes[] = {"Channel"};

}  // namespace tesvine::commands
