"""The boss key of the real program in a Wayland session: bound through the
desktop portal's GlobalShortcuts (a stand-in on a private session bus), its
Activated signal hides and brings back the launcher, and a key chosen in the
boss-key dialog is bound in a new session after the old one is closed. The
X grab holds the key until the portal does, however long the portal takes,
and is dropped then; where the portal lacks the interface, refuses or does
not answer, the grab keeps the key, and a session the portal refused to bind
into is closed. A portal that leaves the bus or closes the session gives the
key back to the grab, and a portal that comes back binds it again.

Run as: python3 test_boss_key_portal.py <path to lumioveyra> <repo root>
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import game_support  # noqa: E402
import test_boss_key as boss_key  # noqa: E402
from desktop_support import run_tests, wait_until  # noqa: E402
from portal_support import PortalBus  # noqa: E402
from test_launcher_window import HEIGHT, TITLE, WIDTH, X, Y, visible  # noqa: E402

BOSS_KEY = "F10"  # the default boss key
# Long enough for a hot key that would act to have acted.
QUIET_SECONDS = 1.5
# A user reading the desktop's question before answering it.
USER_THINKS_SECONDS = 4


def open_launcher(desktop, binary, portal):
    program = desktop.start(binary, env={"DBUS_SESSION_BUS_ADDRESS": portal.address,
                                         "WAYLAND_DISPLAY": "wayland-test"})
    window = program.main_window(TITLE)
    wait_until(lambda: desktop.geometry(window) == (X, Y, WIDTH, HEIGHT), "the launcher in place")
    return program, window


def toggles_by_x_grab(desktop, program, window, what):
    """F10 hides the window and brings it back through the client's X grab."""
    wait_until(lambda: desktop.key_grabbed(BOSS_KEY), f"{what}: the client to grab F10")
    desktop.xdo("key", BOSS_KEY)
    wait_until(lambda: not visible(program, window), f"{what}: F10 to hide the window")
    desktop.xdo("key", BOSS_KEY)
    wait_until(lambda: visible(program, window), f"{what}: F10 to bring the window back")


def toggles_once_grabbed_again(desktop, program, window, what):
    """F10 hides the window and brings it back once the client has taken its X grab back. Pressed until it
    acts: a grab of the test's own to see whether the key is taken could make the client's fail."""
    def press_hides():
        desktop.xdo("key", BOSS_KEY)
        try:
            return wait_until(lambda: not visible(program, window), "", timeout=QUIET_SECONDS)
        except AssertionError:
            return False
    wait_until(press_hides, f"{what}: F10 to hide the window", timeout=20)
    desktop.xdo("key", BOSS_KEY)
    wait_until(lambda: visible(program, window), f"{what}: F10 to bring the window back")


def stays(program, window, shown, action, what):
    action()
    time.sleep(QUIET_SECONDS)
    assert visible(program, window) == shown, what


def test_binds_boss_key_and_activation_toggles(desktop, binary):
    with PortalBus("accept") as portal:
        program, window = open_launcher(desktop, binary, portal)
        bind = wait_until(lambda: portal.calls("BindShortcuts"), "the boss key to be bound")
        create = portal.calls("CreateSession")
        assert len(create) == 1 and len(bind) == 1, portal.calls()
        options = create[0][1]
        assert isinstance(options.get("handle_token"), str) and isinstance(options.get("session_handle_token"), str), \
            options
        _, session, shortcuts, parent, bind_options = bind[0]
        assert session.endswith("/" + options["session_handle_token"]), (session, options)
        assert shortcuts == [["boss-key", {"description": "老板键", "preferred_trigger": "F10"}]], shortcuts
        assert parent == "" and bind_options.get("handle_token") not in (None, options["handle_token"]), bind[0]

        # The portal holds the key: no X grab beside it, which would toggle twice.
        wait_until(lambda: not desktop.key_grabbed(BOSS_KEY), "the X grab to go once the portal holds the key")
        stays(program, window, True, lambda: desktop.xdo("key", BOSS_KEY), "F10 acted through an X grab")
        for other_session, other_id in ((session, "other-key"), (session + "x", "boss-key")):
            stays(program, window, True, lambda: portal.activate(other_session, other_id),
                  f"Activated {other_id} in {other_session} hid the launcher")
        portal.activate(session, "boss-key")
        wait_until(lambda: not visible(program, window), "Activated to hide the launcher")
        portal.activate(session, "boss-key")
        wait_until(lambda: visible(program, window), "a second Activated to bring the launcher back")
        assert desktop.geometry(window) == (X, Y, WIDTH, HEIGHT)
        assert not portal.calls("Close"), "the session was closed while the key was bound"
        desktop.close_programs()  # before its bus goes


def test_without_the_portal_the_x_grab_takes_the_key(desktop, binary):
    # mode: whether a session is made and then given up
    for mode, session_made in (("no-interface", False), ("create-refused", False), ("bind-refused", True),
                               ("silent", False)):
        with PortalBus(mode) as portal:
            program, window = open_launcher(desktop, binary, portal)
            # What the portal answers first ends the binding in every mode but the silent one.
            wait_until(lambda: portal.calls("Get"), f"{mode}: the client to ask for the portal's interface")
            if mode != "no-interface":
                wait_until(lambda: portal.calls("CreateSession"), f"{mode}: the client to ask for a session")
            if session_made:
                wait_until(lambda: portal.calls("Close"), f"{mode}: the refused session to be closed")
            toggles_by_x_grab(desktop, program, window, mode)
            assert program.running(), f"{mode}: the program ended"
            if mode == "no-interface":
                assert not portal.calls("CreateSession"), portal.calls()
            sessions = [c[1] for c in portal.calls("BindShortcuts")]
            assert [c[1] for c in portal.calls("Close")] == sessions, portal.calls()
            assert bool(sessions) == session_made, portal.calls()
            if session_made:
                stays(program, window, True, lambda: portal.activate(sessions[0], "boss-key"),
                      f"{mode}: Activated in the refused session hid the launcher")
            desktop.close_programs()  # before its bus goes


