#!/usr/bin/env python3
"""The layer check catches includes that climb and lets the rest through."""
import pathlib
import subprocess
import sys
import tempfile

CHECK = pathlib.Path(__file__).resolve().parents[2] / "tools" / "check-layers"

CASES = [
    # (file, include, climbs)
    ("support/a.cpp", "context/b.h", True),
    ("context/a.cpp", "bridge/page_scripts.h", True),
    ("host/a.h", "bridge/command_group.h", True),
    ("bridge/a.cpp", "commands/event/event_name.h", True),
    ("commands/event/a.cpp", "window/labels.h", True),
    ("window/a.cpp", "lib/startup.h", True),
    ("lib/a.cpp", "platform/gtk/gtk_platform.h", True),
    ("platform/a.h", "context/window_settings.h", True),
    ("platform/gtk/a.cpp", "host/app_core.h", True),
    ("platform/gtk/a.cpp", "platform/headless/headless_platform.h", True),
    ("extra/a.cpp", "support/url.h", True),
    ("platform/cocoa/a.cpp", "platform/platform.h", True),
    ("platform/windows/a.cpp", "platform/gtk/gtk_platform.h", True),
    ("platform/windows/a.cpp", "window/window_icon.h", True),
    ("platform/gtk/web_process/a.cpp", "platform/gtk/web_view/gtk_native_web_view.h", True),
    ("platform/gtk/web_process/a.cpp", "platform/gtk/direct_call/direct_call_socket.h", True),
    ("platform/gtk/web_view/a.cpp", "platform/gtk/web_process/page_sockets.h", True),
    ("platform/gtk/attic/a.cpp", "platform/gtk/glib/glib_signals.h", True),
    ("bridge/a.cpp", "host/app_core.h", False),
    ("commands/menu/a.cpp", "commands/event/event_name.h", False),
    ("lib/a.cpp", "window/window_assembly.h", False),
    ("platform/gtk/a.cpp", "platform/gtk/b.h", False),
    ("platform/gtk/a.cpp", "platform/native_window.h", False),
    ("platform/gtk/web_view/a.cpp", "platform/gtk/direct_call/direct_call_socket.h", False),
    ("platform/gtk/web_process/a.cpp", "platform/gtk/direct_call/direct_call_wire.h", False),
    ("platform/gtk/web_process/a.cpp", "platform/gtk/direct_call/direct_call_frames.h", False),
    ("platform/gtk/web_process/a.cpp", "platform/gtk/web_process/page_sockets.h", False),
    ("platform/windows/a.cpp", "platform/windows/wide_text.h", False),
    ("platform/windows/webview2/a.cpp", "platform/windows/win32_platform.h", False),
    ("windows_main.cpp", "platform/windows/win32_platform.h", False),
    ("main.cpp", "platform/gtk/create_platform.h", False),
    ("commands/path/a.cpp", "command_scripts_data.h", False),
]


def run_case(file: str, include: str) -> int:
    with tempfile.TemporaryDirectory() as root:
        path = pathlib.Path(root) / "src" / file
        path.parent.mkdir(parents=True)
        path.write_text(f'#include "{include}"\n')
        return subprocess.run([sys.executable, str(CHECK), root], capture_output=True).returncode


def main() -> int:
    wrong = []
    for file, include, climbs in CASES:
        code = run_case(file, include)
        if (code != 0) != climbs:
            wrong.append(f"{file} including {include}: exit {code}, expected {'failure' if climbs else 'success'}")
    print("\n".join(wrong) or "every case as expected")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
