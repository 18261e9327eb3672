"""The demo operator site over HTTP on a free port of 127.0.0.1: the panels
the client opens, what the browser may cache, the game's cookie and the
request log.

    python3 -m unittest discover -s demo/tests
"""
import html.parser
import http.client
import importlib.util
import json
import os
import re
import threading
import time
import unittest
import urllib.parse

DEMO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KEPT_A_DAY = "public, max-age=86400"
PERF_SCRIPT = "/static/perf.js"  # every page's marks for the desktop benchmark


def load(name, path):
    found = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


SITE = load("demo_server", os.path.join(DEMO, "server.py")).load_site()
QR = load("demo_qr", os.path.join(DEMO, "site", "qr.py"))


class Page(html.parser.HTMLParser):
    """The elements of a page by id, and the addresses it loads."""

    def __init__(self, text):
        super().__init__()
        self.by_id = {}
        self.loads = []
        self.scripts = {}
        self._script_id = None
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if "id" in attrs:
            self.by_id[attrs["id"]] = (tag, attrs)
        if tag == "script" and "src" in attrs:
            self.loads.append(attrs["src"])
        if tag == "link" and attrs.get("rel") == "stylesheet":
            self.loads.append(attrs["href"])
        self._script_id = attrs.get("id") if tag == "script" else None

    def handle_data(self, data):
        if self._script_id:
            self.scripts[self._script_id] = self.scripts.get(self._script_id, "") + data

    def config(self):
        return json.loads(self.scripts["config"])


class SiteTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = SITE.make_server(0)
        cls.port = cls.server.server_address[1]
        cls.origin = f"http://127.0.0.1:{cls.port}"
        cls.thread = threading.Thread(target=cls.server.serve_forever, daemon=True)
        cls.thread.start()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()

    def get(self, path, cookie=None):
        """(status, headers, body text)"""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
        try:
            connection.request("GET", path, headers={"Cookie": cookie} if cookie else {})
            answer = connection.getresponse()
            return answer.status, answer.headers, answer.read().decode("utf-8")
        finally:
            connection.close()

    def page(self, path):
        status, headers, body = self.get(path)
        self.assertEqual(status, 200, path)
        self.assertTrue(headers["Content-Type"].startswith("text/html"), path)
        return Page(body)

    def log(self, clear=False):
        return json.loads(self.get("/demo/requests" + ("?clear=1" if clear else ""))[2])


class ActivationPage(SiteTest):
    PATH = "/game/s/jihuo/?game=mdrs"

    def test_the_panel_has_its_controls_and_loads_its_script(self):
        page = self.page(self.PATH)
        for element_id, tag in [("account", "input"), ("password", "input"), ("confirm", "input"),
                                ("submit", "button"), ("done", "button"), ("close", "button"),
                                ("tab-bind", "button"), ("tab-register", "button")]:
            self.assertEqual(page.by_id.get(element_id, (None,))[0], tag, element_id)
        self.assertEqual(page.by_id["password"][1].get("type"), "password")
        # Enter in a field submits: the submit button belongs to the form.
        self.assertEqual(page.by_id["submit"][1].get("type"), "submit")
        self.assertIn("hidden", page.by_id["done-panel"][1])
        for address in page.loads:
            self.assertEqual(self.get(address)[0], 200, address)
        script = self.get("/static/jihuo.js")[2]
        for operation in ("AccountBindSuccess", "CloseBindPage"):
            self.assertIn(f"'{operation}'", script)

    def test_the_page_is_told_its_game_and_where_to_bind(self):
        config = self.page(self.PATH).config()
        self.assertEqual(config["game"], "mdrs")
        self.assertEqual(self.get(config["bindUrl"] + "?mode=bind&account=abcd")[0], 200)

    def test_binds_are_checked_and_the_accepted_ones_kept(self):
        cases = [
            ("bind", "13800138000", True),
            ("bind", "player@mail.cn", True),
            ("bind", "abc", False),            # too short
            ("register", "lumio2024", True),
            ("register", "9lumio", False),     # a letter first
            ("register", "lumio 2024", False),
            ("register", "Admin", False),      # taken
            ("steal", "lumio2025", False),
        ]
        before = len(json.loads(self.get("/game/s/jihuo/log")[2]))
        for mode, account, accepted in cases:
            with self.subTest(mode=mode, account=account):
                query = urllib.parse.urlencode({"game": "mdrs", "mode": mode, "account": account})
                answer = json.loads(self.get(f"/game/s/jihuo/bind?{query}")[2])
                self.assertIs(answer["ok"], accepted)
                if not accepted:
                    self.assertTrue(answer["message"])
        kept = json.loads(self.get("/game/s/jihuo/log")[2])[before:]
        self.assertEqual(kept, [{"game": "mdrs", "mode": m, "account": a} for m, a, ok in cases if ok])


