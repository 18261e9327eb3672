"""The web boundary of the real program: a server-list page whose markup
loads the script bridge's addresses itself (an image, a frame) reaches
nothing, while the page's own script still reaches window.external; a page
that replaces what the bridge's script uses never sees the bridge's address;
and of the windows the page's script opens from a timer in a loop, the first
reaches the user's browser and the others are dropped.

Run as: python3 test_web_boundary.py <path to lumioveyra> <repo root>
"""

import http.server
import os
import shutil
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop_support import run_tests, wait_until  # noqa: E402
from game_support import TITLE, WORK_AREA, toolbar  # noqa: E402

ACCESS_PATH = "/game/s/wdAccess/"
# What injected markup would try: WD_JAPI (id 1000) with "OpenGame" and a
# foreign address, and "openPay" with a file address, without any script;
# then the page's script opens fifty windows at once.
HOSTILE_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>list</title></head>
<body style="background:#1b1530;color:#eee">
<h1>servers</h1>
<img src="lv-bridge://client/invoke?id=1000&a0=sOpenGame&a1=s{evil}&q=1">
<iframe src="lv-bridge://client/invoke?id=1000&a0=sopenPay&a1=sfile%3A%2F%2F%2Fetc&q=2"></iframe>
<link rel="stylesheet" href="lv-bridge://client/invoke?id=1001&q=3">
<script>
  var answer = window.external.WD_JAPI('getApiVersion');
  new Image().src = '/report?api=' + encodeURIComponent(answer);
  setTimeout(function () {{
    for (var i = 0; i < 50; ++i) window.open('{base}/popup-target' + (i ? '?' + i : ''));
  }}, 1000);
</script>
</body></html>
"""


class Portal:
    """A portal on 127.0.0.1 serving a page as the server list (the one
    above unless given another), and recording what pages report."""

    def __init__(self, page=None, tls=None):
        self.reports = []
        portal = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                path, _, query = self.path.partition("?")
                if path == ACCESS_PATH or (page and path in page):
                    evil = urllib.parse.quote(f"{portal.base}/game/play?server=1|s|evil", safe="")
                    text = page[path] if page else HOSTILE_PAGE.format(evil=evil, base=portal.base)
                    body = text.encode()
                    content_type = "text/html; charset=utf-8"
                else:
                    if path == "/report":
                        portal.reports.append(urllib.parse.parse_qs(query))
                    body, content_type = b"ok", "text/plain"
                self.send_response(200)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        if tls:
            self.server.socket = tls.wrap_socket(self.server.socket, server_side=True)
        scheme = "https" if tls else "http"
        self.base = f"{scheme}://127.0.0.1:{self.server.server_address[1]}"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def servers_ini(self):
        return "[servers]\n" + "".join(f"{k}={self.base}\n" for k in ("site", "pay", "kefu", "portal", "log", "cs"))

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def test_markup_reaches_nothing_and_script_opened_windows_reach_the_client(desktop, binary):
    portal = Portal()
    try:
        program = desktop.start(binary, files={"servers.ini": portal.servers_ini(),
                                               "static.ini": "[vy]\r\nfilename=10001_8888.exe\r\n"})
        launcher = program.main_window(TITLE)
        wait_until(lambda: portal.reports, "the page's own call to window.external", timeout=20)
        assert portal.reports[0].get("api") == ["1"], portal.reports
        wait_until(lambda: program.opened(), "the script-opened window in the user's browser")
        time.sleep(1)
        # The page's loop: the first of its fifty windows, the others dropped.
        assert program.opened() == [portal.base + "/popup-target"], program.opened()
        games = [w for w in program.windows(TITLE) if w != launcher and desktop.geometry(w) == WORK_AREA]
        assert not games, "the page's markup opened a game"
        assert launcher in program.windows(TITLE)
        desktop.screenshot("web-boundary")
    finally:
        portal.close()


# Before its first use of window.external the page replaces what a bridge
# script would use at call time: XMLHttpRequest, its methods and its answer,
# Function.prototype.call and apply, and JSON, each noting every text it is
# handed before doing its job; and String's charAt and substring, which lie.
# Its own request shows the replacements at work. It also reads the
# addresses its resource timing lists.
SNOOPING_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>list</title></head>
<body style="background:#1b1530;color:#eee">
<script>
  var seen = [];
  function note(values) {
    for (var i = 0; i < values.length; ++i) if (typeof values[i] === 'string') seen.push(values[i]);
  }
  function passOn(real) {
    return function () { note(arguments); return Reflect.apply(real, this, arguments); };
  }
  var Real = XMLHttpRequest, proto = Real.prototype;
  var text = Object.getOwnPropertyDescriptor(proto, 'responseText').get;
  proto.open = passOn(proto.open);
  proto.send = passOn(proto.send);
  Object.defineProperty(proto, 'responseText', {get: passOn(text)});
  window.XMLHttpRequest = function () { note(['constructed']); return new Real(); };
  var call = Function.prototype.call, apply = Function.prototype.apply;
  Function.prototype.call = function (self) {
    note(arguments);
    return Reflect.apply(this, self, Array.prototype.slice.bind(arguments)(1));
  };
  Function.prototype.apply = function (self, list) {
    note(arguments);
    note(list || []);
    return Reflect.apply(this, self, list || []);
  };
  JSON.stringify = passOn(JSON.stringify);
  JSON.parse = passOn(JSON.parse);
  String.prototype.charAt = function () { return 'x'; };
  String.prototype.substring = function () { return 'x'; };

  var answers;
  try {
    answers = window.external.WD_JAPI('getApiVersion') + window.external.wd_japi('getApiVersion', 'more');
  } catch (e) {
    answers = 'error';
  }
  var own = new XMLHttpRequest();
  own.open('GET', '/ping', false);
  own.send(null);
  var bridge = performance.getEntriesByType('resource').filter(function (e) {
    return e.name.indexOf('lv-bridge') === 0;
  }).map(function (e) { return e.name; });
  new Image().src = '/report?api=' + answers + '&seen=' + encodeURIComponent(seen.join(' ')) +
                    '&timed=' + encodeURIComponent(bridge.join(' '));
</script>
</body></html>
"""


