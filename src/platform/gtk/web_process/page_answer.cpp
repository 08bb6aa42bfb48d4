/*
 * Makes the reply's text a string in the callback's own context and calls the page with one
 * argument, or two with a buffer.
 */
#include "platform/gtk/web_process/page_answer.h"

namespace tesvine::platform::gtk::web_process {

void answerPage(const HeldObject& callback, std::string_view text, bool terminated,
                JSObjectRef buffer) {
  if (text.empty() || !callback) return;
  const JSValueRef arguments[2] = {newPageString(callback.context(), text, terminated), buffer};
  callPage(callback, arguments, buffer ? 2 : 1);
}

}  // namespace tesvine::platform::gtk::web_process
