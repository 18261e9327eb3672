"""The demo's chat library, build/ChatDesk_gm.so, as the client uses it: the
chat page's address (which the demo site reads back), the call log, and the
waiting message from an agent that arrives on a thread of the library's.
Skipped when the library is not built (cmake --build build --target
chatdesk); LV_CHATDESK_LIBRARY names another copy.

    python3 -m unittest discover -s demo/tests
"""
import ctypes
import os
import queue
import re
import tempfile
import threading
import time
import unittest
import urllib.parse
import urllib.request

from test_site import SITE, Page

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LIBRARY = os.environ.get("LV_CHATDESK_LIBRARY") or os.path.join(ROOT, "build", "ChatDesk_gm.so")
# Straight to 127.0.0.1, whatever proxy the environment names.
DIRECT = urllib.request.build_opener(urllib.request.ProxyHandler({}))
DELAY_MS = 200

A, B, KIND = b"02169102", b"BQHmwss", b"cs"
LABEL = "咨询-".encode("gbk")
NAME = "星辉旅人".encode("gbk")
MESSAGE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_char_p)


def fields(host=b"127.0.0.1:8080", uid=b"10001", name=NAME):
    """init's ten arguments: host, a, b, f1, f4, f2, f5, f3, f6, kind."""
    return [host, A, B, uid, name, b"vy", b"3", b"9", b"t" + uid, KIND]


def unescape(logged):
    """A logged argument's bytes (None for a null pointer)."""
    if logged == "\\N":
        return None
    return re.sub(rb"\\(\\|x[0-9a-f]{2})",
                  lambda m: b"\\" if m.group(1) == b"\\" else bytes([int(m.group(1)[1:], 16)]),
                  logged.encode("ascii"))


