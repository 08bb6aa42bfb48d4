#pragma once
// Downloads the user can see. Without this the engine saves an attachment silently and drops
// a response it cannot display; here every download gets a row in a small "Downloads"
// window with its progress, is saved under the user's download folder (XDG, as
// g_get_user_special_dir reports it, else ~/Downloads) under a name that replaces no
// existing file, and ends with "Open" and "Show in folder", or with the reason it failed.

#include <webkit2/webkit2.h>

#include "platform/gtk/gtk_event_loop.h"

namespace tesvine::platform::gtk {

// Follows the downloads of `context`; once per context, later calls do nothing. Main thread.
void followDownloads(GtkEventLoop& loop, WebKitWebContext* context);

// Takes a response decision: a response the engine cannot display becomes a download.
// Returns false for one it leaves to the engine.
bool downloadWhatCannotBeShown(WebKitPolicyDecision* decision);

}  // namespace tesvine::platform::gtk
