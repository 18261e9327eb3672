"""What the site's pages ask of the client, run in headless Chromium: the
server list, the activation and payment panels and the customer-service
chat, each with a stand-in for the client's window.external that records
the calls, and without one, as in a plain browser. Skipped where Chromium
is not installed.

    python3 -m unittest discover -s demo/tests
"""
import html
import http.server
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import unittest
import urllib.parse
import urllib.request

from test_site import SITE

# Straight to 127.0.0.1, whatever proxy the environment names.
DIRECT = urllib.request.build_opener(urllib.request.ProxyHandler({}))
CHROMIUM = next(filter(None, map(shutil.which, ["chromium", "chromium-browser"])), None)

# The client's bridge: every call is kept; getApiVersion answers 3.
BRIDGE = """
window.harnessCalls = [];
window.external = {
  WD_JAPI: function (name, argument) {
    harnessCalls.push(argument === undefined ? [name] : [name, argument]);
    return name === 'getApiVersion' ? 3 : '';
  },
  wd_japi: function (name, argument) { return window.external.WD_JAPI(name, argument); },
  API_close: function () { harnessCalls.push(['API_close']); }
};
"""

# A bridge whose every call is kept and then fails, as a client that does
# not know the call.
FAILING_BRIDGE = """
window.harnessCalls = [];
window.external = {
  WD_JAPI: function (name, argument) { harnessCalls.push([name, argument]); throw new Error('unknown call'); }
};
"""

# Runs after the page has loaded: the steps, each after its pause (in
# Chromium's virtual time), then the result as JSON in <pre id="harness">.
DRIVER = """
window.harnessErrors = [];
window.addEventListener('error', function (e) { harnessErrors.push(String(e.message)); });
window.addEventListener('load', function () {
  var steps = STEPS, i = 0, seen = {};
  function $(id) { return document.getElementById(id); }
  function click(target) { (typeof target === 'string' ? $(target) : target).click(); }
  function type(text) { $('input').value = text; $('input').dispatchEvent(new Event('input')); }
  function enter() {
    $('input').dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', keyCode: 13, bubbles: true}));
  }
  function texts(selector) {
    return Array.prototype.map.call(document.querySelectorAll(selector), function (e) { return e.textContent; });
  }
  function note(name, value) { seen[name] = value; }
  function next() {
    if (i === steps.length) {
      var out = document.createElement('pre');
      out.id = 'harness';
      out.textContent = JSON.stringify({calls: window.harnessCalls || null, errors: harnessErrors, seen: seen});
      document.body.appendChild(out);
      return;
    }
    var step = steps[i++];
    setTimeout(function () {
      try { step[1](); } catch (e) { harnessErrors.push('step ' + i + ': ' + e.message); }
      next();
    }, step[0]);
  }
  next();
});
"""


def harness(site, port, path, steps, bridge=BRIDGE):
    """A route that serves `path` of the site with the driver (and the
    bridge's script, unless None) put in. `steps` is a JavaScript array of
    [pause ms, function]."""
    def route(_site, _request):
        with DIRECT.open(f"http://127.0.0.1:{port}{path}", timeout=5) as answer:
            page = answer.read().decode("utf-8")
        head = (f"<script>{bridge}</script>" if bridge else "") + f"<script>{DRIVER.replace('STEPS', steps)}</script>"
        return 200, "text/html; charset=utf-8", page.replace("<head>", "<head>" + head, 1).encode("utf-8")
    return route


