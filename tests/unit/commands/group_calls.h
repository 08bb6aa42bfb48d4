#pragma once
// Calls to the built-in command groups through the real call endpoint, on the in-process
// backend, with answers read back as JSON.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "unit/bridge/bridge_app.h"

namespace tesvine::commands::group_calls {

using bridge::testing::BridgeApp;

struct Answer {
  bool ok = false;
  nlohmann::json value;  // the result, or the error value
  std::string text;      // as sent, members in the order the host wrote them
};

inline Answer readAnswer(const platform::headless::SchemeAnswer& answer) {
  Answer read;
  if (!answer.response) return read;
  read.ok = bridge::testing::headerOf(*answer.response, "Tesvine-Response") == "ok";
  read.text = bridge::testing::bodyText(*answer.response);
  read.value = nlohmann::json::parse(read.text);
  return read;
}

// A command that answers on the spot (the event group does).
inline Answer callNow(BridgeApp& app, const std::string& command,
                      const nlohmann::json& body = nlohmann::json::object(),
                      const std::string& webview = "main") {
  auto answer = app.call(app.callRequest(command, body.dump()), webview);
  EXPECT_EQ(answer->answers, 1) << command << " was not answered at once";
  return readAnswer(*answer);
}

struct Call {
  std::string command;
  nlohmann::json body = nlohmann::json::object();
};

// Makes the calls one after another, each once the one before has been answered (they may
// be answered from the worker pool), then hands all answers to `check` on the main thread.
inline void callInTurn(BridgeApp& app, std::vector<Call> calls,
                       std::function<void(const std::vector<Answer>&)> check,
                       std::shared_ptr<std::vector<Answer>> answers = nullptr) {
  if (!answers) answers = std::make_shared<std::vector<Answer>>();
  if (answers->size() == calls.size()) return check(*answers);
  const Call& next = calls[answers->size()];
  auto pending = app.call(app.callRequest(next.command, next.body.dump()));
  bridge::testing::afterAnswer(app, pending,
                               [&app, calls = std::move(calls), check, answers, pending]() mutable {
                                 answers->push_back(readAnswer(*pending));
                                 callInTurn(app, std::move(calls), std::move(check), answers);
                               });
}

}  // namespace tesvine::commands::group_calls
