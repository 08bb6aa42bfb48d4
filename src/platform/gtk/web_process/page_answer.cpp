#include "platform/gtk/web_process/page_answer.h"

#include <cstring>
#include <string>

namespace tesvine::platform::gtk::web_process {

void answerPage(JSCValue* callback, const char* text, std::size_t textLength, const char* bytes,
                std::size_t bytesLength) {
  if (textLength == 0) return;
  // The web process refuses to give out a pointer into script memory, so no buffer can be
  // filled here: the page decodes the base64 into one natively.
  char* base64 =
      bytes ? g_base64_encode(reinterpret_cast<const guchar*>(bytes), bytesLength) : nullptr;
  JSCValue* returned = nullptr;
  if (std::memchr(text, 0, textLength) == nullptr) {
    // As a string argument of the call itself, so the engine makes no wrapper for it.
    const std::string answer(text, textLength);
    returned = base64
                   ? jsc_value_function_call(callback, G_TYPE_STRING, answer.c_str(), G_TYPE_STRING,
                                             base64, G_TYPE_NONE)
                   : jsc_value_function_call(callback, G_TYPE_STRING, answer.c_str(), G_TYPE_NONE);
  } else {
    // A text with NUL characters in it must arrive whole, not cut short at the first.
    GBytes* whole = g_bytes_new(text, textLength);
    JSCValue* answer = jsc_value_new_string_from_bytes(jsc_value_get_context(callback), whole);
    g_bytes_unref(whole);
    returned = base64 ? jsc_value_function_call(callback, JSC_TYPE_VALUE, answer, G_TYPE_STRING,
                                                base64, G_TYPE_NONE)
                      : jsc_value_function_call(callback, JSC_TYPE_VALUE, answer, G_TYPE_NONE);
    g_object_unref(answer);
  }
  g_free(base64);
  if (returned) g_object_unref(returned);
}

}  // namespace tesvine::platform::gtk::web_process
