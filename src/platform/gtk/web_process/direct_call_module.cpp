// Loaded by the web engine into each of its web processes. It gives the top document's page
// world one function that sends a call straight to the shell, with a reply:
//
//   <name>(text, onReply) -> true when sent
//   <name>(text, onReply, buffer, offset, length) -> the same, for a call whose payload is
//                                                     raw bytes (an ArrayBuffer's range)
//
// onReply(text) gets the reply's text, and onReply(text, buffer) an answer of raw bytes, in an
// ArrayBuffer that nothing else has seen.
//
// This replaces the two event hops through the bridge's script world that a call otherwise
// takes, while keeping what those hops are for: the key is written here, never into the
// page world, and the origin is read here, from a script world of the module's own where
// page script cannot change what `location` says. Child frames get no function, as they get
// no bridge world.
//
// A call travels on the page's socket to the shell (page_sockets.h), or as a user message
// until the page has one.
//
// The module is built without the sanitizers: the web process that loads it is not.

#include <jsc/jsc.h>
#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gtk/direct_call/direct_call_wire.h"
#include "platform/gtk/web_process/page_answer.h"
#include "platform/gtk/web_process/page_console.h"
#include "platform/gtk/web_process/page_documents.h"
#include "platform/gtk/web_process/page_sockets.h"

namespace {

using namespace tesvine::platform::gtk::direct_call;
namespace web_process = tesvine::platform::gtk::web_process;

struct ModuleState {
  std::string functionName;
  std::string keyLine;  // the invoke key and a line feed
  WebKitScriptWorld* originWorld = nullptr;
  WebKitWebExtension* extension = nullptr;
};

ModuleState* state = nullptr;

// What one page-world function knows: its page by id (the page may go first) and the origin
// of the document it was given to. A document keeps its origin for its whole life, so it is
// read once; and a function kept past its document's end still speaks for that document,
// never for whatever the frame shows later.
struct DocumentBinding {
  guint64 pageId = 0;
  // What goes in front of each call's JSON: the key and the document's origin, a line each.
  std::string head;
  std::uint64_t document = 0;  // the number page_documents.h gave it
};

void freeBinding(gpointer data) {
  delete static_cast<DocumentBinding*>(data);
}

// What the frame's `location` says of the document it shows now, as a world of our own reads
// it (page script cannot change what that world sees).
std::string locationOf(WebKitFrame* frame, const char* name) {
  std::string read;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, state->originWorld);
  if (!context) return read;
  JSCValue* location = jsc_context_get_value(context, "location");
  if (location && jsc_value_is_object(location)) {
    JSCValue* value = jsc_value_object_get_property(location, name);
    if (value && jsc_value_is_string(value)) {
      char* text = jsc_value_to_string(value);
      read = text;
      g_free(text);
    }
    if (value) g_object_unref(value);
  }
  if (location) g_object_unref(location);
  g_object_unref(context);
  return read;
}

// The origin of the document the frame shows now.
std::string originOf(WebKitFrame* frame) {
  return locationOf(frame, "origin");
}

// The bytes of a byte-string variant.
std::string_view bytesOf(GVariant* byteString) {
  gsize length = 0;
  const void* bytes = g_variant_get_fixed_array(byteString, &length, sizeof(char));
  return {static_cast<const char*>(bytes), length};
}

void onReply(GObject* source, GAsyncResult* result, gpointer data) {
  auto* callback = static_cast<JSCValue*>(data);
  WebKitUserMessage* reply =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr);
  // An empty or missing reply is no answer: the shell gives none when the view went or the
  // key was wrong.
  GVariant* parameters = reply ? webkit_user_message_get_parameters(reply) : nullptr;
  if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_BYTESTRING)) {
    const std::string_view text = bytesOf(parameters);
    web_process::answerPage(callback, text, nullptr);
  } else if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE(kReplyWithBytesType))) {
    GVariant* text = g_variant_get_child_value(parameters, 0);
    GVariant* raw = g_variant_get_child_value(parameters, 1);
    const std::string_view textBytes = bytesOf(text);
    const std::string_view rawBytes = bytesOf(raw);
    std::uint8_t* place = nullptr;
    JSCValue* buffer =
        web_process::newPageBuffer(jsc_value_get_context(callback), rawBytes.size(), &place);
    if (buffer && !rawBytes.empty()) std::memcpy(place, rawBytes.data(), rawBytes.size());
    web_process::answerPage(callback, textBytes, buffer);
    if (buffer) g_object_unref(buffer);
    g_variant_unref(text);
    g_variant_unref(raw);
  }
  if (reply) g_object_unref(reply);
  g_object_unref(callback);
}

// The bytes `buffer` holds from `offset` on, `length` of them; none when they are not all
// there (a buffer detached since, or numbers the sender would never pass). An empty payload
// takes the scheme: on the socket, a call with no bytes is a call without a raw payload.
std::optional<std::string_view> bodyOf(JSCValue* buffer, JSCValue* offset, JSCValue* length) {
  if (!jsc_value_is_array_buffer(buffer) || !jsc_value_is_number(offset) ||
      !jsc_value_is_number(length)) {
    return std::nullopt;
  }
  const double start = jsc_value_to_double(offset);
  const double count = jsc_value_to_double(length);
  gsize size = 0;
  const auto* data = static_cast<const char*>(jsc_value_array_buffer_get_data(buffer, &size));
  if (!(start >= 0 && count > 0 && start + count <= static_cast<double>(size)) ||
      start != static_cast<double>(static_cast<gsize>(start)) ||
      count != static_cast<double>(static_cast<gsize>(count))) {
    return std::nullopt;
  }
  return std::string_view(data + static_cast<gsize>(start), static_cast<gsize>(count));
}

