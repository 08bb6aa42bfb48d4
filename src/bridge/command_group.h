#pragma once
// What a command group is to the dispatcher: a named table of commands that answer each
// call once, possibly later and from another thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bridge/body_text.h"
#include "platform/http.h"
#include "platform/native_web_view.h"
#include "support/result.h"

namespace tesvine {
class AppCore;
}

namespace tesvine::bridge {

using Bytes = std::vector<std::uint8_t>;

// The body of a call: a JSON value, or raw bytes.
using CallBody = std::variant<nlohmann::json, Bytes>;

// A call's answer: ok with JSON text or raw bytes, or error with the JSON text of a value.
struct CallAnswer {
  bool ok = true;
  std::variant<std::string, Bytes> body = std::string("null");

  static CallAnswer json(std::string jsonText) { return {true, std::move(jsonText)}; }
  static CallAnswer value(const nlohmann::json& v) { return {true, v.dump()}; }
  static CallAnswer bytes(Bytes raw) { return {true, std::move(raw)}; }
  static CallAnswer error(std::string_view message) {
    return {false, nlohmann::json(message).dump()};
  }
  static CallAnswer errorValue(const nlohmann::json& v) { return {false, v.dump()}; }
};

// Answers one call. Copies share the call: only the first resolve counts, from any thread.
class Resolver {
 public:
  using Sink = std::function<void(CallAnswer)>;
  explicit Resolver(Sink sink) : state_(std::make_shared<State>(std::move(sink))) {}

  void resolve(CallAnswer answer) const {
    if (state_->done.exchange(true)) return;
    state_->sink(std::move(answer));
  }
  bool resolved() const { return state_->done.load(); }

 private:
  struct State {
    explicit State(Sink s) : sink(std::move(s)) {}
    Sink sink;
    std::atomic<bool> done{false};
  };
  std::shared_ptr<State> state_;
};

struct Invocation {
  std::string command;  // the part after "|"
  CallBody body;
  platform::HttpHeaders headers;
  std::string windowLabel;
  std::string webviewLabel;
  Resolver resolver;
  BodyText bodyText{};  // where the endpoint kept it: the text `body` was read from
};

// What the page scripts of a web view are rendered with.
struct ScriptEnvironment {
  std::string osName;          // "linux", "windows"
  std::string protocolScheme;  // "http" or "https"
};

class CommandGroup {
 public:
  virtual ~CommandGroup() = default;
  virtual std::string_view name() const = 0;
  // Runs once when the group is registered; a failure ends start-up.
  virtual Status setup(AppCore&) { return okStatus(); }
  // A script every document receives after the bridge scripts; empty for none.
  virtual std::string initScript(const ScriptEnvironment&) const { return {}; }
  // Whether the top document may navigate to `url`.
  virtual bool allowNavigation(const std::string& /*url*/) const { return true; }
  // A page load started or finished in web view `webviewLabel`.
  virtual void pageLoad(AppCore&, const std::string& /*webviewLabel*/, platform::PageLoad,
                        const std::string& /*url*/) {}
  // False when the group does not know the command. A known command answers through
  // the invocation's resolver exactly once.
  virtual bool handle(AppCore& core, Invocation invocation) = 0;
};

}  // namespace tesvine::bridge
