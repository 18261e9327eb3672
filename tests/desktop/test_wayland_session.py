"""The program in a Wayland session: weston's headless compositor with
Xwayland. The program runs its windows on X11 through Xwayland by itself
(nothing from outside sets GDK_BACKEND): its launcher and server-list page
window are X11 windows there, at their sizes, and the server list loads.
weston's own desktop shell places X11 windows itself, so where they land is
the shell's choice, not the program's.

Run as: python3 test_wayland_session.py <path to lumioveyra> <repo root>
"""

import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import game_support  # noqa: E402
from desktop_support import PAGE_SIZE, SCREEN_HEIGHT, SCREEN_WIDTH, Desktop, run_tests, wait_until  # noqa: E402

LAUNCHER_SIZE = (1200, 800)


class WestonDesktop(Desktop):
    """weston --backend=headless-backend.so --xwayland: a Wayland session whose
    X clients run on Xwayland, managed by weston's own X window manager."""

    def _start_server(self):
        self.runtime = tempfile.mkdtemp(prefix="lv-wayland-")
        log = os.path.join(self.runtime, "weston.log")
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        env.pop("DISPLAY", None)
        self.spawn(["weston", "--backend=headless-backend.so", "--xwayland", "--socket=wayland-lv",
                    f"--width={SCREEN_WIDTH}", f"--height={SCREEN_HEIGHT}", "--idle-time=0", f"--log={log}"],
                   env=env)

        def display():
            if os.path.exists(log):
                with open(log) as f:
                    found = re.search(r"xserver listening on display (:\d+)", f.read())
                    return found and found.group(1)
            return None
        self.display = wait_until(display, "Xwayland's display", timeout=20)
        self.env = {k: v for k, v in os.environ.items() if k not in ("XAUTHORITY", "GDK_BACKEND")}
        self.env.update(DISPLAY=self.display, WAYLAND_DISPLAY="wayland-lv", XDG_RUNTIME_DIR=self.runtime,
                        XDG_SESSION_TYPE="wayland", NO_AT_BRIDGE="1")

    def _start_window_manager(self):
        # Xwayland starts with its first client; weston's X window manager comes with it.
        self._run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)

    def close(self):
        super().close()
        shutil.rmtree(self.runtime, ignore_errors=True)


def test_the_launcher_and_its_server_list_open_on_xwayland(desktop, binary):
    site = game_support.Site(desktop.repo_root)
    try:
        # Found through the X server at all: the windows are Xwayland's.
        program, launcher = game_support.start(desktop, binary, site)  # waits for the server list to load
        assert desktop.geometry(launcher)[2:] == LAUNCHER_SIZE, desktop.geometry(launcher)
        window, geometry = wait_until(program.page_window, "the server list's page window", timeout=20)
        assert geometry[2:] == PAGE_SIZE, geometry
        assert program.running()
    finally:
        desktop.close_programs()
        site.close()


if __name__ == "__main__":
    sys.exit(run_tests([test_the_launcher_and_its_server_list_open_on_xwayland], desktop_class=WestonDesktop))
