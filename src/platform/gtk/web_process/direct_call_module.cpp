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

#include <JavaScriptCore/JavaScript.h>
#include <jsc/jsc.h>
#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gtk/direct_call/direct_call_frames.h"
#include "platform/gtk/direct_call/direct_call_wire.h"
#include "platform/gtk/web_process/page_answer.h"
#include "platform/gtk/web_process/page_console.h"
#include "platform/gtk/web_process/page_documents.h"
#include "platform/gtk/web_process/page_sockets.h"
#include "platform/gtk/web_process/page_values.h"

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
  auto* callback = static_cast<web_process::HeldObject*>(data);
  WebKitUserMessage* reply =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr);
  // An empty or missing reply is no answer: the shell gives none when the view went or the
  // key was wrong.
  GVariant* parameters = reply ? webkit_user_message_get_parameters(reply) : nullptr;
  if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_BYTESTRING)) {
    web_process::answerPage(*callback, bytesOf(parameters), false, nullptr);
  } else if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE(kReplyWithBytesType))) {
    GVariant* text = g_variant_get_child_value(parameters, 0);
    GVariant* raw = g_variant_get_child_value(parameters, 1);
    const std::string_view rawBytes = bytesOf(raw);
    std::uint8_t* place = nullptr;
    JSContextRef context = callback->context();
    // Held: making the answer's text may collect what nothing holds.
    const web_process::HeldObject buffer(
        context, web_process::newPageBuffer(context, rawBytes.size(), &place));
    if (buffer && !rawBytes.empty()) std::memcpy(place, rawBytes.data(), rawBytes.size());
    web_process::answerPage(*callback, bytesOf(text), false, buffer.get());
    g_variant_unref(text);
    g_variant_unref(raw);
  }
  if (reply) g_object_unref(reply);
  delete callback;
}

// The bytes `buffer` holds from `offset` on, `length` of them; none when they are not all
// there (a buffer detached since, or numbers the sender would never pass). An empty payload
// takes the scheme: on the socket, a call with no bytes is a call without a raw payload.
std::optional<std::string_view> bodyOf(JSContextRef context, JSValueRef buffer, JSValueRef offset,
                                       JSValueRef length) {
  if (JSValueGetTypedArrayType(context, buffer, nullptr) != kJSTypedArrayTypeArrayBuffer ||
      !JSValueIsNumber(context, offset) || !JSValueIsNumber(context, length)) {
    return std::nullopt;
  }
  JSObjectRef object = JSValueToObject(context, buffer, nullptr);
  if (!object) return std::nullopt;
  const double start = JSValueToNumber(context, offset, nullptr);
  const double count = JSValueToNumber(context, length, nullptr);
  const auto* data =
      static_cast<const char*>(JSObjectGetArrayBufferBytesPtr(context, object, nullptr));
  const std::size_t size = JSObjectGetArrayBufferByteLength(context, object, nullptr);
  if (!data || !(start >= 0 && count > 0 && start + count <= static_cast<double>(size)) ||
      start != static_cast<double>(static_cast<std::size_t>(start)) ||
      count != static_cast<double>(static_cast<std::size_t>(count))) {
    return std::nullopt;
  }
  return std::string_view(data + static_cast<std::size_t>(start), static_cast<std::size_t>(count));
}

// The function object given, if `value` is one.
JSObjectRef functionOf(JSContextRef context, JSValueRef value) {
  if (!JSValueIsObject(context, value)) return nullptr;
  JSObjectRef object = JSValueToObject(context, value, nullptr);
  return object && JSObjectIsFunction(context, object) ? object : nullptr;
}

// The call as a user message, for a page without a socket; false when the page is gone.
bool sendAsMessage(const DocumentBinding& binding, JSContextRef context, JSStringRef text,
                   JSObjectRef callback) {
  WebKitWebPage* page = webkit_web_extension_get_page(state->extension, binding.pageId);
  if (!page) return false;
  auto* wire = new std::string(binding.head);
  web_process::appendUtf8(*wire, text);
  GVariant* parameters = g_variant_new_from_data(
      G_VARIANT_TYPE_BYTESTRING, wire->data(), wire->size(), TRUE,
      [](gpointer owned) { delete static_cast<std::string*>(owned); }, wire);
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(kCallMessage, parameters),
                                       nullptr, onReply,
                                       new web_process::HeldObject(context, callback));
  return true;
}

