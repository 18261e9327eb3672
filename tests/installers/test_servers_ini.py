"""The operator's servers.ini as both installer builds check it, and the
builds' refusal to pack a client without one.

Run as: python3 -m unittest discover -s tests/installers
"""
import os
import subprocess
import sys
import tempfile
import unittest

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(REPO, "scripts"))

import servers_ini  # noqa: E402

KEYS = servers_ini.KEYS
GOOD = {"site": "https://www.example.com", "pay": "https://pay.example.com/", "kefu": "http://kefu.example.com:8081",
        "portal": "http://portal.example.com", "log": "http://[2001:db8::7]:9000", "cs": "http://cs.example.com"}


def ini(values=GOOD, section="servers", extra=""):
    return (f"[{section}]\r\n" + "".join(f"{k}={v}\r\n" for k, v in values.items()) + extra).encode()


class ServersIniTest(unittest.TestCase):
    def load(self, data, allow_loopback=False):
        with tempfile.NamedTemporaryFile(suffix=".ini", delete=False) as f:
            f.write(data)
        self.addCleanup(os.remove, f.name)
        return servers_ini.load(f.name, allow_loopback)

    def refusal(self, data, allow_loopback=False):
        with self.assertRaises(servers_ini.Invalid) as caught:
            self.load(data, allow_loopback)
        return str(caught.exception)

    def test_a_whole_file_gives_every_base_address_without_trailing_slashes(self):
        addresses = self.load(ini(extra="[other]\r\nanything=here\r\n"))
        self.assertEqual(addresses, {**GOOD, "pay": "https://pay.example.com"})
        # Section and key names without regard to case, blanks around them, as the program reads them.
        mixed = b"[ Servers ]\n" + b"".join(f" {k.upper()} = {v}\n".encode() for k, v in GOOD.items())
        self.assertEqual(self.load(mixed), addresses)
        self.assertEqual(servers_ini.cxx_initializer(addresses),
                         '{.site = L"https://www.example.com", .pay = L"https://pay.example.com", '
                         '.kefu = L"http://kefu.example.com:8081", .portal = L"http://portal.example.com", '
                         '.log = L"http://[2001:db8::7]:9000", .cs = L"http://cs.example.com"}')

    def test_what_is_not_a_base_address_is_refused_naming_its_key(self):
        for value in ("", "ftp://pay.example.com", "pay.example.com", "https://pay.example.com/recharge",
                      "https://pay.example.com?x=1", "https://user@pay.example.com", "https://pay.example.com:0",
                      "https://pay.example.com:65536", "https://pay .example.com", "https://-pay.example.com",
                      '"https://pay.example.com"', "javascript:alert(1)", "https://[fe80::zz]",
                      "https://pay.example.com\\@evil"):
            with self.subTest(value=value):
                message = self.refusal(ini({**GOOD, "pay": value}))
                self.assertIn("'pay'", message)
                self.assertIn("base address", message)

    def test_a_file_that_would_send_a_service_elsewhere_is_refused(self):
        cases = {
            "missing key": (ini({k: v for k, v in GOOD.items() if k != "cs"}), "lacks cs"),
            "no section": (ini(section="server"), "lacks site, pay, kefu, portal, log, cs"),
            "misspelt key": (ini(extra="portl=http://p.example.com\r\n"), "unknown key 'portl'"),
            "twice": (ini(extra="log=http://other.example.com\r\n"), "'log' appears twice"),
            "not key=value": (ini(extra="http://p.example.com\r\n"), "not key=value"),
            "byte-order mark": (b"\xef\xbb\xbf" + ini(), "byte-order mark"),
            "not ASCII": (ini({**GOOD, "site": "https://例子.example.com"}), "ASCII"),
        }
        for name, (data, expected) in cases.items():
            with self.subTest(name):
                self.assertIn(expected, self.refusal(data))

    def test_the_players_own_computer_only_with_the_switch(self):
        for host in ("127.0.0.1", "127.8.9.10", "127.1", "2130706433", "0x7f000001", "0.0.0.0", "localhost",
                     "LocalHost", "game.localhost", "[::1]", "[::]", "[::ffff:127.0.0.1]"):
            with self.subTest(host=host):
                data = ini({**GOOD, "log": f"http://{host}:8080"})
                self.assertIn("is this computer", self.refusal(data))
                self.assertEqual(self.load(data, allow_loopback=True)["log"], f"http://{host}:8080")
        for host in ("128.0.0.1", "10.127.0.1", "localhost.example.com", "[2001:db8::1]"):
            with self.subTest(host=host):
                self.load(ini({**GOOD, "log": f"http://{host}"}))


class InstallerBuildTest(unittest.TestCase):
    """Both builds stop before packing anything when servers.ini is missing or wrong."""

    SCRIPTS = ("linux-installer.sh", "windows-installer.sh")

    def build(self, script, *args):
        return subprocess.run(["bash", os.path.join(REPO, "scripts", script), *args], capture_output=True,
                              text=True, timeout=60)

    def test_without_servers_ini_the_build_says_how_to_give_one(self):
        for script in self.SCRIPTS:
            with self.subTest(script=script):
                result = self.build(script)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn("SERVERS_INI", result.stderr)
                self.assertIn("servers.ini", result.stderr)

    def test_a_bad_servers_ini_stops_the_build_naming_the_key(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "servers.ini")
            with open(path, "wb") as f:
                f.write(ini({**GOOD, "portal": "http://127.0.0.1:8080"}))
            for script in self.SCRIPTS:
                with self.subTest(script=script):
                    result = self.build(script, path, folder)
                    self.assertNotEqual(result.returncode, 0)
                    self.assertIn("key 'portal'", result.stderr)
                    self.assertEqual(os.listdir(folder), ["servers.ini"])
                    result = self.build(script, os.path.join(folder, "none.ini"), folder)
                    self.assertNotEqual(result.returncode, 0)
                    self.assertIn("cannot read it", result.stderr)


if __name__ == "__main__":
    unittest.main()
