#pragma once
// Hands a reply to the page's callback, whichever way it came.

#include <string_view>

#include "platform/gtk/web_process/page_values.h"

namespace tesvine::platform::gtk::web_process {

// Runs `callback` with the reply's text, and with `buffer` (an ArrayBuffer) beside it when that
// is not null, in one call. `terminated`: a NUL follows the text in memory. An empty text is no
// answer: the callback does not run. Runs page script.
void answerPage(const HeldObject& callback, std::string_view text, bool terminated,
                JSObjectRef buffer);

}  // namespace tesvine::platform::gtk::web_process
