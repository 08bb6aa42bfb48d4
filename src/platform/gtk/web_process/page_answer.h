#pragma once
// Hands a reply to the page's callback, whichever way it came, and makes the buffers that the
// bytes of a reply are received into.

#include <jsc/jsc.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tesvine::platform::gtk::web_process {

// A new ArrayBuffer of `length` bytes in `context`, made by the engine (so it is the engine's
// own memory, which it lets us fill), and where its bytes are. Nothing of the page sees it
// until it is handed over. Null when the engine could not make one.
JSCValue* newPageBuffer(JSCContext* context, std::size_t length, std::uint8_t** data);

// A string of `context` holding `text` whole, NUL characters included.
JSCValue* newPageString(JSCContext* context, std::string_view text);

// Runs `callback` with the reply's text, and with `buffer` (an ArrayBuffer) beside it when
// that is not null, in one call and without a copy of the text. An empty text is no answer:
// the callback does not run.
void answerPage(JSCValue* callback, const std::string& text, JSCValue* buffer);
// The same for a text that no NUL follows.
void answerPage(JSCValue* callback, std::string_view text, JSCValue* buffer);

}  // namespace tesvine::platform::gtk::web_process
