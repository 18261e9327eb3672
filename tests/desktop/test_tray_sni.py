"""The tray icon as a StatusNotifierItem: the real program on a desktop with a
private D-Bus session bus and a stand-in StatusNotifierWatcher. The item
registers with its title and icon, Activate brings back the launcher,
ContextMenu opens the client's menu where the host says, the XEmbed icon
serves while no watcher holds the item (a watcher that starts later takes it
over, one that goes gives it back), the bus going away harms nothing, and a
bus that accepts the connection and never answers holds up neither the tray
icon nor the boss key.

Run as: python3 test_tray_sni.py <path to lumioveyra> <repo root>
Needs dbus-daemon and PyGObject (Gio, GdkPixbuf).
"""

import os
import re
import shutil
import socket
import sys
import tempfile
import threading

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, Gio, GLib  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop_support import TRAY_ICON_SIZE, end_process, run_tests, start_private_bus, wait_until  # noqa: E402

TITLE = "LumioVeyra"
QUESTION_TITLE = "退出提示"
BOSS_KEY = "F10"
LAUNCHER_ORIGIN = (83, -16)  # centred on the 1366x768 screen
MINIMISE = (1070 + 11, 214 + 6)  # the skin's minimise button, window coordinates
ICON_PNG = ("res", "skins", "148.png")  # the application icon
MENU_SLACK = 10  # a menu's frame may shift it a little from the point it is opened at

WATCHER_NAME = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM_INTERFACE = "org.kde.StatusNotifierItem"
ITEM_PATH = "/StatusNotifierItem"
WATCHER_XML = """<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
</interface></node>"""
BUS_FLAGS = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION


class SessionBus:
    """A dbus-daemon of the test's own, and a connection to it for the test's calls."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="lv-bus-")
        self.proc, self.address = start_private_bus(self.folder)
        self.client = Gio.DBusConnection.new_for_address_sync(self.address, BUS_FLAGS, None, None)
        self.client.set_exit_on_close(False)

    def call(self, name, path, interface, method, args=None, reply="()", timeout=5000):
        return self.client.call_sync(name, path, interface, method, args, GLib.VariantType(reply),
                                     Gio.DBusCallFlags.NO_AUTO_START, timeout, None).unpack()

    def owner(self, name):
        try:
            return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "GetNameOwner", GLib.Variant("(s)", (name,)), "(s)")[0]
        except GLib.Error:
            return None

    def close(self):
        try:
            self.client.close_sync(None)
        except GLib.Error:
            pass  # the bus has gone already
        end_process(self.proc)
        self.proc.stdout.close()
        shutil.rmtree(self.folder, ignore_errors=True)


class Watcher:
    """A stand-in StatusNotifierWatcher on a connection and main loop of its own
    thread; it records every registration as (sender, argument)."""

    def __init__(self, address):
        self.registrations = []
        self._ready = threading.Event()
        self._failure = None
        self._thread = threading.Thread(target=self._run, args=(address,), daemon=True)
        self._thread.start()
        if not self._ready.wait(10) or self._failure:
            raise RuntimeError(f"the watcher did not start: {self._failure}")

    def _run(self, address):
        context = GLib.MainContext.new()
        context.push_thread_default()  # the object's calls are dispatched here
        self._loop = GLib.MainLoop.new(context, False)
        try:
            self._bus = Gio.DBusConnection.new_for_address_sync(address, BUS_FLAGS, None, None)
            self._bus.set_exit_on_close(False)
            interface = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
            self._bus.register_object(WATCHER_PATH, interface, self._on_call, self._on_property, None)
            reply = self._bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                        "RequestName", GLib.Variant("(su)", (WATCHER_NAME, 4)),
                                        GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, 5000, None)
            if reply.unpack()[0] != 1:
                raise RuntimeError("the watcher's name is taken")
        except Exception as e:  # reported by the constructor
            self._failure = e
            self._ready.set()
            return
        self._ready.set()
        self._loop.run()
        try:
            self._bus.close_sync(None)
        except GLib.Error:
            pass  # the bus has gone already

    def _on_call(self, connection, sender, path, interface, method, parameters, invocation):
        if method == "RegisterStatusNotifierItem":
            self.registrations.append((sender, parameters.unpack()[0]))
        invocation.return_value(None)

    def _on_property(self, connection, sender, path, interface, name):
        return {"RegisteredStatusNotifierItems": GLib.Variant("as", [r[1] for r in self.registrations]),
                "IsStatusNotifierHostRegistered": GLib.Variant("b", True),
                "ProtocolVersion": GLib.Variant("i", 0)}[name]

    def close(self):
        """Leaves the bus: the watcher's name goes with its connection."""
        self._loop.quit()
        self._thread.join(10)


