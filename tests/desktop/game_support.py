"""The demo site and the way to a game window, for the desktop tests of the
game window and what it holds. Python 3 standard library only."""

import json
import os
import subprocess
import sys
import urllib.request

from desktop_support import SCREEN_HEIGHT, SCREEN_WIDTH, wait_until

TITLE = "LumioVeyra"
RECOMMENDED_ENTER = (107, 285)  # the recommended server's button in the server-list page
ACCOUNT, TRIAL_ACCOUNT = "10001_8888.exe", "10002_8888.exe"  # the demo site's accounts
WORK_AREA = (0, 0, SCREEN_WIDTH, SCREEN_HEIGHT)  # openbox without a panel
CHAT_LIBRARY = "ChatDesk_gm.so"  # built beside the program
LEAVE_QUESTION = "退出提示"  # the question before the game window goes
PAY_PANEL = (SCREEN_WIDTH - 400, 40, 238, 270)  # the scan-to-pay panel in a maximised game window
PAY_CLOSE = (220, 15)  # its close button, in the panel
RESTORED = (33, 21, 1300, 688)  # the game window restored: where the window manager puts it


GAME_PAGE = "/game/play"


class Site:
    """The demo operator site on a free port of 127.0.0.1."""

    def __init__(self, repo_root):
        self.proc = subprocess.Popen([sys.executable, os.path.join(repo_root, "demo", "server.py"), "--port", "0"],
                                     stdout=subprocess.PIPE, text=True)
        self.base = f"http://127.0.0.1:{int(self.proc.stdout.readline().split()[1])}"

    def servers_ini(self):
        keys = ("site", "pay", "kefu", "portal", "log", "cs")
        return "[servers]\n" + "".join(f"{key}={self.base}\n" for key in keys)

    def get_json(self, path):
        with urllib.request.urlopen(self.base + path) as response:
            return json.load(response)

    def list_loads(self):
        """How often a server-list page has loaded and talked to its client."""
        return len(self.get_json("/game/s/hello/log"))

    def close(self):
        self.proc.terminate()
        self.proc.wait()


class Marks:
    """The marks the demo site's pages report (static/perf.js): each page's load
    event, and the frames an animated game page drew in five seconds."""

    def __init__(self, site):
        self.site = site

    def clear(self):
        self.site.get_json("/demo/perf/log?clear=1")

    def wait(self, event, page_prefix, timeout=30):
        def found():
            return next((m for m in self.site.get_json("/demo/perf/log")
                         if m["event"] == event and m.get("page", "").startswith(page_prefix)), None)
        return wait_until(found, f"the {event} mark of {page_prefix}", timeout=timeout, interval=0.02)


def start(desktop, binary, site, account=ACCOUNT, chat_library=False, env=None):
    """The program with its launcher up and its server list loaded; with the
    demo's chat library beside it on request."""
    loads = site.list_loads()
    libraries = [os.path.join(os.path.dirname(binary), CHAT_LIBRARY)] if chat_library else []
    program = desktop.start(binary, files={"servers.ini": site.servers_ini(),
                                           "static.ini": f"[vy]\r\nfilename={account}\r\n"},
                            libraries=libraries, env=env)
    launcher = program.main_window(TITLE)
    wait_until(lambda: site.list_loads() > loads, "the server list to load", timeout=20)
    return program, launcher


def page_window(program):
    """Waits for the server list's page to load; its window."""
    return wait_until(program.page_window, "the server-list page window", timeout=20)[0]


def open_game(desktop, program, launcher):
    """Picks the recommended server in the list, as a player does; the game window."""
    x, y, _, _ = desktop.geometry(page_window(program))
    desktop.click(x + RECOMMENDED_ENTER[0], y + RECOMMENDED_ENTER[1])
    return wait_until(lambda: next((w for w in program.windows(TITLE) if w != launcher and
                                    desktop.geometry(w) == WORK_AREA), None),
                      "the game window, maximised onto the work area", timeout=15)


def restore(desktop, game):
    """Restores the maximised game window with a double click on its free caption, as a player does."""
    desktop.click(600, 20, repeat=2)
    wait_until(lambda: desktop.geometry(game) == RESTORED, f"the restored window at {RESTORED}"
               f" (it is at {desktop.geometry(game)})")


def toolbar(width):
    """Centres of the toolbar's buttons for a window `width` wide (window coordinates)."""
    pay = width - 391
    server, clean = pay + 75 + 5, pay + 75 + 5 + 65 + 5
    boss = clean + 75 + 5
    minimise = boss + 65 + 8
    maximise = minimise + 25 + 3
    close = maximise + 25 + 3
    return {"pay": (pay + 37, 20), "server": (server + 32, 20), "clean": (clean + 37, 20),
            "minimise": (minimise + 12, 19), "maximise": (maximise + 12, 19), "close": (close + 12, 19),
            "activation": (width - 532 + 68, 20)}


def at(window_geometry, point):
    return window_geometry[0] + point[0], window_geometry[1] + point[1]


def qr_code_rect(panel):
    """Where the payment page draws its code, in a panel at `panel` (screen coordinates)."""
    return panel[0] + 70, panel[1] + 90, 90, 90


def qr_code_in(rgb):
    """Whether RGB bytes of the code's place show a code: black and white modules."""
    return min(rgb) < 60 and max(rgb) > 200