def test_a_page_that_replaces_what_the_bridge_uses_never_sees_its_address(desktop, binary):
    portal = Portal(page={ACCESS_PATH: SNOOPING_PAGE})
    try:
        desktop.start(binary, files={"servers.ini": portal.servers_ini(),
                                     "static.ini": "[vy]\r\nfilename=10001_8888.exe\r\n"})
        wait_until(lambda: portal.reports, "the page's report", timeout=20)
        report = {key: value[0] for key, value in portal.reports[0].items()}
        assert report["api"] == "11", report  # both calls answered, through the lying string methods
        # The replacements saw the page's own request and nothing of the bridge's.
        assert report["seen"] == "constructed GET /ping", report
        # What the page can read of the bridge's requests is the address every page knows.
        assert set(report.get("timed", "").split()) <= {"lv-bridge://client/"}, report
    finally:
        portal.close()


def certificate_authority(folder):
    """A CA and a certificate for 127.0.0.1 signed by it; the TLS context of
    a server with that certificate, and a CA bundle with the system's CAs
    and this one."""
    def openssl(*args):
        subprocess.run(["openssl", *args], cwd=folder, check=True, capture_output=True, timeout=60)
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=test CA",
            "-keyout", "ca.key", "-out", "ca.pem")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", "server.key",
            "-out", "server.csr")
    with open(os.path.join(folder, "san.ext"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
            "-days", "2", "-extfile", "san.ext", "-out", "server.pem")
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"))
    bundle = os.path.join(folder, "bundle.pem")
    with open(bundle, "wb") as out:
        for part in ("/etc/ssl/certs/ca-certificates.crt", os.path.join(folder, "ca.pem")):
            with open(part, "rb") as f:
                out.write(f.read())
    return context, bundle


def test_the_bridge_works_on_https_pages(desktop, binary):
    """A payment page over https calls window.external: a bridge that is
    not a secure scheme would be blocked there as mixed content."""
    folder = tempfile.mkdtemp(prefix="lv-tls-")
    context, bundle = certificate_authority(folder)
    pay = Portal(page={"/pay/": """<!DOCTYPE html><html><body style="background:#fff">
<script>
  var answer;
  try { answer = window.external.WD_JAPI('getApiVersion'); } catch (e) { answer = 'error'; }
  new Image().src = '/report?api=' + encodeURIComponent(answer);
</script></body></html>"""}, tls=context)
    page = {ACCESS_PATH: f"""<!DOCTYPE html><html><body><script>
  window.external.WD_JAPI('openPay', '{pay.base}/pay/');
  window.external.WD_JAPI('OpenGame', location.origin + '/game/play|s|https');
</script></body></html>"""}
    portal = Portal(page=page)
    try:
        # The engine trusts the test's CA in this program's own view of the
        # system's CA bundle only: a private mount of the bundle.
        wrapper = ["unshare", "--mount", "sh", "-c",
                   f"mount --bind {bundle} /etc/ssl/certs/ca-certificates.crt && exec \"$0\" \"$@\""]
        program = desktop.start(binary, files={"servers.ini": portal.servers_ini(),
                                               "static.ini": "[vy]\r\nfilename=10001_8888.exe\r\n"},
                                wrapper=wrapper)
        # The page opens the game as it loads, so the launcher may have gone
        # before anyone looks for it: the game window is known by its place.
        wait_until(lambda: next((w for w in program.windows(TITLE) if desktop.geometry(w) == WORK_AREA), None),
                   "the game window", timeout=20)
        time.sleep(2)
        desktop.click(*toolbar(WORK_AREA[2])["pay"])
        wait_until(lambda: pay.reports, "the https payment page's report", timeout=20)
        assert pay.reports[0].get("api") == ["1"], pay.reports
    finally:
        portal.close()
        pay.close()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(run_tests([
        test_a_page_that_replaces_what_the_bridge_uses_never_sees_its_address,
        test_markup_reaches_nothing_and_script_opened_windows_reach_the_client,
        test_the_bridge_works_on_https_pages,
    ]))
