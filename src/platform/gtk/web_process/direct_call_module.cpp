// Loaded by the web engine into each of its web processes. It gives the top document's page
// world one function that sends a call straight to the shell, with a reply:
//
//   <name>(text, onReply) -> true when sent
//
// onReply(text) gets the reply's text, and onReply(text, base64) an answer of raw bytes.
//
// This replaces the two event hops through the bridge's script world that a call otherwise
// takes, while keeping what those hops are for: the key is written here, never into the
// page world, and the origin is read here, from a script world of the module's own where
// page script cannot change what `location` says. Child frames get no function, as they get
// no bridge world.
//
// The module is built without the sanitizers: the web process that loads it is not.

#include <jsc/jsc.h>
#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/gtk/direct_call_wire.h"

namespace {

using namespace tesvine::platform::gtk::direct_call;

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
  std::string origin;
};

void freeBinding(gpointer data) {
  delete static_cast<DocumentBinding*>(data);
}

// The origin of the document the frame shows now, as a world of our own reads it.
std::string originOf(WebKitFrame* frame) {
  std::string origin;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, state->originWorld);
  if (!context) return origin;
  JSCValue* location = jsc_context_get_value(context, "location");
  if (location && jsc_value_is_object(location)) {
    JSCValue* value = jsc_value_object_get_property(location, "origin");
    if (value && jsc_value_is_string(value)) {
      char* text = jsc_value_to_string(value);
      origin = text;
      g_free(text);
    }
    if (value) g_object_unref(value);
  }
  if (location) g_object_unref(location);
  g_object_unref(context);
  return origin;
}

// The text of a byte string, for the page.
JSCValue* textOf(JSCContext* context, GVariant* byteString) {
  gsize length = 0;
  const void* bytes = g_variant_get_fixed_array(byteString, &length, sizeof(char));
  GBytes* text = g_bytes_new(bytes, length);
  JSCValue* value = jsc_value_new_string_from_bytes(context, text);
  g_bytes_unref(text);
  return value;
}

// Raw bytes for the page in base64, which the page decodes into a buffer natively. The web
// process refuses to give out a pointer into script memory, so no buffer can be filled here.
JSCValue* base64Of(JSCContext* context, GVariant* byteString) {
  gsize length = 0;
  const void* bytes = g_variant_get_fixed_array(byteString, &length, 1);
  char* text = g_base64_encode(static_cast<const guchar*>(bytes), length);
  JSCValue* value = jsc_value_new_string(context, text);
  g_free(text);
  return value;
}

void onReply(GObject* source, GAsyncResult* result, gpointer data) {
  auto* callback = static_cast<JSCValue*>(data);
  JSCContext* context = jsc_value_get_context(callback);
  WebKitUserMessage* reply =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr);
  // An empty or missing reply is no answer: the shell gives none when the view went or the
  // key was wrong.
  GVariant* parameters = reply ? webkit_user_message_get_parameters(reply) : nullptr;
  JSCValue* answer = nullptr;
  JSCValue* bytes = nullptr;
  if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_BYTESTRING)) {
    if (g_variant_get_size(parameters) > 0) answer = textOf(context, parameters);
  } else if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE(kReplyWithBytesType))) {
    GVariant* text = g_variant_get_child_value(parameters, 0);
    GVariant* raw = g_variant_get_child_value(parameters, 1);
    answer = textOf(context, text);
    bytes = base64Of(context, raw);
    g_variant_unref(text);
    g_variant_unref(raw);
  }
  if (answer) {
    JSCValue* returned =
        bytes ? jsc_value_function_call(callback, JSC_TYPE_VALUE, answer, JSC_TYPE_VALUE, bytes,
                                        G_TYPE_NONE)
              : jsc_value_function_call(callback, JSC_TYPE_VALUE, answer, G_TYPE_NONE);
    if (returned) g_object_unref(returned);
    g_object_unref(answer);
  }
  if (bytes) g_object_unref(bytes);
  if (reply) g_object_unref(reply);
  g_object_unref(callback);
}

gboolean sendCall(GPtrArray* arguments, gpointer data) {
  auto* binding = static_cast<DocumentBinding*>(data);
  if (arguments->len < 2) return FALSE;
  auto* text = static_cast<JSCValue*>(g_ptr_array_index(arguments, 0));
  auto* callback = static_cast<JSCValue*>(g_ptr_array_index(arguments, 1));
  if (!jsc_value_is_string(text) || !jsc_value_is_function(callback)) return FALSE;
  WebKitWebPage* page = webkit_web_extension_get_page(state->extension, binding->pageId);
  if (!page) return FALSE;
  const std::string& origin = binding->origin;

  GBytes* call = jsc_value_to_string_as_bytes(text);
  gsize callLength = 0;
  const void* callBytes = g_bytes_get_data(call, &callLength);
  const gsize length = state->keyLine.size() + origin.size() + 1 + callLength;
  auto* wire = static_cast<char*>(g_malloc(length));
  char* at = wire;
  std::memcpy(at, state->keyLine.data(), state->keyLine.size());
  at += state->keyLine.size();
  std::memcpy(at, origin.data(), origin.size());
  at += origin.size();
  *at++ = '\n';
  if (callLength > 0) std::memcpy(at, callBytes, callLength);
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
  auto* binding = new DocumentBinding{webkit_web_page_get_id(page), originOf(frame)};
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
}
