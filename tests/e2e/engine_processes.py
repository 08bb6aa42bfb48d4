"""The engine's processes under a shell, read from /proc, and whether they are sandboxed."""

import os
import re
import subprocess

BUBBLEWRAP = "/usr/bin/bwrap"
BUS_PROXY = "/usr/bin/xdg-dbus-proxy"
# What /proc/<pid>/stat names the engine's web process (its name cut to 15 characters).
WEB_PROCESS = "WebKitWebProces"
NETWORK_PROCESS = "WebKitNetworkPr"


def sandbox_unavailable():
    """Why this machine cannot sandbox web processes, found the way the shell finds it
    (bubblewrap asked for the engine's namespaces), or None when it can."""
    for path in (BUBBLEWRAP, BUS_PROXY):
        if not os.access(path, os.X_OK):
            return f"{path} is missing"
    done = subprocess.run(
        [BUBBLEWRAP, "--unshare-pid", "--unshare-ipc", "--unshare-uts", "--unshare-net",
         "--ro-bind", "/", "/", "--proc", "/proc", "--dev", "/dev", "true"],
        stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=30)
    if done.returncode != 0:
        return f"bubblewrap cannot make its namespaces: {done.stderr.strip()}"
    return None


def processes():
    """pid -> (name, state, parent pid, process group) of every process still there."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                name, rest = f.read().split(" (", 1)[1].rsplit(") ", 1)
        except (OSError, ValueError, IndexError):
            continue
        state, parent, group = rest.split()[:3]
        found[int(entry)] = (name, state, int(parent), int(group))
    return found


def web_processes(shell_pid):
    """The shell's web processes: pid -> names of the processes between the shell and it."""
    return descendants_named(shell_pid, WEB_PROCESS)


def descendants_named(shell_pid, wanted):
    """The shell's descendants whose /proc name is wanted: pid -> names of the processes
    between the shell and each."""
    listed = processes()
    table = {pid: (name, parent) for pid, (name, _, parent, _) in listed.items()}
    found = {}
    for pid, (name, parent) in table.items():
        if name != wanted or listed[pid][1] == "Z":  # a killed one not yet reaped is gone
            continue
        between = []
        while parent in table and parent != shell_pid:
            between.append(table[parent][0])
            parent = table[parent][1]
        if parent == shell_pid:
            found[pid] = between
    return found


def mount_namespace(pid):
    return os.readlink(f"/proc/{pid}/ns/mnt")


def sees(pid, path):
    """Whether process pid finds path in its own view of the file system."""
    return os.path.lexists(f"/proc/{pid}/root{path}")


def maps_module(pid, file_name):
    with open(f"/proc/{pid}/maps") as f:
        return any(line.rstrip().endswith("/" + file_name) for line in f)


def socket_kinds_between(pid, other):
    """The kinds (ss's u_str, u_seq, ...) of the UNIX socket pairs with one end held by
    process pid and the other by process other."""
    listed = subprocess.run(["ss", "-x", "-a", "-p"], capture_output=True, text=True,
                            check=True, timeout=30).stdout
    ends = {}  # inode -> (kind, the peer's inode, the processes holding it)
    for line in listed.splitlines()[1:]:
        fields = line.split()
        if len(fields) >= 8:
            ends[fields[5]] = (fields[0], fields[7],
                               {int(holder) for holder in re.findall(r"pid=(\d+)", line)})
    return {kind for kind, peer, holders in ends.values()
            if pid in holders and peer in ends and other in ends[peer][2]}