def test_a_portal_that_asks_the_user_first_is_waited_for(desktop, binary):
    with PortalBus("asks-user") as portal:
        program, window = open_launcher(desktop, binary, portal)
        session = wait_until(lambda: portal.calls("BindShortcuts"), "the boss key to be bound")[0][1]
        # While the desktop's question is open, however long, the launcher answers and the X grab has the key.
        time.sleep(USER_THINKS_SECONDS)
        toggles_by_x_grab(desktop, program, window, "before the answer")
        portal.answer()
        wait_until(lambda: not desktop.key_grabbed(BOSS_KEY), "the X grab to go once the portal answers")
        portal.activate(session, "boss-key")
        wait_until(lambda: not visible(program, window), "Activated to hide the launcher")
        portal.activate(session, "boss-key")
        wait_until(lambda: visible(program, window), "a second Activated to bring the launcher back")
        assert not portal.calls("Close"), "the session was closed although the portal bound the key"
        desktop.close_programs()  # before its bus goes


def test_key_chosen_in_the_dialog_is_bound_anew(desktop, binary):
    with PortalBus("accept") as portal:
        program, launcher = game_support.start(desktop, binary, SITE, env={
            "DBUS_SESSION_BUS_ADDRESS": portal.address, "WAYLAND_DISPLAY": "wayland-test"})
        game = game_support.open_game(desktop, program, launcher)
        old_session = wait_until(lambda: portal.calls("BindShortcuts"), "the boss key to be bound")[0][1]

        dialog = boss_key.open_dialog(desktop, program, game)
        x, y, _, _ = desktop.geometry(dialog)
        desktop.key(dialog, boss_key.NEW_KEY)
        desktop.click(x + boss_key.DIALOG_OK[0], y + boss_key.DIALOG_OK[1])
        wait_until(lambda: not boss_key.visible(desktop, program, dialog), "OK to close the dialog")

        binds = wait_until(lambda: len(portal.calls("BindShortcuts")) == 2 and portal.calls("BindShortcuts"),
                           "the new key to be bound")
        _, new_session, shortcuts, _, _ = binds[1]
        assert shortcuts == [["boss-key", {"description": "老板键", "preferred_trigger": "CTRL+ALT+z"}]], shortcuts
        assert [c[1] for c in portal.calls("Close")] == [old_session], portal.calls()
        assert new_session != old_session
        shown = lambda: boss_key.visible(desktop, program, game)  # noqa: E731
        stays(program, game, True, lambda: portal.activate(old_session, "boss-key"), "the old session still acts")
        portal.activate(new_session, "boss-key")
        wait_until(lambda: not shown(), "Activated in the new session to hide the game window")
        portal.activate(new_session, "boss-key")
        wait_until(shown, "a second Activated to bring the game window back")
        assert not boss_key.visible(desktop, program, launcher), "the launcher came back with the game window"
        desktop.close_programs()  # before its bus goes


def test_portal_going_gives_the_key_back_and_a_new_one_binds_it(desktop, binary):
    def bound_session(what):
        session = wait_until(lambda: portal.calls("BindShortcuts"), f"{what}: the boss key to be bound")[0][1]
        wait_until(lambda: not desktop.key_grabbed(BOSS_KEY), f"{what}: the X grab to go")
        return session

    def toggles_by_portal(session, what):
        portal.activate(session, "boss-key")
        wait_until(lambda: not visible(program, window), f"{what}: Activated to hide the launcher")
        portal.activate(session, "boss-key")
        wait_until(lambda: visible(program, window), f"{what}: a second Activated to bring the launcher back")

    with PortalBus("accept") as portal:
        program, window = open_launcher(desktop, binary, portal)
        bound_session("at start")
        portal.leave()  # a portal that restarts, or crashes
        toggles_once_grabbed_again(desktop, program, window, "the portal gone")
        portal.restart("accept")
        session = bound_session("the portal back")
        toggles_by_portal(session, "the portal back")

        # The portal ends the session (the user took the key back): the grab has it again.
        portal.close_session(session)
        toggles_once_grabbed_again(desktop, program, window, "the session closed")
        assert len(portal.calls("CreateSession")) == 1, "the portal was asked again after it closed the session"
        assert not portal.calls("Close"), "a session the portal closed was closed again"
        assert program.running()
        desktop.close_programs()  # before its bus goes


if __name__ == "__main__":
    SITE = game_support.Site(sys.argv[2])
    try:
        code = run_tests([
            test_binds_boss_key_and_activation_toggles,
            test_without_the_portal_the_x_grab_takes_the_key,
            test_a_portal_that_asks_the_user_first_is_waited_for,
            test_key_chosen_in_the_dialog_is_bound_anew,
            test_portal_going_gives_the_key_back_and_a_new_one_binds_it,
        ])
    finally:
        SITE.close()
    sys.exit(code)
