#pragma once
// The entry into the GTK backend for code that must not see toolkit headers.

#include <memory>

#include "platform/platform.h"

namespace tesvine::platform::gtk {

// Initialises GTK on the calling thread, which becomes the main thread. Null when no
// display can be opened.
std::unique_ptr<Platform> createGtkPlatform();

}  // namespace tesvine::platform::gtk
