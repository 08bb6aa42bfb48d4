// The signature table that the typed page API is generated from, held to the permission set
// and to the command groups themselves.

#include "commands/command_signatures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "commands/builtin_groups.h"
#include "commands/path/windows_path.h"
#include "commands/path/xdg_folders.h"
#include "context/access_policy.h"
#include "context/command_key.h"
#include "context/page_contract.h"
#include "unit/commands/group_calls.h"

namespace tesvine::commands {
namespace {

// Removes spaces only, not tabs or line breaks. Text that is blank or empty gives an empty string.
std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Splits at `separator` outside brackets and quotes.
std::vector<std::string> splitTopLevel(std::string_view text, char separator) {
  std::vector<std::string> parts;
  // Counts open square brackets, the one kind of nesting the type expressions use here. "[number,
  // string] | null" splits at '|' into two parts, and the comma inside the brackets is left for a
  // later split of the inner text.
  int depth = 0;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The closing quote switches the flag back before the check below, so scanning resumes right
    // after it.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '[') ++depth;
    if (c == ']') --depth;
    if (c == separator && depth == 0) {
      parts.push_back(trim(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  // The rest after the last separator is added even if it is empty, so the result has at least one
  // part.
  parts.push_back(trim(text.substr(start)));
  return parts;
}

// Whether `value` is of the type the expression `type` names; `why` says where it is not.
class ShapeCheck {
 public:
  ShapeCheck() {
    for (const auto& named : namedTypeSignatures()) named_.emplace(named.name, &named);
    for (const auto& named : enumSignatures()) enums_.emplace(named.name, &named);
  }

  // A union is known when each of its alternatives is, whereas matches() is content with one that
  // fits. Both call their single-type helper, which calls back for the types nested inside.
  bool known(const std::string& type) const {
    for (const auto& alternative : splitTopLevel(type, '|')) {
      if (!knownOne(alternative)) return false;
    }
    return true;
  }

  bool matches(const std::string& type, const nlohmann::json& value) const {
    const auto alternatives = splitTopLevel(type, '|');
    return std::any_of(alternatives.begin(), alternatives.end(),
                       [&](const std::string& one) { return matchesOne(one, value); });
  }

 private:
  bool knownOne(const std::string& type) const {
    static const std::string primitives[] = {"boolean", "number", "string", "null", "unknown"};
    if (std::find(std::begin(primitives), std::end(primitives), type) != std::end(primitives)) {
      return true;
    }
    if (type.starts_with('"') && type.ends_with('"') && type.size() >= 2) return true;
    if (type.ends_with("[]")) return known(type.substr(0, type.size() - 2));
    if (type.starts_with('[') && type.ends_with(']')) {
      for (const auto& part : splitTopLevel(type.substr(1, type.size() - 2), ',')) {
        if (!known(part)) return false;
      }
      return true;
    }
    // A page-side type takes what it carries as its one type argument: Channel<string>.
    if (const auto open = type.find('<'); open != std::string::npos && type.ends_with('>')) {
      const std::string_view name = std::string_view(type).substr(0, open);
      return std::find(std::begin(kPageSideTypes), std::end(kPageSideTypes), name) !=
                 std::end(kPageSideTypes) &&
             known(type.substr(open + 1, type.size() - open - 2));
    }
    return named_.contains(type) || enums_.contains(type);
  }

  bool matchesOne(const std::string& type, const nlohmann::json& value) const {
    if (type == "unknown") return true;
    if (type == "boolean") return value.is_boolean();
    if (type == "number") return value.is_number();
    if (type == "string") return value.is_string();
    if (type == "null") return value.is_null();
    if (type.starts_with('"')) return value == nlohmann::json::parse(type);
    if (type.ends_with("[]")) {
      if (!value.is_array()) return false;
      const std::string element = type.substr(0, type.size() - 2);
      return std::all_of(value.begin(), value.end(),
                         [&](const nlohmann::json& item) { return matches(element, item); });
    }
    if (type.starts_with('[')) {
      const auto parts = splitTopLevel(type.substr(1, type.size() - 2), ',');
      if (!value.is_array() || value.size() != parts.size()) return false;
      for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!matches(parts[i], value[i])) return false;
      }
      return true;
    }
    if (auto numbered = enums_.find(type); numbered != enums_.end()) {
      return value.is_number_integer() &&
             std::ranges::any_of(numbered->second->members, [&](const EnumMemberSignature& m) {
               return value.get<std::int64_t>() == m.value;
             });
    }
    auto found = named_.find(type);
    if (found == named_.end()) return false;
    const NamedTypeSignature& named = *found->second;
    if (!named.alias.empty()) return matches(std::string(named.alias), value);
    if (!value.is_object() || value.size() > named.fields.size()) return false;
    for (const auto& field : named.fields) {
      auto member = value.find(field.name);
      if (member == value.end()) {
        if (field.required) return false;
      } else if (!matches(std::string(field.type), *member)) {
        return false;
      }
    }
    return true;
  }

  std::map<std::string, const NamedTypeSignature*, std::less<>> named_;
  std::map<std::string, const EnumSignature*, std::less<>> enums_;
};

using group_calls::Answer;
using group_calls::BridgeApp;
using group_calls::Call;
using group_calls::callInTurn;

// Gives the same form of key as the access policy uses, so signatures and grants can be compared
// directly.
std::string keyOf(const CommandSignature& signature) {
  return contract::formatCommandKey(signature.group, signature.command);
}

// Makes the calls through the call endpoint, in turn, and hands the answers to `check`.
void callAll(std::vector<Call> calls, std::function<void(const std::vector<Answer>&)> check) {
  BridgeApp app;
  // The checks run in a callback. Without this flag a loop that ended before the answers came
  // would pass with nothing checked.
  bool checked = false;
  app.run([&] {
    callInTurn(app, std::move(calls), [&](const std::vector<Answer>& answers) {
      check(answers);
      checked = true;
      app.platform.eventLoop().exit(0);
    });
  });
  EXPECT_TRUE(checked);
}

// Recognises just the errors that say the command is missing. Any other error, such as one about a
// missing argument, proves that a group knows the command.
bool answeredNotFound(const Answer& answer) {
  if (answer.ok || !answer.value.is_string()) return false;
  const std::string text = answer.value.get<std::string>();
  return text.starts_with("plugin ") ||
         (text.starts_with("Command ") && text.ends_with(" not found"));
}

TEST(CommandSignatures, CoverExactlyTheGrantedCommandsThatAGroupAnswers) {
  const AccessPolicy policy = createAccessPolicy();
  std::vector<std::string> keys;
  std::vector<Call> calls;
  for (const auto& [key, grants] : policy.granted) {
    // Keys and calls are added together, so the answer at an index belongs to the key at the same
    // index.
    keys.push_back(key);
    calls.push_back({key});
  }
  callAll(calls, [&](const std::vector<Answer>& answers) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      SCOPED_TRACE(keys[i] + " answered " + answers[i].value.dump());
      const auto signature =
          std::find_if(commandSignatures().begin(), commandSignatures().end(),
                       [&](const CommandSignature& s) { return keyOf(s) == keys[i]; });
      // The calls carry no arguments, so many answers are errors. What must agree is whether the
      // table has the command and whether some group answered to it, which catches both a
      // forgotten entry and a surplus one.
      EXPECT_EQ(signature != commandSignatures().end(), !answeredNotFound(answers[i]));
    }
  });
  for (const auto& signature : commandSignatures()) {
    const std::string key = keyOf(signature);
    SCOPED_TRACE(key);
    EXPECT_TRUE(policy.granted.contains(key));
    // The loop above starts from the grants, so it would miss an entry that is not granted or is
    // listed twice; this one starts from the table.
    EXPECT_EQ(std::count_if(commandSignatures().begin(), commandSignatures().end(),
                            [&](const CommandSignature& other) { return keyOf(other) == key; }),
              1);
  }
}

TEST(CommandSignatures, NameOnlyTypesTheTableDeclares) {
  const ShapeCheck shapes;
  for (const auto& signature : commandSignatures()) {
    SCOPED_TRACE(keyOf(signature));
    EXPECT_TRUE(shapes.known(std::string(signature.result))) << signature.result;
    for (const auto& argument : signature.arguments) {
      EXPECT_TRUE(shapes.known(std::string(argument.type))) << argument.name;
    }
  }
  for (const auto& named : namedTypeSignatures()) {
    SCOPED_TRACE(named.name);
    // An empty alias is fine, because such a type is described by its fields, which are checked
    // next.
    EXPECT_TRUE(named.alias.empty() || shapes.known(std::string(named.alias)));
    for (const auto& field : named.fields) EXPECT_TRUE(shapes.known(std::string(field.type)));
  }
  for (const auto& event : builtInEventSignatures()) {
    EXPECT_TRUE(shapes.known(std::string(event.payload))) << event.suffix;
  }
}

// A command called without arguments names the first argument it requires, which must be
// the table's first required argument; it proves the key's spelling the page will use.
TEST(CommandSignatures, TheFirstRequiredArgumentIsTheOneTheCommandAsksFor) {
  // These refuse before reading anything: the host decodes no image files.
  const std::string refuseFirst[] = {"plugin:image|from_bytes", "plugin:image|from_path"};
  std::vector<const CommandSignature*> asked;
  std::vector<Call> calls;
  for (const auto& signature : commandSignatures()) {
    // With no required argument there is no missing-key error to compare, so the command is left
    // out.
    if (std::ranges::none_of(signature.arguments, &ArgumentSignature::required)) continue;
    if (std::ranges::count(refuseFirst, keyOf(signature)) == 1) continue;
    asked.push_back(&signature);
    calls.push_back({keyOf(signature)});
  }
  callAll(calls, [&](const std::vector<Answer>& answers) {
    for (std::size_t i = 0; i < asked.size(); ++i) {
      const CommandSignature& signature = *asked[i];
      SCOPED_TRACE(keyOf(signature));
      const std::string command(signature.command);
      // Finds an entry in each case, since commands without a required argument were filtered out
      // before the calls were made.
      const auto required = std::ranges::find_if(signature.arguments, &ArgumentSignature::required);
      EXPECT_FALSE(answers[i].ok);
      // The argument's name appears twice in the message, so a spelling in the table that differs
      // from the one the command reads fails the comparison.
      EXPECT_EQ(answers[i].value, "invalid args `" + std::string(required->name) +
                                      "` for command `" + command + "`: command " + command +
                                      " missing required key " + std::string(required->name));
    }
  });
}

// Every command that can be called without arguments, and a few with simple ones, answers
// a value of its declared result type.
TEST(CommandSignatures, AnswersHaveTheDeclaredShape) {
  const std::map<std::string, nlohmann::json> samples = {
      {"plugin:path|resolve_directory", {{"directory", 12}}},
      {"plugin:path|resolve", {{"paths", {"/a", "b"}}}},
      {"plugin:path|join", {{"paths", {"a", "b"}}}},
      {"plugin:path|basename", {{"path", "/a/b.txt"}, {"ext", ".txt"}}},
      {"plugin:path|is_absolute", {{"path", "/a"}}},
      {"plugin:window|monitor_from_point", {{"x", 10}, {"y", 10}}},
      {"plugin:event|listen", {{"event", "e"}, {"target", {{"kind", "Any"}}}, {"handler", 7}}},
      {"plugin:event|emit", {{"event", "e"}, {"payload", 1}}},
      {"plugin:image|new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}}},
      {"plugin:menu|new", {{"kind", "Menu"}, {"handler", "__CHANNEL__:9"}}},
  };
  std::vector<const CommandSignature*> asked;
  std::vector<Call> calls;
  for (const auto& signature : commandSignatures()) {
    auto sample = samples.find(keyOf(signature));
    const bool needsNone = std::ranges::none_of(signature.arguments, &ArgumentSignature::required);
    // A command that needs arguments and has no sample is left out. One that needs none is called
    // even so, with its sample if there is one and an empty object otherwise.
    if (!needsNone && sample == samples.end()) continue;
    asked.push_back(&signature);
    calls.push_back(
        {keyOf(signature), sample == samples.end() ? nlohmann::json::object() : sample->second});
  }
  // Shows that more was called than the samples could account for, so an empty or badly shrunken
  // table does not pass unnoticed.
  ASSERT_GT(asked.size(), samples.size());
  const ShapeCheck shapes;
  callAll(calls, [&](const std::vector<Answer>& answers) {
    for (std::size_t i = 0; i < asked.size(); ++i) {
      SCOPED_TRACE(keyOf(*asked[i]));
      EXPECT_TRUE(answers[i].ok) << answers[i].value;
      EXPECT_TRUE(shapes.matches(std::string(asked[i]->result), answers[i].value))
          << answers[i].value << " is no " << asked[i]->result;
    }
  });
}

// The page API names the folders instead of numbering them: each name must be a number the
// host answers on one of its systems, and every such number must have a name.
TEST(CommandSignatures, TheFolderNamesAreTheNumbersTheHostKnows) {
  const auto folders =
      std::ranges::find(enumSignatures(), std::string_view("Folder"), &EnumSignature::name);
  ASSERT_NE(folders, enumSignatures().end());
  std::set<std::string_view> names;
  for (std::int64_t number = -1; number <= 40; ++number) {
    SCOPED_TRACE(number);
    const bool answered =
        path::directoryTarget(number).has_value() || path::linuxDirectoryTarget(number).has_value();
    const auto member = std::ranges::find(folders->members, number, &EnumMemberSignature::value);
    EXPECT_EQ(member != folders->members.end(), answered);
    if (member != folders->members.end()) {
      EXPECT_TRUE(names.insert(member->name).second) << member->name << " twice";
      EXPECT_FALSE(member->doc.empty());
      // The names say which folders are the application's own, below its identifier.
      const auto onLinux = path::linuxDirectoryTarget(number);
      ASSERT_TRUE(onLinux.has_value()) << member->name;
      EXPECT_EQ(member->name.starts_with("App"), onLinux->subfolder != path::Subfolder::None)
          << member->name;
      EXPECT_EQ(member->name == "ExecutableFolder", onLinux->confinePath) << member->name;
    }
  }
  EXPECT_EQ(names.size(), folders->members.size());
}

// The page API's doc comments come from the table: each command says what it answers.
TEST(CommandSignatures, EveryCommandAndEventSaysWhatItIs) {
  for (const auto& signature : commandSignatures()) {
    EXPECT_FALSE(signature.answers.empty()) << keyOf(signature);
  }
  for (const auto& event : builtInEventSignatures()) {
    EXPECT_FALSE(event.doc.empty()) << event.suffix;
  }
}

TEST(ShapeCheckTest, TellsShapesApart) {
  const ShapeCheck shapes;
  const std::tuple<std::string, nlohmann::json, bool> cases[] = {
      {"PhysicalSize", {{"width", 1}, {"height", 2}}, true},
      {"PhysicalSize", {{"width", 1}}, false},
      {"PhysicalSize", {{"width", 1}, {"height", 2}, {"depth", 3}}, false},
      {"Monitor | null", nullptr, true},
      {"Theme", "dark", true},
      {"Theme", "blue", false},
      {"MenuItemReference", {1, "a", "Check"}, true},
      {"MenuItemReference", {1, "a"}, false},
      {"string[]", {"a", 1}, false},
      {"EventScope", {{"kind", "Any"}}, true},
      {"Folder", 14, true},
      {"Folder", 0, false},
      {"Folder", "14", false},
  };
  for (const auto& [type, value, expected] : cases) {
    SCOPED_TRACE(type + " " + value.dump());
    EXPECT_EQ(shapes.matches(type, value), expected);
  }
}

}  // namespace
}  // namespace tesvine::commands
