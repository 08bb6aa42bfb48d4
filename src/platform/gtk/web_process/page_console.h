#pragma once
// The development flavour's console relay: every console message of a page (the console's
// functions, uncaught errors, the engine's own notes) goes to the page's view in the shell,
// which writes it to its stderr, once the view has said it wants them (page_console_wire.h).

#include <webkit2/webkit-web-extension.h>

namespace tesvine::platform::gtk::web_process {

// From now on for as long as `page` lives.
void relayPageConsole(WebKitWebPage* page);

}  // namespace tesvine::platform::gtk::web_process
