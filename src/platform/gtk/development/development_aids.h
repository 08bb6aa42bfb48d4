#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace tesvine::platform::gtk {

// Gives a web view whose developer tools are on (the development flavour's) the aids for the
// page's author: the page's console on stderr (page_console.h), the reload and inspector keys
// (development_keys.h) and the patience with a development server that is not up yet
// (dev_server_retry.h). They go when the view is destroyed. `invokeKey` never reaches stderr.
void attachDevelopmentAids(WebKitWebView* view, const std::string& invokeKey);

}  // namespace tesvine::platform::gtk