// (text, onReply) or, for a raw payload, (text, onReply, buffer, offset, length); or
// (deliver, deliverRun, answer), the functions the document's bridge hands over for the shell's
// events and channel messages: deliver(kind, text, buffer) for one, and for several that came
// together deliverRun(kinds, stop, text, buffer, text, buffer, ...), a kind character each,
// undefined for a push without bytes, and `stop` an empty array that gets a length once the
// rest is to go nowhere. The replies of calls whose onReply is `answer` come that way too, of
// kind "r", in the order the shell sent them among the pushes.
bool sendCall(JSContextRef context, const DocumentBinding& binding, std::size_t count,
              const JSValueRef arguments[]) {
  if (count == 0) return false;
  JSObjectRef first = functionOf(context, arguments[0]);
  if (first && count <= 3) {
    JSObjectRef deliverRun = count >= 2 ? functionOf(context, arguments[1]) : nullptr;
    JSObjectRef answer = count == 3 ? functionOf(context, arguments[2]) : nullptr;
    if ((count >= 2 && !deliverRun) || (count == 3 && !answer)) return false;
    web_process::setDeliveryFunctions(binding.pageId, binding.document, context, first, deliverRun,
                                      answer);
    return true;
  }
  if (count < 2 || !JSValueIsString(context, arguments[0])) return false;
  JSObjectRef callback = functionOf(context, arguments[1]);
  if (!callback) return false;
  std::optional<std::string_view> body;
  if (count >= 5) {
    body = bodyOf(context, arguments[2], arguments[3], arguments[4]);
    if (!body) return false;
  }
  JSStringRef text = JSValueToStringCopy(context, arguments[0], nullptr);
  if (!text) return false;
  // Room for the frame's header, then its text, written once, where it is sent from.
  std::string frame(kFrameHeaderBytes, '\0');
  frame += binding.head;
  web_process::appendUtf8(frame, text);
  bool sent = web_process::sendOnPageSocket(binding.pageId, frame,
                                            body.value_or(std::string_view()), context, callback);
  // A raw payload travels on the socket only; without one the sender takes the scheme.
  if (!sent && !body) sent = sendAsMessage(binding, context, text, callback);
  JSStringRelease(text);
  return sent;
}

JSValueRef onDirectCall(JSContextRef context, JSObjectRef function, JSObjectRef, size_t count,
                        const JSValueRef arguments[], JSValueRef*) {
  const auto* binding = static_cast<const DocumentBinding*>(JSObjectGetPrivate(function));
  return JSValueMakeBoolean(context, binding && sendCall(context, *binding, count, arguments));
}

// The class of the page-world functions: each holds its document's binding.
JSClassRef directCallClass() {
  static JSClassRef made = [] {
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.callAsFunction = onDirectCall;
    definition.finalize = [](JSObjectRef object) {
      delete static_cast<DocumentBinding*>(JSObjectGetPrivate(object));
    };
    return JSClassCreate(&definition);
  }();
  return made;
}

void onWindowObjectCleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  JSCContext* scripts = webkit_frame_get_js_context(frame);
  // The frame shows the new document by now, so its origin is the one to keep.
  auto* binding =
      new DocumentBinding{webkit_web_page_get_id(page), state->keyLine + originOf(frame) + '\n', 0};
  // As document_origin.h holds a document to a URL: its protocol and host.
  binding->document = web_process::startDocument(
      page, scripts, locationOf(frame, "protocol") + "//" + locationOf(frame, "host"));
  g_object_unref(scripts);
  JSGlobalContextRef context = web_process::pageWorldOf(frame);
  if (!context) {
    delete binding;
    return;
  }
  JSObjectRef function = JSObjectMake(context, directCallClass(), binding);
  // Deletable, so the page's bridge script can take it out of the page's sight before any
  // page script runs.
  JSStringRef name = JSStringCreateWithUTF8CString(state->functionName.c_str());
  JSObjectSetProperty(context, JSContextGetGlobalObject(context), name, function,
                      kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontEnum, nullptr);
  JSStringRelease(name);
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