class PaymentPage(SiteTest):
    def test_the_panel_has_its_controls_and_the_more_link_leads_to_the_recharge_centre(self):
        page = self.page("/pay/")
        self.assertEqual(page.by_id["close"][0], "button")
        tag, more = page.by_id["more"]
        self.assertEqual((tag, more["href"], more["target"]), ("a", f"{self.origin}/?g=vy", "_blank"))
        self.assertEqual(page.by_id["qr"][0], "svg")
        self.assertIn("closedBox", self.get("/static/pay.js")[2])
        for address in page.loads:
            self.assertEqual(self.get(address)[0], 200, address)

    def test_each_amount_has_an_order_whose_code_leads_the_phone_to_it(self):
        config = self.page("/pay/").config()
        choices = config["choices"]
        self.assertEqual([c["yuan"] for c in choices], [10, 30, 68, 128])
        self.assertEqual(len({c["order"] for c in choices}), len(choices))
        for choice in choices:
            with self.subTest(yuan=choice["yuan"]):
                address = f"{self.origin}/pay/m?o={choice['order']}"
                code = QR.encode(address)
                self.assertEqual((choice["qr"]["size"], choice["qr"]["path"]), (code.size, QR.svg_path(code)))
                status, _, body = self.get(f"/pay/m?o={choice['order']}")
                self.assertEqual(status, 200)
                self.assertIn(f"{choice['yuan']} 元", body)
                self.assertIn(f"{choice['crystals']} 晶石", body)
        self.assertIn("订单无效", self.get("/pay/m?o=nonsense")[2])

    def test_the_panel_is_not_the_recharge_centre_nor_the_home_page(self):
        self.assertIn("充值中心", self.get("/?g=vy")[2])
        self.assertIn("LumioVeyra 官方网站", self.get("/")[2])
        self.assertNotIn("充值中心", self.get("/pay/")[2])


class ChatPage(SiteTest):
    """/kefu/chat/: where the chat library sends the player, with the name
    and uid in GBK, %-encoded byte by byte, and "enc=gbk"."""

    def chat(self, query):
        return self.page(f"/kefu/chat/?{query}").config()

    def test_the_pane_has_its_controls_and_loads_its_script(self):
        page = self.page("/kefu/chat/?name=Tom&uid=7&enc=gbk")
        for element_id, tag in [("close", "button"), ("send", "button"), ("input", "textarea"),
                                ("offline", "a"), ("messages", "div"), ("agent-name", "div"),
                                ("status-text", "span")]:
            self.assertEqual(page.by_id.get(element_id, (None,))[0], tag, element_id)
        self.assertEqual(page.by_id["send"][1].get("type"), "submit")
        tag, faq = page.by_id["faq"]
        self.assertEqual((tag, faq["href"], faq["target"]), ("a", f"{self.origin}/kefu/", "_blank"))
        for address in page.loads:
            self.assertEqual(self.get(address)[0], 200, address)
        self.assertIn("width: 831px", self.get("/static/kefu.css")[2])

    def test_name_and_uid_are_decoded_as_the_query_says(self):
        def gbk(text):
            return urllib.parse.quote(text.encode("gbk"), safe="")
        cases = [
            (f"name={gbk('星辉旅人')}&uid=10001&enc=gbk", "星辉旅人", "10001"),
            (f"name={gbk('星辉旅人')}&uid=10001&enc=GBK", "星辉旅人", "10001"),
            (f"enc=gbk&uid={gbk('冒险者9')}&name={gbk('a&b=c d+')}", "a&b=c d+", "冒险者9"),
            ("name=%E6%98%9F%E8%BE%89&uid=3", "星辉", "3"),  # UTF-8 without "enc"
            ("enc=gbk", "", ""),
        ]
        for query, name, uid in cases:
            with self.subTest(query=query):
                config = self.chat(query)
                self.assertEqual((config["name"], config["uid"]), (name, uid))
                self.assertIn(config["agent"]["name"], config["greeting"])
                if name:
                    self.assertIn(name, config["greeting"])

    def test_a_player_keeps_an_agent_and_the_page_has_replies_to_give(self):
        agents = {self.chat(f"uid={uid}")["agent"]["name"] for uid in ["10001", "10002", "10003"]}
        self.assertGreater(len(agents), 1)
        self.assertEqual(self.chat("uid=10002")["agent"], self.chat("name=x&uid=10002")["agent"])
        config = self.chat("uid=1")
        self.assertTrue(config["fallbacks"])
        self.assertTrue(all(rule["keywords"] and rule["text"] for rule in config["replies"]))

    def test_the_information_page_stays(self):
        self.assertIn("客服中心", self.get("/kefu/")[2])
        self.assertEqual(self.get("/kefu/chat?uid=1")[0], 200)


