"""A private session bus with a stand-in for the desktop portal's
GlobalShortcuts, for the desktop tests of hot keys in a Wayland session.

PortalBus starts dbus-daemon and, in a process of its own, the stand-in,
which owns org.freedesktop.portal.Desktop and answers CreateSession and
BindShortcuts through Response signals on their Request objects. How it
answers is its mode:
  accept          creates sessions and binds what it is given
  no-interface    has no GlobalShortcuts (no version property, no methods)
  create-refused  answers CreateSession with response 1
  bind-refused    answers BindShortcuts with response 1
  asks-user       answers BindShortcuts only when the test says the user
                  has answered, as a desktop that asks the user first
  silent          never answers CreateSession
It records every call (and every Session.Close), and a test-only interface
on the same object hands the record out, answers for the user, emits
Activated on demand and closes a session as a portal does when the user
takes a shortcut back. The stand-in can leave the bus and a new one take
its place, as a portal that restarts.

Run as a script, it is the stand-in: portal_support.py <bus address> <mode>.
Needs dbus-python and PyGObject.
"""

import json
import shutil
import subprocess
import sys
import tempfile

from desktop_support import _die_with_parent, end_process, start_private_bus

PORTAL = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
REQUEST = "org.freedesktop.portal.Request"
SESSION = "org.freedesktop.portal.Session"
CONTROL = "org.lumioveyra.test.PortalControl"
MODES = ("accept", "no-interface", "create-refused", "bind-refused", "asks-user", "silent")


class PortalBus:
    """The bus and the stand-in; a context manager that ends both."""

    def __init__(self, mode):
        self._procs = []
        self._folder = tempfile.mkdtemp(prefix="lv-bus-")
        try:
            self.daemon, self.address = start_private_bus(self._folder)
            self._procs.append(self.daemon)
            import dbus  # only here: the script's parent needs it only for the control calls
            self._bus = dbus.bus.BusConnection(self.address)
            self.restart(mode)
        except BaseException:
            self.close()
            raise

    def _start(self, argv):
        proc = subprocess.Popen(argv, stdout=subprocess.PIPE, text=True, preexec_fn=_die_with_parent)
        self._procs.append(proc)
        return proc

    def leave(self):
        """The stand-in ends: the portal's name leaves the bus, its sessions with it."""
        proc = self._procs.pop()
        end_process(proc)
        proc.stdout.close()

    def restart(self, mode):
        """A new stand-in takes the portal's name (after leave(), or first); its record starts empty."""
        import dbus
        stand_in = self._start([sys.executable, __file__, self.address, mode])
        if stand_in.stdout.readline().strip() != "ready":
            raise RuntimeError("the portal stand-in did not start")
        self._control = dbus.Interface(self._bus.get_object(PORTAL, PATH), CONTROL)

    def calls(self, name=None):
        """The recorded calls, [name, arguments...] each, oldest first; only `name`'s when given."""
        return [c for c in json.loads(str(self._control.Calls())) if name is None or c[0] == name]

    def answer(self):
        """The user says yes to the questions the portal has put."""
        self._control.Answer()

    def activate(self, session, shortcut_id):
        self._control.Activate(session, shortcut_id)

    def close_session(self, session):
        """The portal ends the session itself and says so with Session.Closed."""
        self._control.CloseSession(session)

    def close(self):
        for proc in reversed(self._procs):
            end_process(proc)
            proc.stdout.close()
        self._procs.clear()
        shutil.rmtree(self._folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def _plain(value):
    """dbus-python values as JSON-ready ones."""
    import dbus
    if isinstance(value, (dbus.Dictionary, dict)):
        return {str(k): _plain(v) for k, v in value.items()}
    if isinstance(value, (dbus.Array, dbus.Struct, list, tuple)):
        return [_plain(v) for v in value]
    if isinstance(value, (dbus.String, dbus.ObjectPath, str)):
        return str(value)
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, int):
        return int(value)
    return repr(value)


