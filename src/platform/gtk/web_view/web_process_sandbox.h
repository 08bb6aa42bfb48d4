#pragma once
// The engine's sandbox around its web processes: each one runs under bubblewrap, in mount,
// PID, IPC, UTS and network namespaces of its own with a seccomp filter, and reaches the
// session bus only through a filtering proxy (xdg-dbus-proxy). It then sees the system's
// libraries and little else: not the user's home, not the profile folder (the network
// process keeps cookies and storage, the UI process writes downloads).

#include <webkit2/webkit2.h>

namespace tesvine::platform::gtk {

// Starts finding out, in the background, what webProcessSandboxAvailable answers.
void startSandboxProbe();

// Whether the engine can start sandboxed web processes on this machine: both helpers are
// where the engine runs them from, and bubblewrap can make the namespaces. Asked of the
// machine once per process; the first call that finds it cannot says why on stderr.
bool webProcessSandboxAvailable();

// Turns the sandbox on for a context that has started no web process yet, with the shell's
// web-process module readable inside it. Where the machine cannot sandbox, changes nothing:
// the web processes then run as plain children of the shell.
void containWebProcesses(WebKitWebContext* context);

}  // namespace tesvine::platform::gtk