class SilentBus:
    """A socket where a session bus would be: it takes every connection and reads, and never says a word."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="lv-bus-")
        path = os.path.join(self.folder, "bus")
        self.address = f"unix:path={path}"
        self._listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._listener.bind(path)
        self._listener.listen()
        self._connections = []
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                connection, _ = self._listener.accept()
            except OSError:
                return  # closed
            self._connections.append(connection)
            threading.Thread(target=self._drain, args=(connection,), daemon=True).start()

    @staticmethod
    def _drain(connection):
        try:
            while connection.recv(4096):
                pass
        except OSError:
            pass  # closed

    def close(self):
        self._listener.close()
        for connection in self._connections:
            connection.close()
        shutil.rmtree(self.folder, ignore_errors=True)


class Session:
    """A bus, optionally a watcher on it, and the program started on it."""

    def __init__(self, desktop, binary, watcher=True):
        self.bus = SessionBus()
        self.watcher = Watcher(self.bus.address) if watcher else None
        self.program = desktop.start(binary, env={"DBUS_SESSION_BUS_ADDRESS": self.bus.address})
        self.launcher = self.program.main_window(TITLE)

    def registration(self):
        """The item's bus name once the program has registered it."""
        sender, service = wait_until(lambda: self.watcher.registrations and self.watcher.registrations[-1],
                                     "the item to register with the watcher")
        return service

    def item_call(self, method, args, reply="()"):
        return self.bus.call(self.registration(), ITEM_PATH, ITEM_INTERFACE, method, args, reply)

    def properties(self):
        return self.bus.call(self.registration(), ITEM_PATH, "org.freedesktop.DBus.Properties", "GetAll",
                             GLib.Variant("(s)", (ITEM_INTERFACE,)), "(a{sv})")[0]

    def close(self):
        if self.watcher:
            self.watcher.close()
        self.bus.close()


def xembed_icons(session):
    return [w for w in session.program.windows(TITLE) if (g := session.program.desktop.geometry(w))
            and g[2] <= TRAY_ICON_SIZE]


def argb_of_png(path):
    """The PNG's pixels as ARGB bytes, row after row."""
    pixbuf = GdkPixbuf.Pixbuf.new_from_file(path)
    width, height, stride = pixbuf.get_width(), pixbuf.get_height(), pixbuf.get_rowstride()
    assert pixbuf.get_n_channels() == 4
    pixels = pixbuf.get_pixels()
    out = bytearray()
    for y in range(height):
        row = pixels[y * stride:y * stride + width * 4]
        for x in range(0, width * 4, 4):
            out += bytes((row[x + 3], row[x], row[x + 1], row[x + 2]))
    return width, height, bytes(out)


def test_item_registers_with_title_and_icon(desktop, binary):
    session = Session(desktop, binary)
    try:
        service = session.registration()
        assert re.fullmatch(rf"org\.kde\.StatusNotifierItem-{session.program.proc.pid}-\d+", service), service
        sender = session.watcher.registrations[-1][0]
        assert session.bus.owner(service) == sender, "the registered name is not the caller's"

        props = session.properties()
        expected = {"Category": "ApplicationStatus", "Id": "lumioveyra", "Title": TITLE, "Status": "Active",
                    "IconName": "", "ItemIsMenu": False}
        assert {k: props.get(k) for k in expected} == expected, props
        assert "Menu" not in props, "a Menu property makes hosts skip ContextMenu"
        assert props["ToolTip"][2] == TITLE, props["ToolTip"]

        # The largest image is the application icon itself, in ARGB and network byte order.
        images = sorted(props["IconPixmap"], key=lambda image: image[0] * image[1])
        width, height, argb = argb_of_png(os.path.join(sys.argv[2], *ICON_PNG))
        largest = images[-1]
        assert (largest[0], largest[1]) == (width, height) == (256, 256), [i[:2] for i in images]
        assert bytes(largest[2]) == argb, "the 256x256 image differs from the icon"
        for w, h, data in images:
            assert len(data) == w * h * 4, (w, h, len(data))
        assert (32, 32) in [(i[0], i[1]) for i in images], [i[:2] for i in images]

        # The one icon is the item: the XEmbed icon that served until the watcher answered goes.
        wait_until(lambda: not xembed_icons(session), "the XEmbed icon to give way to the item")
    finally:
        session.close()


def test_activate_brings_back_the_launcher(desktop, binary):
    def boss_key(session):
        desktop.xdo("key", BOSS_KEY)
        wait_until(lambda: session.launcher not in session.program.windows(TITLE), "the boss key to hide it")

    def minimise(session):
        desktop.click(LAUNCHER_ORIGIN[0] + MINIMISE[0], LAUNCHER_ORIGIN[1] + MINIMISE[1])
        wait_until(lambda: desktop.wm_state(session.launcher) == "Iconic", "the launcher to minimise")

    session = Session(desktop, binary)
    try:
        session.registration()
        for hide in (boss_key, minimise, boss_key):
            hide(session)
            session.item_call("Activate", GLib.Variant("(ii)", (10, 10)))
            wait_until(lambda: session.launcher in session.program.windows(TITLE) and
                       desktop.wm_state(session.launcher) == "Normal", f"Activate to undo {hide.__name__}")
        # The others do nothing, and do not fail.
        session.item_call("SecondaryActivate", GLib.Variant("(ii)", (10, 10)))
        session.item_call("Scroll", GLib.Variant("(is)", (120, "vertical")))
        assert session.program.running()
        assert session.launcher in session.program.windows(TITLE)
    finally:
        session.close()