@unittest.skipUnless(CHROMIUM, "Chromium is not installed")
class PagesInBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = SITE.Site()
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), SITE.make_handler(cls.site))
        cls.server.daemon_threads = True
        cls.port = cls.server.server_address[1]
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.profile = tempfile.TemporaryDirectory()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()
        cls.profile.cleanup()

    def run_page(self, path, steps, bridge=BRIDGE):
        """The driver's result: the bridge's calls, the page's errors and what the steps noted."""
        harness_path = f"/test/harness/{len(self.site.routes)}"
        self.site.route(harness_path, harness(self.site, self.port, path, steps, bridge))
        environment = {k: v for k, v in os.environ.items() if not k.lower().endswith("_proxy")}
        run = subprocess.run(
            [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--no-proxy-server",
             f"--user-data-dir={self.profile.name}", "--window-size=831,643", "--virtual-time-budget=20000",
             "--dump-dom", f"http://127.0.0.1:{self.port}{harness_path}"],
            capture_output=True, text=True, timeout=120, env=environment)
        found = re.search(r'<pre id="harness">(.*?)</pre>', run.stdout, re.S)
        self.assertIsNotNone(found, run.stderr[-2000:])
        result = json.loads(html.unescape(found.group(1)))
        self.assertEqual(result["errors"], [])
        return result

    def test_the_server_list_gives_each_opened_game_window_its_customer_service(self):
        access = "/game/s/wdAccess/?uid=10001&suid=88"
        with DIRECT.open(f"http://127.0.0.1:{self.port}{access}", timeout=5) as answer:
            page = answer.read().decode("utf-8")
        config = json.loads(re.search(r'<script id="config" type="application/json">(.*?)</script>', page, re.S)[1])
        result = self.run_page(access, """[
          [100, function () { harnessCalls.length = 0; click('recommended'); }],
          [100, function () { click(document.querySelector('#servers .tile.hot')); }],
          [100, function () { click(document.querySelector('#servers .tile.maintenance')); }]
        ]""")
        hot = next(s for s in config["servers"] if s["status"] == "hot")
        self.assertEqual(result["calls"], [
            ["OpenGame", config["recommended"]["open"]], ["ShowIM", config["recommended"]["chat"]],
            ["OpenGame", hot["open"]], ["ShowIM", hot["chat"]],
        ])
        self.assertEqual(hot["chat"].split("|")[3], hot["label"].split()[0][1:], "the chat names the opened server")

    def test_the_chat_reports_its_agent_answers_and_goes_offline(self):
        name = urllib.parse.quote("星辉旅人".encode("gbk"))
        result = self.run_page(f"/kefu/chat/?name={name}&uid=10001&enc=gbk", """[
          [100, function () {
            note('agent', $('agent-name').textContent);
            note('player', $('player-name').textContent);
            note('atLoad', harnessCalls.slice());
            type('我的充值还没到账');
            click('send');
            note('input', $('input').value);
          }],
          [3000, function () {
            note('afterSend', texts('.msg:not(.old) .bubble'));
            type('  ');
            enter();
            note('afterBlank', texts('.msg:not(.old) .bubble').length);
            click('offline');
            note('status', $('status-text').textContent);
            type('有人吗');
            enter();
          }],
          [3000, function () {
            note('offlineBubbles', texts('.msg:not(.old) .bubble').slice(3));
            click('offline');
            click('close');
          }]
        ]""")
        seen, agent = result["seen"], result["seen"]["agent"]
        self.assertEqual(seen["player"], "星辉旅人")
        self.assertEqual(seen["atLoad"], [["DialogBoxTopInfo", f"{agent}|在线|"]])
        self.assertEqual(seen["input"], "")
        greeting, sent, reply = seen["afterSend"]
        self.assertIn("星辉旅人", greeting)
        self.assertEqual(sent, "我的充值还没到账")
        self.assertIn("到账", reply)
        self.assertEqual(seen["afterBlank"], 3, "a blank message is not sent")
        self.assertEqual(seen["status"], "离线")
        self.assertEqual(seen["offlineBubbles"], ["有人吗"], "no agent answers while offline")
        self.assertEqual(result["calls"], [
            ["DialogBoxTopInfo", f"{agent}|在线|"], ["DialogBoxTopInfo", f"{agent}|离线|"],
            ["DialogBoxTopInfo", f"{agent}|在线|"], ["API_close"],
        ])

    def test_the_chat_works_in_a_plain_browser(self):
        result = self.run_page("/kefu/chat/?name=Tom&uid=7", """[
          [100, function () { type('hello'); click('send'); }],
          [3000, function () {
            note('bubbles', texts('.msg:not(.old) .bubble').length);
            click('offline');
            note('status', $('status-text').textContent);
            click('close');
            note('toast', $('toast').textContent);
          }]
        ]""", bridge=None)
        self.assertEqual(result["seen"], {"bubbles": 3, "status": "离线", "toast": "请在 LumioVeyra 客户端中使用"})

    def test_the_server_list_in_a_plain_browser_only_shows_the_servers(self):
        result = self.run_page("/game/s/wdAccess/?uid=10001", """[
          [100, function () {
            note('state', $('client-state').textContent);
            click('recommended');
            note('toast', $('toast').textContent);
            note('shown', $('toast').classList.contains('shown'));
          }]
        ]""", bridge=None)
        self.assertEqual(result["seen"], {"state": "未检测到客户端 · 仅可浏览服务器列表",
                                          "toast": "请在 LumioVeyra 客户端中进入游戏", "shown": True})

    def test_the_activation_panel_reports_the_bound_account_and_closes(self):
        result = self.run_page("/game/s/jihuo/?game=mdrs", """[
          [100, function () {
            click('tab-register');
            $('account').value = 'lumio2024';
            $('password').value = 'secret99';
            $('confirm').value = 'secret99';
            click('submit');
            note('busy', $('submit').disabled);
          }],
          [1500, function () {
            note('done', !$('done-panel').hidden);
            note('account', $('done-account').textContent);
            click('done');
            note('toast', $('toast').textContent);
          }]
        ]""")
        self.assertEqual(result["seen"], {"busy": True, "done": True, "account": "lumio2024", "toast": ""})
        self.assertEqual(result["calls"], [["AccountBindSuccess", "lumio2024"], ["CloseBindPage", ""]])

    def test_the_activation_panel_says_so_when_the_client_cannot_close_it(self):
        steps = """[
          [100, function () {
            click('close');
            note('toast', $('toast').textContent);
            note('shown', $('toast').classList.contains('shown'));
          }],
          [3000, function () { note('later', $('toast').classList.contains('shown')); }]
        ]"""
        expected = {"toast": "请在 LumioVeyra 客户端中继续", "shown": True, "later": False}
        for bridge in (None, FAILING_BRIDGE):
            with self.subTest(client="failing" if bridge else "none"):
                result = self.run_page("/game/s/jihuo/?game=mdrs", steps, bridge=bridge)
                self.assertEqual(result["seen"], expected)
        self.assertEqual(result["calls"], [["CloseBindPage", ""]])

    def test_the_payment_panel_shows_the_chosen_order_and_asks_the_client_to_close(self):
        result = self.run_page("/pay/", """[
          [100, function () {
            note('first', $('price').textContent);
            click('choice-128');
          }],
          [500, function () {
            note('price', $('price').textContent);
            note('order', $('qr').getAttribute('data-order') === JSON.parse($('config').textContent).choices[3].order);
            click('close');
            note('toast', $('toast').textContent);
          }]
        ]""")
        self.assertEqual(result["seen"], {"first": "¥30.00", "price": "¥128.00", "order": True, "toast": ""})
        self.assertEqual(result["calls"], [["closedBox", ""]])

    def test_the_payment_panel_in_a_plain_browser_says_where_to_use_it(self):
        result = self.run_page("/pay/", """[
          [100, function () { click('close'); note('toast', $('toast').textContent); }]
        ]""", bridge=None)
        self.assertEqual(result["seen"], {"toast": "请在 LumioVeyra 客户端中使用"})


if __name__ == "__main__":
    unittest.main()