// (text, onReply) or, for a raw payload, (text, onReply, buffer, offset, length); or
// (deliver, deliverRun), the functions the document's bridge hands over for the shell's events
// and channel messages: deliver(kind, text, buffer) for one, and for several that came
// together deliverRun(kinds, stop, text, buffer, text, buffer, ...), a kind character each,
// undefined for a push without bytes, and `stop` an empty array that gets a length once the
// rest is to go nowhere.
gboolean sendCall(GPtrArray* arguments, gpointer data) {
  auto* binding = static_cast<DocumentBinding*>(data);
  if (arguments->len == 1 || (arguments->len == 2 && jsc_value_is_function(static_cast<JSCValue*>(
                                                         g_ptr_array_index(arguments, 0))))) {
    auto* deliver = static_cast<JSCValue*>(g_ptr_array_index(arguments, 0));
    auto* deliverRun =
        arguments->len == 2 ? static_cast<JSCValue*>(g_ptr_array_index(arguments, 1)) : nullptr;
    if (!jsc_value_is_function(deliver) || (deliverRun && !jsc_value_is_function(deliverRun))) {
      return FALSE;
    }
    web_process::setDeliveryFunctions(binding->pageId, binding->document, deliver, deliverRun);
    return TRUE;
  }
  if (arguments->len < 2) return FALSE;
  auto* text = static_cast<JSCValue*>(g_ptr_array_index(arguments, 0));
  auto* callback = static_cast<JSCValue*>(g_ptr_array_index(arguments, 1));
  if (!jsc_value_is_string(text) || !jsc_value_is_function(callback)) return FALSE;
  WebKitWebPage* page = webkit_web_extension_get_page(state->extension, binding->pageId);
  if (!page) return FALSE;
  std::optional<std::string_view> body;
  if (arguments->len >= 5) {
    body = bodyOf(static_cast<JSCValue*>(g_ptr_array_index(arguments, 2)),
                  static_cast<JSCValue*>(g_ptr_array_index(arguments, 3)),
                  static_cast<JSCValue*>(g_ptr_array_index(arguments, 4)));
    if (!body) return FALSE;
  }
  GBytes* call = jsc_value_to_string_as_bytes(text);
  const std::string& head = binding->head;
  const bool sent = web_process::sendOnPageSocket(binding->pageId, head, call,
                                                  body.value_or(std::string_view()), callback);
  // A raw payload travels on the socket only; without one the sender takes the scheme.
  if (sent || body) {
    g_bytes_unref(call);
    return sent ? TRUE : FALSE;
  }
  gsize callLength = 0;
  const void* callBytes = g_bytes_get_data(call, &callLength);
  const gsize length = head.size() + callLength;
  auto* wire = static_cast<char*>(g_malloc(length));
  // The wire is bytes that travel with their length, never read as a C string.
  // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
  std::memcpy(wire, head.data(), head.size());
  if (callLength > 0) std::memcpy(wire + head.size(), callBytes, callLength);
  g_bytes_unref(call);

  GVariant* parameters =
      g_variant_new_from_data(G_VARIANT_TYPE_BYTESTRING, wire, length, TRUE, g_free, wire);
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(kCallMessage, parameters),
                                       nullptr, onReply, g_object_ref(callback));
  return TRUE;
}

void onWindowObjectCleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  JSCContext* context = webkit_frame_get_js_context(frame);
  // The frame shows the new document by now, so its origin is the one to keep.
  auto* binding =
      new DocumentBinding{webkit_web_page_get_id(page), state->keyLine + originOf(frame) + '\n', 0};
  // As document_origin.h holds a document to a URL: its protocol and host.
  binding->document = web_process::startDocument(
      page, context, locationOf(frame, "protocol") + "//" + locationOf(frame, "host"));
  JSCValue* function = jsc_value_new_function_variadic(context, nullptr, G_CALLBACK(sendCall),
                                                       binding, freeBinding, G_TYPE_BOOLEAN);
  // Deletable, so the page's bridge script can take it out of the page's sight before any
  // page script runs.
  JSCValue* global = jsc_context_get_global_object(context);
  jsc_value_object_define_property_data(
      global, state->functionName.c_str(),
      static_cast<JSCValuePropertyFlags>(JSC_VALUE_PROPERTY_CONFIGURABLE), function);
  g_object_unref(global);
  g_object_unref(function);
  g_object_unref(context);
}

// Each page asks for its socket as it is made, well before its first document's script runs.
void onPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  web_process::requestPageSocket(page);
  web_process::relayPageConsole(page);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, GVariant* startData) {
  if (!startData || !g_variant_is_of_type(startData, G_VARIANT_TYPE(kStartDataType))) return;
  const char* name = nullptr;
  const char* key = nullptr;
  g_variant_get(startData, "(&s&s)", &name, &key);
  if (!name || !*name || !key || !*key) return;
  state = new ModuleState{name, std::string(key) + '\n',
                          webkit_script_world_new_with_name("tesvine-origin"), extension};
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(onWindowObjectCleared), nullptr);
  g_signal_connect(extension, "page-created", G_CALLBACK(onPageCreated), nullptr);
}