def _serve(address, mode):
    import dbus
    import dbus.lowlevel
    import dbus.mainloop.glib
    import dbus.service
    from gi.repository import GLib

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(address)
    calls = []
    questions = []  # the Requests waiting for the user, with their results
    sessions = {}  # object path: Session

    def escaped(sender):
        return sender.lstrip(":").replace(".", "_")

    def respond(path, code, results):
        message = dbus.lowlevel.SignalMessage(path, REQUEST, "Response")
        message.append(dbus.UInt32(code), dbus.Dictionary(results, signature="sv"), signature="ua{sv}")
        bus.send_message(message)
        return False

    class Session(dbus.service.Object):
        @dbus.service.method(SESSION, in_signature="", out_signature="")
        def Close(self):
            calls.append(["Close", self.__dbus_object_path__])
            sessions.pop(self.__dbus_object_path__, None)
            self.remove_from_connection()

        @dbus.service.signal(SESSION, signature="a{sv}")
        def Closed(self, details):
            pass

    class Portal(dbus.service.Object):
        @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss", out_signature="v")
        def Get(self, interface, name):
            calls.append(["Get", str(interface), str(name)])
            if mode != "no-interface" and interface == SHORTCUTS and name == "version":
                return dbus.UInt32(1, variant_level=1)
            raise dbus.exceptions.DBusException(f"no property {interface}.{name}",
                                                name="org.freedesktop.DBus.Error.InvalidArgs")

        @dbus.service.method(SHORTCUTS, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
        def CreateSession(self, options, sender):
            calls.append(["CreateSession", _plain(options)])
            if mode == "no-interface":
                raise dbus.exceptions.DBusException("no GlobalShortcuts",
                                                    name="org.freedesktop.DBus.Error.UnknownMethod")
            request = f"{PATH}/request/{escaped(sender)}/{options['handle_token']}"
            if mode == "silent":
                return dbus.ObjectPath(request)
            if mode == "create-refused":
                GLib.idle_add(respond, request, 1, {})
            else:
                session = f"{PATH}/session/{escaped(sender)}/{options['session_handle_token']}"
                sessions[session] = Session(bus, session)
                GLib.idle_add(respond, request, 0, {"session_handle": dbus.String(session)})
            return dbus.ObjectPath(request)

        @dbus.service.method(SHORTCUTS, in_signature="oa(sa{sv})sa{sv}", out_signature="o", sender_keyword="sender")
        def BindShortcuts(self, session, shortcuts, parent_window, options, sender):
            calls.append(["BindShortcuts", str(session), _plain(shortcuts), str(parent_window), _plain(options)])
            request = f"{PATH}/request/{escaped(sender)}/{options['handle_token']}"
            if mode == "bind-refused":
                GLib.idle_add(respond, request, 1, {})
            else:
                bound = dbus.Array([dbus.Struct((shortcut_id, dbus.Dictionary(
                    {"description": properties["description"],
                     "trigger_description": properties.get("preferred_trigger", "")}, signature="sv")))
                    for shortcut_id, properties in shortcuts], signature="(sa{sv})")
                if mode == "asks-user":
                    questions.append((request, {"shortcuts": bound}))
                else:
                    GLib.idle_add(respond, request, 0, {"shortcuts": bound})
            return dbus.ObjectPath(request)

        @dbus.service.method(CONTROL, in_signature="", out_signature="s")
        def Calls(self):
            return json.dumps(calls)

        @dbus.service.method(CONTROL, in_signature="", out_signature="")
        def Answer(self):
            while questions:
                respond(questions[0][0], 0, questions.pop(0)[1])

        @dbus.service.method(CONTROL, in_signature="ss", out_signature="")
        def Activate(self, session, shortcut_id):
            message = dbus.lowlevel.SignalMessage(PATH, SHORTCUTS, "Activated")
            message.append(dbus.ObjectPath(session), shortcut_id, dbus.UInt64(GLib.get_monotonic_time() // 1000),
                           dbus.Dictionary({}, signature="sv"), signature="osta{sv}")
            bus.send_message(message)

        @dbus.service.method(CONTROL, in_signature="s", out_signature="")
        def CloseSession(self, path):
            session = sessions.pop(path)
            session.Closed(dbus.Dictionary({}, signature="sv"))
            session.remove_from_connection()

    Portal(bus, PATH)
    bus.request_name(PORTAL, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
    print("ready", flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[2] not in MODES:
        sys.exit(f"usage: {sys.argv[0]} <bus address> <{'|'.join(MODES)}>")
    _serve(sys.argv[1], sys.argv[2])