class Heartbeat(SiteTest):
    """The portal's root answers the client's customer-service heartbeat;
    without its query it stays the home page or the recharge centre."""

    def test_the_root_tells_heartbeats_from_pages(self):
        beat = {"m": "game", "c": "heartbeat", "userid": "10001", "g_id": "vy", "f_id": "9", "type": "cs"}
        cases = [
            (urllib.parse.urlencode(beat), beat),
            ("c=heartbeat&m=game&userid=10002&type=cs",
             {"c": "heartbeat", "m": "game", "userid": "10002", "type": "cs"}),
            ("", "LumioVeyra 官方网站"),
            ("g=vy", "充值中心"),
            ("m=game&c=other&userid=1", "LumioVeyra 官方网站"),
            ("c=heartbeat&userid=1", "LumioVeyra 官方网站"),
        ]
        before = len(json.loads(self.get("/demo/heartbeats")[2]))
        for query, expected in cases:
            with self.subTest(query=query):
                status, headers, body = self.get("/?" + query if query else "/")
                self.assertEqual(status, 200)
                if isinstance(expected, dict):
                    self.assertEqual((headers["Content-Type"], body), ("text/plain; charset=utf-8", "1"))
                else:
                    self.assertIn(expected, body)
        kept = json.loads(self.get("/demo/heartbeats")[2])[before:]
        self.assertEqual(kept, [expected for _, expected in cases if isinstance(expected, dict)])


class ServerList(SiteTest):
    def test_each_server_carries_the_customer_service_fields_for_it(self):
        config = self.page("/game/s/wdAccess/?uid=10001&suid=88").config()
        for server in [config["recommended"]] + config["servers"]:
            with self.subTest(server=server["label"]):
                fields = server["chat"].split("|")
                self.assertEqual(fields, ["星辉旅人", "10001", "vy", server["label"].split()[0][1:],
                                          "星辉旅人", "3", "t10001", ""])
        self.assertEqual(config["chat"], config["recommended"]["chat"])


class Caching(SiteTest):
    def cache_control(self, path):
        status, headers, _ = self.get(path)
        self.assertEqual(status, 200, path)
        values = headers.get_all("Cache-Control")
        self.assertEqual(len(values), 1, f"{path}: {values}")
        return values[0]

    def test_the_game_keeps_its_resources_a_day_and_its_pages_not_at_all(self):
        page = self.page("/game/play?server=7")
        hud = self.get("/static/game/hud.js")[2]
        resources = [r for r in page.loads if r != PERF_SCRIPT] + re.findall(r"'(/static/game/[^']+\.(?:svg|png|jpg))'", hud)
        self.assertTrue(any(r.endswith(".svg") for r in resources), resources)  # an image too
        for path in resources:
            with self.subTest(path=path):
                self.assertTrue(path.startswith("/static/game/"))
                self.assertEqual(self.cache_control(path), KEPT_A_DAY)
        for path in ["/game/play?server=7", "/static/game/realm.html", "/static/access.js", "/static/access.css",
                     "/static/client.js", "/static/base.css", PERF_SCRIPT,
                     "/game/s/wdAccess/?uid=10001", "/pay/", "/game/s/jihuo/?game=mdrs", "/demo/requests"]:
            with self.subTest(path=path):
                self.assertEqual(self.cache_control(path), "no-store")


class PaneParts(SiteTest):
    """Each pane the client shows takes the shared style sheet and script
    first, so that its own can build on them."""
    PANES = [("/game/s/wdAccess/?uid=10001", "access"), ("/game/s/jihuo/?game=mdrs", "jihuo"),
             ("/pay/", "pay"), ("/kefu/chat/?name=Tom&uid=7", "kefu")]

    def test_each_pane_loads_the_shared_parts_before_its_own(self):
        for path, name in self.PANES:
            with self.subTest(path=path):
                loads = self.page(path).loads
                self.assertEqual([a for a in loads if a.endswith(".css")], ["/static/base.css", f"/static/{name}.css"])
                self.assertEqual([a for a in loads if a.endswith(".js") and a != PERF_SCRIPT],
                                 ["/static/client.js", f"/static/{name}.js"])
                for address in loads:
                    self.assertEqual(self.get(address)[0], 200, address)


