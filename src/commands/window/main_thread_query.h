#pragma once
// Window and web-view commands run on the worker pool; the native objects belong to the
// main thread. A query is sent to the event loop and the worker waits for its reply.

#include <functional>
#include <future>
#include <memory>
#include <string>

#include "bridge/command_group.h"
#include "host/app_core.h"
#include "support/result.h"

namespace tesvine::commands {

inline constexpr std::string_view kLoopClosedMessage = "the event loop has been closed";

// Runs `query` on the main thread (at once when already on it) and hands back its result.
// Fails when the loop has ended before the query ran.
template <typename T>
Result<T> askMainThread(AppCore& core, std::function<Result<T>()> query) {
  auto promise = std::make_shared<std::promise<Result<T>>>();
  std::future<Result<T>> reply = promise->get_future();
  Status posted = core.runOnMainThread([promise, query = std::move(query)] {
    try {
      promise->set_value(query());
    } catch (...) {
      promise->set_exception(std::current_exception());
      throw;
    }
  });
  if (!posted) return Error{posted.error()};
  try {
    return reply.get();
  } catch (const std::future_error&) {
    // The loop dropped the task unrun: it has ended.
    return Error{std::string(kLoopClosedMessage)};
  } catch (const std::exception& failure) {
    return Error{failure.what()};
  }
}

// Runs `run` on the worker pool and answers the call with its result. A command that waits
// for the event loop must not run on it.
inline void answerOnWorker(AppCore& core, const bridge::Resolver& resolver,
                           std::function<bridge::CallAnswer()> run) {
  std::weak_ptr<AppCore> weak = core.weak_from_this();
  core.spawn([weak, resolver, run = std::move(run)] {
    if (auto alive = weak.lock()) resolver.resolve(run());
  });
}

}  // namespace tesvine::commands
