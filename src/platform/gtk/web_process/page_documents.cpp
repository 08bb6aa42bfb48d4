#include "platform/gtk/web_process/page_documents.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "platform/gtk/direct_call/page_push_wire.h"
#include "platform/gtk/web_process/page_answer.h"
#include "platform/gtk/web_process/page_sockets.h"

namespace tesvine::platform::gtk::web_process {
namespace {

using namespace direct_call;

struct TopDocument {
  JSCContext* context = nullptr;  // the document's page world
  std::uint64_t number = 0;
  std::string place;
  JSCValue* deliver = nullptr;
};

// By page id. Everything here runs on the web process's main thread.
std::unordered_map<guint64, TopDocument>& documents() {
  static auto* all = new std::unordered_map<guint64, TopDocument>();
  return *all;
}

// Numbers are never given twice in a process, so one kept by a frame on its way can only
// name its own document.
std::uint64_t lastNumber = 0;

void forget(TopDocument& document) {
  if (document.deliver) g_object_unref(document.deliver);
  document.deliver = nullptr;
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

void handOver(TopDocument& document, const Push& push, JSCValue* buffer) {
  if (!document.deliver) return;
  // Held: the page's script may navigate, which lets go of the document's function.
  JSCValue* deliver = JSC_VALUE(g_object_ref(document.deliver));
  JSCContext* context = jsc_value_get_context(deliver);
  const char kind[2] = {push.kind, '\0'};
  JSCValue* text = newPageString(context, push.body);
  JSCValue* returned = buffer
                           ? jsc_value_function_call(deliver, G_TYPE_STRING, kind, JSC_TYPE_VALUE,
                                                     text, JSC_TYPE_VALUE, buffer, G_TYPE_NONE)
                           : jsc_value_function_call(deliver, G_TYPE_STRING, kind, JSC_TYPE_VALUE,
                                                     text, G_TYPE_NONE);
  if (returned) g_object_unref(returned);
  jsc_context_clear_exception(context);
  g_object_unref(text);
  g_object_unref(deliver);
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

void setDeliveryFunction(guint64 pageId, std::uint64_t number, JSCValue* function) {
  const auto found = documents().find(pageId);
  if (found == documents().end() || found->second.number != number || found->second.deliver) {
    return;
  }
  found->second.deliver = JSC_VALUE(g_object_ref(function));
}

std::optional<std::uint64_t> currentDocument(guint64 pageId) {
  const auto found = documents().find(pageId);
  if (found == documents().end()) return std::nullopt;
  return found->second.number;
}

JSCValue* pushBuffer(guint64 pageId, const Frame& head, std::size_t length, std::uint8_t** data) {
  const std::optional<Push> push = parsePush(head.text);
  TopDocument* document = push ? documentFor(pageId, *push) : nullptr;
  if (!document || !document->deliver) return nullptr;
  return newPageBuffer(document->context, length, data);
}

void takePush(guint64 pageId, const Frame& frame, JSCValue* buffer) {
  const std::optional<Push> push = parsePush(frame.text);
  TopDocument* document = push ? documentFor(pageId, *push) : nullptr;
  if (!document) return;
  if (push->kind == kPushScript) {
    runScript(document->context, push->body);
  } else if (push->kind == kPushEvent || push->kind == kPushChannelMessage) {
    handOver(*document, *push, buffer);
  }
}

}  // namespace tesvine::platform::gtk::web_process
