"""The game window's panels and cache cleaner in the real program, against
the demo site: the activation panel centred above the game, binding and
closing it; the scan-to-pay panel below the caption, its new-window link in
the user's browser, following the window when it is restored, and closing;
the cache cleaner's spinner and success box, after which a cached resource
is fetched again while the cookie is still sent and the game finds the
settings it stored (local storage and IndexedDB) where it left them.

Run as: python3 test_game_panels.py <path to lumioveyra> <repo root>
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop_support import SCREEN_HEIGHT, SCREEN_WIDTH, run_tests, wait_until  # noqa: E402
from game_support import (PAY_CLOSE, PAY_PANEL, TRIAL_ACCOUNT, Site, open_game, qr_code_in,  # noqa: E402
                          qr_code_rect, restore, start, toolbar)

ACTIVATION = ((SCREEN_WIDTH - 479) // 2, (SCREEN_HEIGHT - 287) // 2, 479, 287)  # centred in the maximised game
RESTORED_PAY = (33 + 1300 - 400, 21 + 40, 238, 270)  # the window restored to 1300 x 688 at (33, 21)
CLEAN_QUESTION = "清除提示"
SCENE_SCRIPT = "/static/game/scene.js"
SETTINGS_REPORT = "/game/settings?"
STORED_SETTINGS = SETTINGS_REPORT + "volume=7&keys=wasd"  # the game's defaults, stored on its first visit

SITE = None


def inside(panel, x, y):
    return panel[0] + x, panel[1] + y


def difference(desktop, before, after, rect):
    """The mean absolute difference of two screenshots over `rect`, 0 to 255."""
    a, b = desktop.crop_rgb(before, *rect), desktop.crop_rgb(after, *rect)
    return sum(abs(x - y) for x, y in zip(a, b)) / len(a)


def game_with_page(desktop, binary, account=None):
    program, launcher = start(desktop, binary, SITE, *([account] if account else []))
    game = open_game(desktop, program, launcher)
    time.sleep(3)  # the game page loads and settles
    return program, game


def mean_rgb(desktop, shot, rect):
    data = desktop.crop_rgb(shot, *rect)
    return tuple(sum(data[c::3]) / (len(data) // 3) for c in range(3))


def panel_shown(desktop, name, panel, painted):
    """A screenshot once the panel's page shows what `painted(shot)` looks for."""
    return wait_until(lambda: (shot := desktop.screenshot(name)) and painted(shot) and shot,
                      f"a panel at {panel}", timeout=20)


def panel_gone(desktop, name, panel, painted):
    return wait_until(lambda: not painted(desktop.screenshot(name)), f"the panel at {panel} to go", timeout=10)


def gold_button(desktop, panel):
    """The activation form's gold submit button (the lake behind it is orange, not gold)."""
    def painted(shot):
        r, g, b = mean_rgb(desktop, shot, (panel[0] + 200, panel[1] + 228, 200, 14))
        return r > 190 and g > 160 and b < 150
    return painted


def qr_code(desktop, panel):
    """The payment page's code: black and white modules in the middle of the panel."""
    return lambda shot: qr_code_in(desktop.crop_rgb(shot, *qr_code_rect(panel)))


def test_the_activation_panel_binds_and_closes(desktop, binary):
    program, game = game_with_page(desktop, binary, TRIAL_ACCOUNT)
    button = (SCREEN_WIDTH - 532, 9, 136, 22)
    before = desktop.screenshot("panels-before-activation")
    desktop.click(*toolbar(SCREEN_WIDTH)["activation"])
    panel_shown(desktop, "panels-activation", ACTIVATION, gold_button(desktop, ACTIVATION))
    # Inside the game window: no window of its own on the desktop.
    assert all(desktop.geometry(w)[2:] != ACTIVATION[2:] for w in desktop.xdo_ids("search", "--all", "--onlyvisible",
                                                                                  "--pid", str(program.proc.pid),
                                                                                  "--name", ""))
    desktop.click(*inside(ACTIVATION, 340, 102))  # the account field
    desktop.xdo("type", "--delay", "40", "player2048")
    # Tab to the password field: keys reach the page in the order they are
    # typed, where a click's focus change can come after the typing on a
    # loaded machine.
    desktop.xdo("key", "Tab")
    desktop.xdo("type", "--delay", "40", "secret2048")
    desktop.xdo("key", "Return")
    wait_until(lambda: any(b.get("account") == "player2048" for b in SITE.get_json("/game/s/jihuo/log")),
               "the bind to reach the site", timeout=15)

    # Still over a whole blink cycle (1.5 s), which a busy machine may draw
    # late: two looks that happen to catch one frame twice are not enough.
    def button_gone():
        shots = []
        for i in range(3):
            if i:
                time.sleep(0.8)
            shots.append(desktop.screenshot(f"panels-after-bind-{i}"))
        crops = [desktop.crop_rgb(shot, *button) for shot in shots]
        return all(crop == crops[0] for crop in crops) and shots[-1]
    after_bind = wait_until(button_gone, "the activation button to stop blinking and go", timeout=20)
    assert difference(desktop, before, after_bind, button) > 10, "the button still shows its first frame"
    desktop.click(*inside(ACTIVATION, 457, 19))  # the panel's close button
    panel_gone(desktop, "panels-activation-closed", ACTIVATION, gold_button(desktop, ACTIVATION))
    assert game in program.windows("LumioVeyra")


