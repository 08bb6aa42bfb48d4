#include "bridge/dispatcher.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/command_groups.h"
#include "bridge/invoke_key_check.h"
#include "bridge/origin_class.h"
#include "context/access_policy.h"
#include "context/application_context.h"
#include "context/command_key.h"
#include "context/page_contract.h"
#include "host/app_core.h"
#include "support/utf8.h"

namespace tesvine::bridge {
namespace {

// The answer of one dispatched call. Whatever a command does, the page hears back exactly
// once: the first answer goes through, later ones are ignored, and a command that lets go
// of its resolver without answering gets an error answer instead of leaving the page
// waiting forever.
class PendingAnswer {
 public:
  PendingAnswer(AppCore& core, AnswerSink sink, std::string command)
      : core_(core.weak_from_this()), sink_(std::move(sink)), command_(std::move(command)) {}
  PendingAnswer(const PendingAnswer&) = delete;
  PendingAnswer& operator=(const PendingAnswer&) = delete;

  ~PendingAnswer() {
    if (delivered_.load()) return;
    try {
      deliver(bridge::CallAnswer::error("command " + command_ + " ended without an answer"));
    } catch (...) {
      // Nothing more can be done for this call.
    }
  }

  // From any thread; the sink runs on the main thread.
  void deliver(bridge::CallAnswer answer) noexcept {
    if (delivered_.exchange(true)) return;
    try {
      const std::shared_ptr<AppCore> core = core_.lock();
      if (!core) return;
      // What runOnMainThread would do at once, without wrapping the sink in a task first.
      if (!core->loopEnded() && core->isMainThread()) {
        const AnswerSink sink = std::move(sink_);
        try {
          sink(std::move(answer));
        } catch (...) {
          // The endpoint could not deliver; the call stays open on the page's side.
        }
        return;
      }
      // A closed loop means the web view is gone too: there is nobody left to answer.
      (void)core->runOnMainThread(
          [sink = std::move(sink_), answer = std::move(answer)]() mutable noexcept {
            try {
              sink(std::move(answer));
            } catch (...) {
              // The endpoint could not deliver; the call stays open on the page's side.
            }
          });
    } catch (...) {
    }
  }

 private:
  std::weak_ptr<AppCore> core_;
  AnswerSink sink_;
  std::string command_;
  std::atomic<bool> delivered_{false};
};

OriginClass callerOrigin(AppCore& core, const CallRequest& request) {
  // Both borrowed for this classification only: the context outlives the core's calls, and
  // the shared list stays whole whatever the registry becomes meanwhile.
  const std::shared_ptr<const std::vector<std::string>> schemes = core.sharedWebViewSchemes();
  const LocalOriginsView local{
      .contentBase = webContentBaseIn(core.context()),
      .customSchemes = *schemes,
      .schemeStyle = core.platform().schemeUrlStyle(),
  };
  if (request.origin) return classifyOrigin(*request.origin, request.originUrl, local);
  return classifyOrigin(request.originUrl, local);
}

// Whether the permission set lets the call go ahead; the channel fetch is every document's
// own and always may.
bool mayRun(AppCore& core, const CallRequest& request, std::string_view windowLabel,
            std::string_view webviewLabel, const OriginClass& origin) {
  const auto policy =
      core.permissions().with([](const std::shared_ptr<const AccessPolicy>& held) { return held; });
  const bool checked =
      contract::isCommandGroupKey(request.command) || (policy && policy->appCommandsChecked);
  if (!checked || request.command == contract::kChannelFetchCommand) return true;
  return policy && isAccessAllowed(*policy, request.command, windowLabel, webviewLabel, origin);
}

// Hands the invocation to `group` and makes sure the call is answered whatever the group
// does: throws, does not know the command, or drops its resolver.
void runGroup(AppCore& core, bridge::CommandGroup& group, std::string_view command,
              bridge::Invocation invocation) {
  const bridge::Resolver resolver = invocation.resolver;
  try {
    if (group.handle(core, std::move(invocation))) return;
    resolver.resolve(bridge::CallAnswer::error("Command " + std::string(command) + " not found"));
  } catch (const std::exception& failure) {
    resolver.resolve(bridge::CallAnswer::error(repairUtf8(failure.what())));
  } catch (...) {
    resolver.resolve(bridge::CallAnswer::error("command " + std::string(command) + " failed"));
  }
}

}  // namespace

void dispatchCall(AppCore& core, const std::string& webviewLabel, CallRequest request,
                  AnswerSink answer) {
  if (!matchesInvokeKey(request.invokeKey, core.invokeKey())) {
    std::fputs("dropped a call whose invoke key was wrong\n", stderr);
    return;
  }
  const OriginClass origin = callerOrigin(core, request);

  std::string windowLabel = core.webviewWindowLabel(webviewLabel).value_or("");
  if (!mayRun(core, request, windowLabel, webviewLabel, origin)) {
    answer(bridge::CallAnswer::error("Command " + request.command + " not allowed by ACL"));
    return;
  }
  // The application registers no commands of its own, and a malformed group key names no
  // command (the policy grants none, so only a hand-made policy lets one get this far).
  const std::optional<contract::CommandKey> key = contract::parseCommandKey(request.command);
  if (!key) {
    answer(bridge::CallAnswer::error("Command " + request.command + " not found"));
    return;
  }
  const std::string commandName(key->command);
  const std::shared_ptr<bridge::CommandGroup> group = bridge::findCommandGroup(core, key->group);
  if (!group) {
    answer(bridge::CallAnswer::error("plugin " + std::string(key->group) + " not found"));
    return;
  }

  auto pending = std::make_shared<PendingAnswer>(core, std::move(answer), commandName);
  bridge::Invocation invocation{
      .command = commandName,
      .body = std::move(request.body),
      .headers = std::move(request.headers),
      .windowLabel = std::move(windowLabel),
      .webviewLabel = webviewLabel,
      .resolver = bridge::Resolver(
          [pending](bridge::CallAnswer result) { pending->deliver(std::move(result)); }),
      .bodyText = std::move(request.bodyText),
  };
  pending.reset();  // from here on only the resolver keeps the answer alive
  runGroup(core, *group, commandName, std::move(invocation));
}

}  // namespace tesvine::bridge
