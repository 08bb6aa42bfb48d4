#include "platform/gtk/web_process/page_answer.h"

#include <cstring>
#include <string>

namespace tesvine::platform::gtk::web_process {

// The engine will not wrap memory of ours in a buffer, but it gives out where the bytes of a
// buffer it made are, and they stay there: such a buffer is filled in place, with no copy.
JSCValue* newPageBuffer(JSCContext* context, std::size_t length, std::uint8_t** data) {
  *data = nullptr;
  JSCValue* array = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, length);
  if (!array) return nullptr;
  JSCValue* buffer =
      jsc_value_is_typed_array(array) ? jsc_value_typed_array_get_buffer(array) : nullptr;
  g_object_unref(array);
  if (!buffer) return nullptr;
  gsize size = 0;
  void* bytes = jsc_value_array_buffer_get_data(buffer, &size);
  if (size != length || (length > 0 && !bytes)) {
    g_object_unref(buffer);
    return nullptr;
  }
  *data = static_cast<std::uint8_t*>(bytes);
  return buffer;
}

JSCValue* newPageString(JSCContext* context, std::string_view text) {
  // The engine makes its string from the bytes before this returns: they need not be copied
  // to stay put for it.
  GBytes* bytes = g_bytes_new_static(text.data(), text.size());
  JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  return value;
}

namespace {

// `terminated`: a NUL follows the text, so the engine can read it as a C string.
void callWith(JSCValue* callback, std::string_view text, bool terminated, JSCValue* buffer) {
  if (text.empty()) return;
  JSCValue* returned = nullptr;
  if (terminated && std::memchr(text.data(), 0, text.size()) == nullptr) {
    // As a string argument of the call itself, so the engine makes no wrapper for it.
    returned = buffer ? jsc_value_function_call(callback, G_TYPE_STRING, text.data(),
                                                JSC_TYPE_VALUE, buffer, G_TYPE_NONE)
                      : jsc_value_function_call(callback, G_TYPE_STRING, text.data(), G_TYPE_NONE);
  } else {
    // A text with NUL characters in it must arrive whole, not cut short at the first.
    JSCValue* answer = newPageString(jsc_value_get_context(callback), text);
    returned = buffer ? jsc_value_function_call(callback, JSC_TYPE_VALUE, answer, JSC_TYPE_VALUE,
                                                buffer, G_TYPE_NONE)
                      : jsc_value_function_call(callback, JSC_TYPE_VALUE, answer, G_TYPE_NONE);
    g_object_unref(answer);
  }
  if (returned) g_object_unref(returned);
}

}  // namespace

void answerPage(JSCValue* callback, const std::string& text, JSCValue* buffer) {
  callWith(callback, text, true, buffer);
}

void answerPage(JSCValue* callback, std::string_view text, JSCValue* buffer) {
  callWith(callback, text, false, buffer);
}

}  // namespace tesvine::platform::gtk::web_process