def test_the_payment_panel_follows_the_window_sends_links_out_and_closes(desktop, binary):
    program, game = game_with_page(desktop, binary)
    desktop.click(*toolbar(SCREEN_WIDTH)["pay"])
    panel_shown(desktop, "panels-pay", PAY_PANEL, qr_code(desktop, PAY_PANEL))
    desktop.click(*inside(PAY_PANEL, 196, 258))  # "更多支付方式", a new-window link
    wait_until(lambda: program.opened() == [SITE.base + "/?g=vy"], "the link in the user's browser")

    restore(desktop, game)  # the panel keeps its place at the right of the caption
    panel_shown(desktop, "panels-pay-restored", RESTORED_PAY, qr_code(desktop, RESTORED_PAY))
    desktop.click(*inside(RESTORED_PAY, *PAY_CLOSE))
    panel_gone(desktop, "panels-pay-closed", RESTORED_PAY, qr_code(desktop, RESTORED_PAY))


def settings_found(requests):
    return [r["path"] for r in requests if r["path"].startswith(SETTINGS_REPORT)]


def test_clearing_the_cache_spins_reports_and_keeps_what_pages_stored(desktop, binary):
    SITE.get_json("/demo/requests?clear=1")
    program, game = game_with_page(desktop, binary)
    # The game page has loaded; its script may come from an earlier program's
    # cache already (the engine's cache folder is the user's).
    wait_until(lambda: any(r["path"].startswith("/game/play") for r in SITE.get_json("/demo/requests")),
               "the game page", timeout=20)
    time.sleep(2)
    SITE.get_json("/demo/requests?clear=1")
    desktop.key(game, "F9")
    time.sleep(3)
    reload = SITE.get_json("/demo/requests?clear=1")
    assert any(r["path"].startswith("/game/play") for r in reload), "F9 did not reload the game page"
    assert not any(r["path"] == SCENE_SCRIPT for r in reload), "the script was not cached"
    assert settings_found(reload) == [STORED_SETTINGS], f"the game's settings were not stored: {reload}"

    clean = toolbar(SCREEN_WIDTH)["clean"]
    face = (clean[0] - 37, 9, 75, 22)
    desktop.move_mouse(*clean)
    hovered = desktop.grab_rgb(*face)
    desktop.xdo("click", "1")
    # The run lasts a little over a second: the cleaning face, with a
    # spinner that turns, for as long as it lasts.
    faces = [desktop.grab_rgb(*face) for _ in range(8)]
    desktop.screenshot("panels-cleaning")
    assert faces[0] != hovered, "no cleaning face"
    spinner = [f[(4 * 75 + 4) * 3:] for f in faces]  # from the spinner's corner on
    assert len(set(spinner)) > 2, "the spinner stands still"
    box = wait_until(lambda: program.windows(CLEAN_QUESTION), "the success box", timeout=30)[0]
    desktop.screenshot("panels-clean-done")
    desktop.key(box, "Return")
    wait_until(lambda: not program.windows(CLEAN_QUESTION), "the box to go")

    desktop.key(game, "F9")
    wait_until(lambda: any(r["path"] == SCENE_SCRIPT for r in SITE.get_json("/demo/requests")),
               "the cached script to be fetched again", timeout=15)
    page = next(r for r in SITE.get_json("/demo/requests") if r["path"].startswith("/game/play"))
    assert "lv_session=" in page["cookie"], f"the cookie was lost: {page}"
    found = wait_until(lambda: settings_found(SITE.get_json("/demo/requests")), "the game's settings", timeout=15)
    assert found == [STORED_SETTINGS], f"the game lost its stored settings: {found}"


if __name__ == "__main__":
    SITE = Site(sys.argv[2])
    try:
        code = run_tests([
            test_the_activation_panel_binds_and_closes,
            test_the_payment_panel_follows_the_window_sends_links_out_and_closes,
            test_clearing_the_cache_spins_reports_and_keeps_what_pages_stored,
        ])
    finally:
        SITE.close()
    sys.exit(code)