def popup_menu(session, known):
    """The program's newly shown small window: the popup menu."""
    def found():
        for window in session.program.desktop.xdo_ids("search", "--onlyvisible", "--pid",
                                                        str(session.program.proc.pid), ""):
            geometry = session.program.desktop.geometry(window)
            # GTK keeps 10x10 helper windows off screen; a menu of one item is wider.
            if (window not in known and geometry and geometry[0] >= 0 and geometry[1] >= 0
                    and 20 < geometry[2] < 400 and geometry[3] < 200):
                return window, geometry
        return None
    return wait_until(found, "the tray menu")


def test_context_menu_opens_where_the_host_says_and_exit_ends(desktop, binary):
    session = Session(desktop, binary)
    try:
        session.registration()
        known = set(desktop.xdo_ids("search", "--pid", str(session.program.proc.pid), ""))
        # The pointer is elsewhere: under Xwayland it is often stale.
        desktop.move_mouse(200, 600)
        at = (900, 250)
        session.item_call("ContextMenu", GLib.Variant("(ii)", at))
        menu, (x, y, w, h) = popup_menu(session, known)
        assert abs(x - at[0]) <= MENU_SLACK and abs(y - at[1]) <= MENU_SLACK, ((x, y, w, h), "not where the host said")
        desktop.screenshot("tray-sni-menu")
        desktop.click(x + w // 2, y + h // 2)  # its one item, 退出
        assert session.program.wait_exit() == 0
        assert not session.program.windows(QUESTION_TITLE)
    finally:
        session.close()


def test_the_xembed_icon_serves_while_no_watcher_holds_the_item(desktop, binary):
    session = Session(desktop, binary, watcher=False)
    try:
        session.program.tray_icon(TITLE)
        first = None
        for round_ in (1, 2):  # a tray host that starts after the client, then one that restarts
            session.watcher = Watcher(session.bus.address)
            service = session.registration()
            assert first in (None, service), (first, service)
            first = service
            wait_until(lambda: not xembed_icons(session), f"round {round_}: the item to take over from the XEmbed icon")
            session.item_call("Activate", GLib.Variant("(ii)", (0, 0)))
            session.watcher.close()
            session.watcher = None
            session.program.tray_icon(TITLE)  # back when the watcher goes
        assert session.program.running()
    finally:
        session.close()


def test_bus_going_away_harms_nothing(desktop, binary):
    session = Session(desktop, binary)
    try:
        session.registration()
        # Without its bus the program goes on: the XEmbed icon is back, and
        # the boss key still hides and shows the launcher.
        session.watcher.close()
        session.watcher = None
        session.bus.proc.kill()
        session.bus.proc.wait()
        session.program.tray_icon(TITLE)
        for shown in (False, True):
            desktop.xdo("key", BOSS_KEY)
            wait_until(lambda: (session.launcher in session.program.windows(TITLE)) == shown,
                       f"the boss key to {'show' if shown else 'hide'} the launcher without a bus")
        assert session.program.running()
    finally:
        session.close()


def test_a_bus_that_never_answers_holds_up_nothing(desktop, binary):
    # Started hidden: the launcher's first showing makes its web page, and
    # the toolkit and the web engine connect to the session bus themselves
    # then, waiting as long as it takes.
    bus = SilentBus()
    try:
        for session_env in ({}, {"WAYLAND_DISPLAY": "wayland-test"}):  # the tray, and the tray and the portal
            program = desktop.start(binary, args=["-hh"], env={"DBUS_SESSION_BUS_ADDRESS": bus.address,
                                                               **session_env})
            icon = program.tray_icon(TITLE)
            # The grab may reach the X server after the icon shows, on a slow machine.
            wait_until(lambda: desktop.key_grabbed(BOSS_KEY), f"{session_env}: the X grab of the boss key")
            x, y, w, h = desktop.geometry(icon)
            desktop.click(x + w // 2, y + h // 2, button=3)
            desktop.xdo("key", "Down", "Return")  # the menu's one item, 退出
            assert program.wait_exit() == 0, session_env
            desktop.close_programs()
    finally:
        bus.close()


if __name__ == "__main__":
    sys.exit(run_tests([
        test_item_registers_with_title_and_icon,
        test_activate_brings_back_the_launcher,
        test_context_menu_opens_where_the_host_says_and_exit_ends,
        test_the_xembed_icon_serves_while_no_watcher_holds_the_item,
        test_bus_going_away_harms_nothing,
        test_a_bus_that_never_answers_holds_up_nothing,
    ], tray=True))
