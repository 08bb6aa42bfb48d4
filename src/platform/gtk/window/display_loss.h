#pragma once
// What happens when the window system goes away under a running shell.

namespace tesvine::platform::gtk {

// On X11, makes the loss of the display connection end the process like any other failure
// on the main thread: one line on stderr naming the display, stdout flushed, exit code 101.
// (Left alone, the toolkit ends the process with 1 and a terse note.) Call once after GTK is
// initialised; other window systems are left as the toolkit handles them.
void endProcessWhenTheDisplayIsLost();

}  // namespace tesvine::platform::gtk
