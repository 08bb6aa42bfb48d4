#pragma once
// The entry into the GTK backend for code that must not see toolkit headers.

#include <memory>

#include "platform/platform.h"

namespace tesvine::platform::gtk {

// Makes the backend on the calling thread, which becomes the main thread. GTK starts when
// start-up opens the event loop; a missing display is a failure of that step.
std::unique_ptr<Platform> createGtkPlatform();

}  // namespace tesvine::platform::gtk
