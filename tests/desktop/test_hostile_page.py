"""A hostile server-list page against the real program: window.external
called with no arguments, a hundred thousand, ten megabytes, values of every
script type and lone surrogates; a second game opened from inside the
first one's effect (the page window going hidden); and calls from the
page's unload handlers while the launcher closes. The client stays up and
answering, a hover still lights the launcher's close button, and the end is
a clean one.

Run as: python3 test_hostile_page.py <path to lumioveyra> <repo root>
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop_support import run_tests, wait_until  # noqa: E402
from game_support import TITLE, WORK_AREA, toolbar  # noqa: E402
from test_launcher_window import (CLOSE, HEIGHT, ON_SKIN, PAGE, QUESTION_TITLE, WIDTH, X, Y,  # noqa: E402
                                  centre, on_screen)
from test_web_boundary import ACCESS_PATH, Portal  # noqa: E402

HOSTILE_CALLS = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>list</title></head>
<body style="margin:0;background:#1b1530">
<button id="play" style="width:200px;height:60px" onclick="play()">play</button>
<script>
  var ext = window.external, results = [];
  function attempt(name, call) {
    try { call(); results.push(name + ':ok'); } catch (e) { results.push(name + ':' + e.name); }
  }
  attempt('none', function () { ext.WD_JAPI(); });
  attempt('many', function () { ext.WD_JAPI.apply(ext, new Array(100000).fill('getApiVersion')); });
  attempt('huge', function () { ext.WD_JAPI('getApiVersion', 'x'.repeat(10 * 1024 * 1024)); });
  attempt('values', function () {
    ext.WD_JAPI({a: 1}, [1, [2]], function () {}, null, undefined, 42, -0, NaN, Infinity, 1e308, true);
  });
  attempt('surrogates', function () { ext.WD_JAPI('\\ud800', 'a\\udc00b', '\\udfff\\ud800'); });
  attempt('objects as names', function () { ext.WD_JAPI([], {}); });
  attempt('unknown', function () { ext.NoSuchMethod(1, 2); });
  var api = '';
  attempt('still answers', function () { api = ext.WD_JAPI('getApiVersion'); });
  new Image().src = '/report?api=' + encodeURIComponent(api) + '&results=' + encodeURIComponent(results.join(','));

  // A second game asked for while the first one hides this page.
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) ext.WD_JAPI('OpenGame', location.origin + '/game/play|s|again');
  });
  function play() { ext.WD_JAPI('OpenGame', location.origin + '/game/play|s|first'); }
  // Calls while the launcher closes.
  window.addEventListener('beforeunload', function () {
    ext.WD_JAPI('OpenGame', location.origin + '/game/play|s|unload');
    ext.WD_JAPI('getApiVersion');
  });
  window.addEventListener('unload', function () {
    ext.WD_JAPI('openPay', location.origin + '/pay/');
    ext.WD_JAPI('getApiVersion', 'x'.repeat(1024 * 1024));
  });
</script>
</body></html>
"""


def games(desktop, program, launcher):
    return [w for w in program.windows(TITLE) if w != launcher and desktop.geometry(w) == WORK_AREA]


def test_hostile_calls_leave_the_client_alive_answering_and_ending_cleanly(desktop, binary):
    portal = Portal(page={ACCESS_PATH: HOSTILE_CALLS})
    try:
        program = desktop.start(binary, files={"servers.ini": portal.servers_ini(),
                                               "static.ini": "[vy]\r\nfilename=10001_8888.exe\r\n"})
        launcher = program.main_window(TITLE)
        wait_until(lambda: desktop.geometry(launcher) == (X, Y, WIDTH, HEIGHT), "the launcher in its place")
        wait_until(lambda: portal.reports, "the page's report", timeout=60)
        report = portal.reports[0]
        assert report.get("api") == ["1"], report
        assert program.running()

        # Still answering the user: the close button lights under the mouse.
        close_box = (*on_screen(CLOSE[:2]), 28, 28)
        desktop.move_mouse(*on_screen(ON_SKIN))
        normal = desktop.screenshot("hostile-normal")
        desktop.move_mouse(*centre(CLOSE))
        wait_until(lambda: desktop.crop_rgb(desktop.screenshot("hostile-hover"), *close_box) !=
                   desktop.crop_rgb(normal, *close_box), "the close button to light up", timeout=10)

        # One game, however often the page asks while it goes.
        desktop.click(*on_screen((PAGE[0] + 100, PAGE[1] + 30)))
        game = wait_until(lambda: next(iter(games(desktop, program, launcher)), None), "the game window",
                          timeout=20)
        time.sleep(2)
        assert games(desktop, program, launcher) == [game]
        assert program.running()

        # Back to the launcher, then its end: the unload handlers' calls
        # reach a client that is going, and it goes cleanly.
        desktop.click(*toolbar(WORK_AREA[2])["close"])
        box = wait_until(lambda: program.windows(QUESTION_TITLE), "the question on leaving the game")[0]
        desktop.key(box, "Return")
        wait_until(lambda: launcher in program.windows(TITLE), "the launcher back")
        desktop.key(launcher, "alt+F4")
        assert program.wait_exit(timeout=20) == 0
    finally:
        portal.close()


if __name__ == "__main__":
    sys.exit(run_tests([test_hostile_calls_leave_the_client_alive_answering_and_ending_cleanly]))