class SessionCookie(SiteTest):
    def set_cookie(self, path, cookie=None):
        return self.get(path, cookie)[1].get_all("Set-Cookie") or []

    def test_the_game_page_gives_a_lasting_cookie_to_a_browser_without_one(self):
        first, second = self.set_cookie("/game/play?server=7"), self.set_cookie("/game/play?server=3")
        self.assertEqual(len(first), 1)
        value, *attributes = [piece.strip() for piece in first[0].split(";")]
        name, _, token = value.partition("=")
        self.assertEqual(name, "lv_session")
        self.assertGreaterEqual(len(token), 16)
        self.assertIn("Max-Age=2592000", attributes)
        self.assertIn("Path=/", attributes)
        self.assertNotEqual(first, second, "every browser has a session of its own")

    def test_no_new_cookie_for_a_browser_that_has_one(self):
        cases = [
            ("lv_session=3f2a9c", []),
            ("theme=dark; lv_session=3f2a9c", []),
            ("theme=dark", ["lv_session"]),
            ("lv_sessionx=1", ["lv_session"]),
        ]
        for cookie, expected in cases:
            with self.subTest(cookie=cookie):
                names = [c.split("=", 1)[0] for c in self.set_cookie("/game/play?server=7", cookie)]
                self.assertEqual(names, expected)

    def test_nothing_else_sets_a_cookie(self):
        for path in ["/static/game/hud.js", "/game/s/wdAccess/", "/pay/", "/game/s/jihuo/", "/"]:
            with self.subTest(path=path):
                self.assertEqual(self.set_cookie(path), [])


class RequestLog(SiteTest):
    def test_each_request_is_logged_with_its_query_and_cookie(self):
        self.log(clear=True)
        self.get("/game/play?server=7&x=%E6%98%9F")
        self.get("/static/game/hud.js", cookie="lv_session=abc; theme=dark")
        self.get("/no/such/page")
        self.assertEqual(self.log(), [
            {"path": "/game/play?server=7&x=%E6%98%9F", "cookie": ""},
            {"path": "/static/game/hud.js", "cookie": "lv_session=abc; theme=dark"},
            {"path": "/no/such/page", "cookie": ""},
        ])

    def test_clearing_hands_over_the_log_and_empties_it(self):
        self.log(clear=True)
        self.get("/static/game/game.css")
        self.assertEqual([e["path"] for e in self.log(clear=True)], ["/static/game/game.css"])
        self.assertEqual(self.log(), [])

    def test_the_log_keeps_the_latest_thousand(self):
        self.log(clear=True)
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
        try:
            for i in range(1005):
                connection.request("GET", f"/static/game/hud.js?n={i}")
                connection.getresponse().read()
        finally:
            connection.close()
        paths = [e["path"] for e in self.log(clear=True)]
        self.assertEqual(len(paths), 1000)
        self.assertEqual((paths[0], paths[-1]), ("/static/game/hud.js?n=5", "/static/game/hud.js?n=1004"))


class BenchmarkMarks(SiteTest):
    """The desktop benchmark times the pages by the marks they send, on the
    machine's monotonic clock, and measures a client at rest on a still game page."""

    def marks(self, clear=False):
        return json.loads(self.get("/demo/perf/log" + ("?clear=1" if clear else ""))[2])

    def test_marks_keep_their_fields_and_arrival_and_clearing_empties_them(self):
        self.marks(clear=True)
        before = time.monotonic()
        self.get("/demo/perf?event=load&page=%2Fgame%2Fplay%3Fserver%3D9")
        after = time.monotonic()
        [mark] = self.marks(clear=True)
        self.assertEqual((mark["event"], mark["page"]), ("load", "/game/play?server=9"))
        self.assertTrue(before <= mark["at"] <= after)
        self.assertEqual(self.marks(), [])

    def test_the_still_switch_stills_the_game_pages_served_after_it(self):
        self.assertEqual(json.loads(self.get("/demo/perf/still?on=1")[2]), {"still": True})
        try:
            self.assertIn('data-still="1"', self.get("/game/play?server=9")[2])
        finally:
            self.assertEqual(json.loads(self.get("/demo/perf/still?on=0")[2]), {"still": False})
        self.assertIn('data-still=""', self.get("/game/play?server=9")[2])


if __name__ == "__main__":
    unittest.main()
