/*
 * Answers the page's calls to listen, unlisten and emit events. The handler picks a function by
 * command name, runs it and resolves the call with its answer. Arguments are read one by one, and
 * the first that fails becomes the answer before anything has changed. Listening and unlistening
 * edit the registry that emissions walk to find their listeners.
 */
#include "commands/event/event_group.h"

#include <cstdint>

#include "bridge/arguments.h"
#include "bridge/script_rendering.h"
#include "command_scripts_data.h"
#include "commands/event/emit.h"
#include "commands/event/event_name.h"
#include "commands/event/event_scripts.h"
#include "commands/event/event_target.h"
#include "commands/event/listener_ids.h"
#include "host/app_core.h"

namespace tesvine::commands {
namespace {

using bridge::CallAnswer;
using event::EmissionFilter;
using event::EventName;
using event::EventTarget;

// One counter for the process, whatever the number of application states.
event::ListenerIdCounter& listenerIds() {
  // Unlistening names an event and an id but no web view, so ids must not repeat between web
  // views.
  static event::ListenerIdCounter counter;
  return counter;
}

// An error here does not mean that nobody heard the event: web views visited before the failing
// one have already been handed theirs.
CallAnswer answerStatus(const Status& status) {
  return status ? CallAnswer::json("null") : CallAnswer::error(status.error());
}

CallAnswer listen(AppCore& core, const bridge::Invocation& invocation) {
  const bridge::Arguments args(invocation);
  auto name = args.required<EventName>("event");
  if (!name) return CallAnswer::error(name.error());
  auto target = args.required<EventTarget>("target");
  if (!target) return CallAnswer::error(target.error());
  auto handler = args.required<std::uint32_t>("handler");
  if (!handler) return CallAnswer::error(handler.error());

  // The id is taken first because the registration script carries it; if the handover fails, that
  // id is simply spent.
  const std::uint32_t id = listenerIds().take();
  Status handed = core.evaluateScript(invocation.webviewLabel,
                                      event::registrationScript(*name, id, *target, *handler));
  if (!handed) return CallAnswer::error(handed.error());
  // Recorded only after the script is handed over, so a failure leaves no entry behind, and an
  // emission that finds this entry hands over its delivery after the registration.
  core.eventListeners().lock()->add(invocation.webviewLabel, name->text(), {*target, id});
  return CallAnswer::value(id);
}

CallAnswer unlisten(AppCore& core, const bridge::Invocation& invocation) {
  const bridge::Arguments args(invocation);
  auto name = args.required<EventName>("event");
  if (!name) return CallAnswer::error(name.error());
  auto id = args.required<std::uint32_t>("eventId");
  if (!id) return CallAnswer::error(id.error());
  // The outcome of the removal is not examined; the page gets null either way.
  core.eventListeners().lock()->remove(name->text(), *id);
  return CallAnswer::json("null");
}

CallAnswer emit(AppCore& core, const bridge::Invocation& invocation) {
  const bridge::Arguments args(invocation);
  auto name = args.required<EventName>("event");
  if (!name) return CallAnswer::error(name.error());
  auto payload = args.passedOn("payload");
  if (!payload) return CallAnswer::error(payload.error());
  return answerStatus(event::emit(core, name->text(), *payload, EmissionFilter::toAll()));
}

// The target is read before the name, so a call with both malformed is answered with the target's
// error.
CallAnswer emitTo(AppCore& core, const bridge::Invocation& invocation) {
  const bridge::Arguments args(invocation);
  auto target = args.required<EventTarget>("target");
  if (!target) return CallAnswer::error(target.error());
  auto name = args.required<EventName>("event");
  if (!name) return CallAnswer::error(name.error());
  auto payload = args.passedOn("payload");
  if (!payload) return CallAnswer::error(payload.error());
  // An Any emission matches every listener whatever its target, so toAll reaches the same ones
  // without comparing targets.
  const EmissionFilter filter = target->kind == event::TargetKind::Any
                                    ? EmissionFilter::toAll()
                                    : EmissionFilter::toTarget(*target);
  return answerStatus(event::emit(core, name->text(), *payload, filter));
}

}  // namespace

std::string EventGroup::initScript(const bridge::ScriptEnvironment&) const {
  return std::string(bridge::scriptText(embedded::script_event_group));
}

// For an unknown command it answers false and leaves the resolver untouched. Otherwise the call is
// resolved, with a value or an error, before true is returned.
bool EventGroup::handle(AppCore& core, bridge::Invocation invocation) {
  CallAnswer (*command)(AppCore&, const bridge::Invocation&) = nullptr;
  if (invocation.command == "listen") {
    command = listen;
  } else if (invocation.command == "unlisten") {
    command = unlisten;
  } else if (invocation.command == "emit") {
    command = emit;
  } else if (invocation.command == "emit_to") {
    command = emitTo;
  } else {
    return false;
  }
  invocation.resolver.resolve(command(core, invocation));
  return true;
}

}  // namespace tesvine::commands
