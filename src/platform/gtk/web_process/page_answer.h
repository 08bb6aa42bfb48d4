#pragma once
// Hands a reply to the page's callback, whichever way it came.

#include <jsc/jsc.h>

#include <cstddef>

namespace tesvine::platform::gtk::web_process {

// Runs `callback` with the reply's text, and with raw bytes beside it in base64 when
// `bytes` is not null. An empty text is no answer: the callback does not run.
void answerPage(JSCValue* callback, const char* text, std::size_t textLength, const char* bytes,
                std::size_t bytesLength);

}  // namespace tesvine::platform::gtk::web_process