@unittest.skipUnless(os.path.isfile(LIBRARY), f"{LIBRARY} is not built")
class ChatDesk(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.log_path = os.path.join(cls.folder.name, "calls.log")
        cls.saved = {k: os.environ.get(k) for k in ("LV_CHATDESK_LOG", "LV_CHATDESK_DELAY_MS")}
        os.environ["LV_CHATDESK_LOG"] = cls.log_path
        os.environ["LV_CHATDESK_DELAY_MS"] = str(DELAY_MS)
        desk = ctypes.CDLL(LIBRARY)
        desk.init.argtypes = [ctypes.c_char_p] * 10
        desk.init.restype = ctypes.c_int
        desk.ongetlok.argtypes = [MESSAGE]
        desk.ongetlok.restype = None
        desk.setacc.argtypes = [ctypes.c_char_p] * 4
        desk.setacc.restype = ctypes.c_int
        desk.setlnk.argtypes = [ctypes.c_char_p] * 5
        desk.setlnk.restype = ctypes.c_char_p
        cls.desk = desk
        cls.messages = queue.Queue()

        def arrived(address):
            cls.messages.put((address, threading.get_ident(), time.monotonic()))
            return 1

        cls.callback = MESSAGE(arrived)  # kept alive while the library may call it

    @classmethod
    def tearDownClass(cls):
        cls.desk.ongetlok(MESSAGE())
        for name, value in cls.saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value
        cls.folder.cleanup()

    def setUp(self):
        self.desk.ongetlok(MESSAGE())
        while not self.messages.empty():
            self.messages.get()
        open(self.log_path, "w").close()

    def logged(self):
        """The log's lines, each as its fields."""
        with open(self.log_path, encoding="ascii") as f:
            return [line.rstrip("\n").split("\t") for line in f]

    def start(self, *arguments):
        """init, then the callback: an older init's message can no longer come."""
        started = time.monotonic()
        self.assertEqual(self.desk.init(*fields(*arguments)) & 0xFF, 1)
        self.desk.ongetlok(self.callback)
        return started

    def link(self, f0, f1):
        return self.desk.setlnk(A, B, f0, LABEL, f1).decode("ascii")

    def test_the_chat_address_carries_name_and_uid_as_gbk(self):
        self.desk.init(*fields(host=b"127.0.0.1:8123"))
        self.assertEqual(self.link(NAME, b"10001"),
                         "http://127.0.0.1:8123/kefu/chat/?name=%D0%C7%BB%D4%C2%C3%C8%CB&uid=10001&enc=gbk")
        cases = [
            ("星辉旅人", "10001"),
            ("a&b=c d+%/?#", "u 1&2"),  # each byte that means something in a query is encoded
            ("Tom_-.~9", "t42"),
            ("", ""),
        ]
        for name, uid in cases:
            with self.subTest(name=name, uid=uid):
                address = urllib.parse.urlsplit(self.link(name.encode("gbk"), uid.encode("gbk")))
                self.assertEqual((address.scheme, address.netloc, address.path),
                                 ("http", "127.0.0.1:8123", "/kefu/chat/"))
                query = urllib.parse.parse_qs(address.query, keep_blank_values=True, encoding="gbk")
                self.assertEqual(query, {"name": [name], "uid": [uid], "enc": ["gbk"]})
        self.desk.init(*fields(host=b"10.1.2.3:80"))
        self.assertTrue(self.link(NAME, b"1").startswith("http://10.1.2.3:80/kefu/chat/?"),
                        "a second init replaces the server")
        self.assertEqual(self.desk.setacc(A, B, LABEL, b"10001") & 0xFF, 1)

    def test_the_demo_site_shows_the_player_of_the_address(self):
        server = SITE.make_server(0)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        try:
            host = f"127.0.0.1:{server.server_address[1]}"
            self.desk.init(*fields(host=host.encode("ascii")))
            for name, uid in [("星辉旅人", "10001"), ("冒险者&=+ 9", "t 7")]:
                with self.subTest(name=name):
                    with DIRECT.open(self.link(name.encode("gbk"), uid.encode("gbk")), timeout=5) as answer:
                        config = Page(answer.read().decode("utf-8")).config()
                    self.assertEqual((config["name"], config["uid"]), (name, uid))
        finally:
            server.shutdown()
            server.server_close()

    def test_each_call_is_logged_with_its_arguments_in_order(self):
        arguments = fields()
        self.desk.init(*arguments)
        self.desk.setacc(A, B, LABEL, b"10001")
        self.desk.setlnk(A, B, b"back\\slash\ttab", LABEL, None)
        lines = self.logged()
        self.assertEqual([line[0] for line in lines], ["init", "setacc", "setlnk"])
        self.assertEqual([unescape(a) for a in lines[0][1:]], arguments)
        self.assertEqual(lines[0][1:4], ["127.0.0.1:8080", "02169102", "BQHmwss"])
        self.assertEqual(lines[1][1:], ["02169102", "BQHmwss", "\\xd7\\xc9\\xd1\\xaf-", "10001"])
        self.assertEqual(lines[2][3], "back\\\\slash\\x09tab")
        self.assertEqual([unescape(a) for a in lines[2][1:]], [A, B, b"back\\slash\ttab", LABEL, None])

    def test_the_agents_message_arrives_once_on_a_thread_of_the_library(self):
        started = self.start(b"127.0.0.1:8080", b"10001", NAME)
        address, thread, when = self.messages.get(timeout=5)
        self.assertEqual(address.decode("ascii"),
                         "http://127.0.0.1:8080/kefu/chat/?name=%D0%C7%BB%D4%C2%C3%C8%CB&uid=10001&enc=gbk")
        self.assertNotEqual(thread, threading.get_ident())
        self.assertGreaterEqual(when - started, DELAY_MS / 1000 * 0.9)
        time.sleep(DELAY_MS * 2 / 1000)
        self.assertTrue(self.messages.empty(), "one message per init")
        self.assertIn(["callback", address.decode("ascii"), "1"], self.logged())

    def test_a_second_init_replaces_the_waiting_message(self):
        self.desk.init(*fields(host=b"127.0.0.1:1111", uid=b"1"))
        self.start(b"127.0.0.1:2222", b"2", b"Tom")
        address = self.messages.get(timeout=5)[0].decode("ascii")
        self.assertEqual(address, "http://127.0.0.1:2222/kefu/chat/?name=Tom&uid=2&enc=gbk")
        time.sleep(DELAY_MS * 2 / 1000)
        self.assertTrue(self.messages.empty())

    def test_without_a_callback_the_message_is_dropped(self):
        self.desk.init(*fields())
        time.sleep(DELAY_MS * 5 / 1000)
        self.desk.ongetlok(self.callback)  # too late for that message
        time.sleep(DELAY_MS * 2 / 1000)
        self.assertTrue(self.messages.empty())
        self.assertNotIn("callback", [line[0] for line in self.logged()])


if __name__ == "__main__":
    unittest.main()
