#include "platform/gtk/web_process/page_documents.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gtk/direct_call/page_push_wire.h"
#include "platform/gtk/web_process/page_answer.h"
#include "platform/gtk/web_process/page_sockets.h"

namespace tesvine::platform::gtk::web_process {
namespace {

using namespace direct_call;

struct TopDocument {
  JSCContext* context = nullptr;  // the document's page world, for the scripts it is sent
  std::uint64_t number = 0;
  std::string place;
  HeldObject deliver;
  HeldObject deliverRun;
  HeldObject answer;
  // The array every run handed to this document stops at once it has a length: made with its
  // first run, and given one when the document is no longer on top.
  HeldObject stop;
};

// By page id. Everything here runs on the web process's main thread.
std::unordered_map<guint64, TopDocument>& documents() {
  static auto* all = new std::unordered_map<guint64, TopDocument>();
  return *all;
}

// The kind of a reply in a run handed to the page, beside the pushes' own kinds; a push from
// the shell never has it.
constexpr char kPushReply = 'r';

// Numbers are never given twice in a process, so one kept by a frame on its way can only
// name its own document.
std::uint64_t lastNumber = 0;

JSStringRef lengthName() {
  static JSStringRef name = JSStringCreateWithUTF8CString("length");
  return name;
}

// The rest of a run that is being handed over does not reach the page once its stop array
// has a length.
void stopRuns(TopDocument& document) {
  const HeldObject& stop = document.stop;
  if (!stop) return;
  JSObjectSetProperty(stop.context(), stop.get(), lengthName(),
                      JSValueMakeNumber(stop.context(), 1), kJSPropertyAttributeNone, nullptr);
}

void forget(TopDocument& document) {
  stopRuns(document);
  document.stop.reset();
  document.deliver.reset();
  document.deliverRun.reset();
  document.answer.reset();
  if (document.context) g_object_unref(document.context);
  document.context = nullptr;
}

void onPageGone(gpointer data, GObject*) {
  const auto found = documents().find(static_cast<guint64>(GPOINTER_TO_SIZE(data)));
  if (found == documents().end()) return;
  forget(found->second);
  documents().erase(found);
}

struct Push {
  char kind = 0;
  std::uint64_t number = 0;
  std::string_view place;
  std::string_view body;
};

// "<kind><number> <place> LF <body>"
std::optional<Push> parsePush(const std::string& text) {
  const std::size_t space = text.find(' ');
  const std::size_t lineEnd = text.find('\n');
  if (text.size() < 2 || space == std::string::npos || lineEnd == std::string::npos ||
      lineEnd < space) {
    return std::nullopt;
  }
  Push push;
  push.kind = text[0];
  const auto [end, failed] = std::from_chars(text.data() + 1, text.data() + space, push.number);
  if (failed != std::errc() || end != text.data() + space) return std::nullopt;
  push.place = std::string_view(text).substr(space + 1, lineEnd - space - 1);
  push.body = std::string_view(text).substr(lineEnd + 1);
  return push;
}

// The page's top document, if the push is for it.
TopDocument* documentFor(guint64 pageId, const Push& push) {
  const auto found = documents().find(pageId);
  if (found == documents().end()) return nullptr;
  TopDocument& document = found->second;
  // Number 0: whichever document is on top at that place.
  if ((push.number != 0 && document.number != push.number) || document.place != push.place) {
    return nullptr;
  }
  return &document;
}

// The engine runs it as it runs the scripts it is asked to evaluate: an exception ends the
// script and goes no further.
void runScript(JSCContext* context, std::string_view script) {
  // Held: the script may navigate, which lets go of the document's context.
  g_object_ref(context);
  JSCValue* result =
      jsc_context_evaluate(context, script.data(), static_cast<gssize>(script.size()));
  if (result) g_object_unref(result);
  jsc_context_clear_exception(context);
  g_object_unref(context);
}

void handOver(TopDocument& document, const Push& push, const HeldObject& buffer) {
  if (push.kind == kPushReply && document.answer) {
    // Held: the page's script may navigate, which lets go of the document's function.
    const HeldObject answer = document.answer.share();
    answerPage(answer, push.body, true, buffer.get());
    return;
  }
  if (!document.deliver) return;
  JSContextRef context = document.deliver.context();
  const char kind[2] = {push.kind, '\0'};
  // The body is the end of its frame's text, so a NUL follows it.
  const JSValueRef arguments[3] = {newPageString(context, kind, true),
                                   newPageString(context, push.body, true), buffer.get()};
  // Held: the page's script may navigate, which lets go of the document's function.
  const HeldObject deliver = document.deliver.share();
  callPage(deliver, arguments, buffer ? 3 : 2);
}

}  // namespace

std::uint64_t startDocument(WebKitWebPage* page, JSCContext* context, std::string place) {
  const guint64 pageId = webkit_web_page_get_id(page);
  auto [entry, added] = documents().try_emplace(pageId);
  TopDocument& document = entry->second;
  if (added) g_object_weak_ref(G_OBJECT(page), onPageGone, GSIZE_TO_POINTER(pageId));
  forget(document);
  document.context = JSC_CONTEXT(g_object_ref(context));
  document.number = ++lastNumber;
  document.place = std::move(place);
  noteDocumentOnPageSocket(pageId, document.number);
  return document.number;
}

void setDeliveryFunctions(guint64 pageId, std::uint64_t number, JSContextRef context,
                          JSObjectRef one, JSObjectRef run, JSObjectRef answer) {
  const auto found = documents().find(pageId);
  if (found == documents().end() || found->second.number != number || found->second.deliver) {
    return;
  }
  found->second.deliver = HeldObject(context, one);
  if (run) found->second.deliverRun = HeldObject(context, run);
  if (answer) found->second.answer = HeldObject(context, answer);
}

std::optional<std::uint64_t> currentDocument(guint64 pageId) {
  const auto found = documents().find(pageId);
  if (found == documents().end()) return std::nullopt;
  return found->second.number;
}

HeldObject pushBuffer(guint64 pageId, const Frame& head, std::size_t length, std::uint8_t** data) {
  const std::optional<Push> push = parsePush(head.text);
  TopDocument* document = push ? documentFor(pageId, *push) : nullptr;
  if (!document || !document->deliver) return {};
  JSContextRef context = document->deliver.context();
  return HeldObject(context, newPageBuffer(context, length, data));
}

void takePush(guint64 pageId, const Frame& frame, const HeldObject& buffer) {
  const std::optional<Push> push = parsePush(frame.text);
  TopDocument* document = push ? documentFor(pageId, *push) : nullptr;
  if (!document) return;
  if (push->kind == kPushScript) {
    runScript(document->context, push->body);
  } else if (push->kind == kPushEvent || push->kind == kPushChannelMessage) {
    handOver(*document, *push, buffer);
  }
}

void PushRun::clear() {
  kinds.clear();
  texts.clear();
  bodyStarts.clear();
  buffers.clear();
}

namespace {

// Whether `run` may take an item for `document`, the page's top document: it holds nothing
// yet, or only items for that document.
bool runTakes(const PushRun& run, const TopDocument& document) {
  return document.deliver && (run.empty() || run.number == document.number);
}

// Puts the frame's text and buffer at the end of the run, `bodyStart` being where in the text
// what the page gets begins.
void addToRun(PushRun& run, std::uint64_t number, char kind, std::size_t bodyStart, Frame& frame,
              HeldObject& buffer) {
  run.number = number;
  run.kinds.push_back(kind);
  run.bodyStarts.push_back(bodyStart);
  run.texts.push_back(std::move(frame.text));
  run.buffers.push_back(std::move(buffer));
}

}  // namespace

bool holdPush(guint64 pageId, PushRun& run, Frame& frame, HeldObject& buffer) {
  const std::optional<Push> push = parsePush(frame.text);
  if (!push || (push->kind != kPushEvent && push->kind != kPushChannelMessage)) return false;
  TopDocument* document = documentFor(pageId, *push);
  if (!document || !runTakes(run, *document)) return false;
  addToRun(run, document->number, push->kind,
           static_cast<std::size_t>(push->body.data() - frame.text.data()), frame, buffer);
  return true;
}

bool holdAnswer(guint64 pageId, PushRun& run, Frame& frame, HeldObject& buffer,
                const HeldObject& callback) {
  const auto found = documents().find(pageId);
  if (found == documents().end() || frame.text.empty()) return false;
  TopDocument& document = found->second;
  if (!runTakes(run, document) || !document.answer || document.answer.get() != callback.get()) {
    return false;
  }
  addToRun(run, document.number, kPushReply, 0, frame, buffer);
  return true;
}

namespace {

// The page's top document while it is the one numbered `number`.
TopDocument* stillShown(guint64 pageId, std::uint64_t number) {
  const auto found = documents().find(pageId);
  if (found == documents().end() || found->second.number != number) return nullptr;
  return &found->second;
}

Push itemOf(const PushRun& run, std::size_t i) {
  return Push{
      run.kinds[i], run.number, {}, std::string_view(run.texts[i]).substr(run.bodyStarts[i])};
}

void handOverEach(guint64 pageId, const PushRun& run) {
  for (std::size_t i = 0; i < run.texts.size(); ++i) {
    TopDocument* document = stillShown(pageId, run.number);
    if (!document) return;
    handOver(*document, itemOf(run, i), run.buffers[i]);
  }
}

// At most this many pushes go in one call, two arguments each.
constexpr std::size_t kLongestRun = 256;

void handOverRun(TopDocument& document, const PushRun& run, std::size_t first, std::size_t count) {
  JSContextRef context = document.deliverRun.context();
  // The pushes go as arguments rather than in arrays: an array the engine fills for us takes
  // its items through the setters of the page's array prototype. An empty array tells the
  // run to stop: the module gives it a length once the document is no longer on top, and its
  // length is its own, which no page script can change. One serves all the document's runs.
  if (!document.stop) {
    document.stop = HeldObject(context, JSObjectMakeArray(context, 0, nullptr, nullptr));
    if (!document.stop) return;
  }
  // On the stack, where the collector finds what is made for the call until it returns.
  JSValueRef arguments[2 + 2 * kLongestRun];
  const std::string kinds = run.kinds.substr(first, count);
  arguments[0] = newPageString(context, kinds, true);
  arguments[1] = document.stop.get();
  const JSValueRef none = JSValueMakeUndefined(context);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& text = run.texts[first + i];
    // The body is the end of its frame's text, so a NUL follows it.
    arguments[2 + 2 * i] =
        newPageString(context, std::string_view(text).substr(run.bodyStarts[first + i]), true);
    const HeldObject& buffer = run.buffers[first + i];
    arguments[3 + 2 * i] = buffer ? buffer.get() : none;
  }
  // Held: the page's script may navigate, which lets go of the document's function (its stop
  // array is an argument of the call, which holds it).
  const HeldObject deliver = document.deliverRun.share();
  callPage(deliver, arguments, 2 + 2 * count);
}

}  // namespace

void deliverRun(guint64 pageId, PushRun& run) {
  if (run.empty()) return;
  // Pushes that come while the page's script runs (from a nested loop) make a run of their own.
  const PushRun taken = std::exchange(run, PushRun{});
  TopDocument* document = stillShown(pageId, taken.number);
  if (!document) return;
  if (taken.texts.size() == 1 || !document->deliverRun) {
    handOverEach(pageId, taken);
    return;
  }
  for (std::size_t first = 0; first < taken.texts.size(); first += kLongestRun) {
    document = stillShown(pageId, taken.number);
    if (!document) return;
    const std::size_t count = std::min(kLongestRun, taken.texts.size() - first);
    if (count == 1) {
      handOver(*document, itemOf(taken, first), taken.buffers[first]);
    } else {
      handOverRun(*document, taken, first, count);
    }
  }
}

}  // namespace tesvine::platform::gtk::web_process
