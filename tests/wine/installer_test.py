"""The Windows setup, LumioVeyra-setup.exe, under Wine, as a player meets it.

The setup is built by scripts/windows-installer.sh with a servers.ini that
names the test's demo operator site. A second download of the copy the site
hands out ("12345_678 (1).exe") installs silently with /AUTOSTART into the
user's %LOCALAPPDATA%\\LumioVeyra: the program, its chat library, the
operator's servers.ini, static.ini naming the account 12345_678.exe and
without "start", both shortcuts, the Run value with "-hh" and the
uninstaller's registration. The installed program's first start settles
uid=12345, filename=678, start=1, and its start-up report reaches the packed
operator. A setup run while the program runs fails cleanly and leaves every
file as it was. The unrenamed setup's second download run over it (an
upgrade) keeps the account and the boss key (hotkey, hotName); another
account's setup, without /AUTOSTART, hands the next start the new account,
keeps the boss key and adds no Run value. The silent uninstaller then leaves
nothing behind. Installed into a folder of the player's that holds another
file (/D=), the uninstaller leaves that file and the folder.

A fresh Wine prefix in a temporary folder, with a home of its own so that
Wine links no shell folder to the real one, on the virtual desktop of the
desktop tests.

Run as: python3 installer_test.py <build-win dir> <repo root>
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "desktop"))

from desktop_support import run_tests, wait_until  # noqa: E402
from game_support import Site  # noqa: E402

REPO = sys.argv[2] if len(sys.argv) > 2 else os.getcwd()
SETUP_NAME = "LumioVeyra-setup.exe"
RENAMED = "12345_678 (1).exe"  # a browser's name for the second download of 12345_678.exe
UPGRADE = "LumioVeyra-setup (2).exe"
OTHER_ACCOUNT = "23456_789.exe"
PRODUCT = "LumioVeyra"
INSTALLED = ("LumioVeyra.exe", "ChatDesk_gm.dll", "servers.ini", "Uninstall.exe")
SETUP_FAILED = 2  # the exit code of a setup that stopped before touching a file
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\LumioVeyra"
SHELL_FOLDERS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders"
# No Mono or Gecko installers, and no menu entries on the Linux side for the
# setup's shortcuts.
WINE_DLL_OVERRIDES = "mscoree,mshtml=;winemenubuilder.exe=d"
WINE_LOCALE = "zh_CN.UTF-8"
PROXY_VARIABLES = ("http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY")
STEP_TIMEOUT = 60


class Wine:
    def __init__(self, desktop, folder):
        self.env = {k: v for k, v in desktop.env.items() if k not in PROXY_VARIABLES}
        home = os.path.join(folder, "home")
        os.makedirs(home)
        self.env.update(WINEPREFIX=os.path.join(folder, "prefix"), HOME=home, WINEDEBUG="-all",
                        LC_ALL=WINE_LOCALE, WINEDLLOVERRIDES=WINE_DLL_OVERRIDES)
        subprocess.run(["wineboot", "-i"], env=self.env, check=True, timeout=300, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def run(self, *argv, cwd=None, check=True, code=0):
        result = subprocess.run(["wine", *argv], env=self.env, cwd=cwd, capture_output=True,
                                timeout=STEP_TIMEOUT)
        if check and result.returncode != code:
            raise AssertionError(f"wine {' '.join(argv)} ended with {result.returncode}: {result.stderr[-2000:]!r}")
        return result.stdout.decode("gbk", errors="replace")

    def unix_path(self, windows_path):
        out = subprocess.run(["winepath", "-u", windows_path], env=self.env, capture_output=True, text=True,
                             check=True, timeout=STEP_TIMEOUT).stdout
        return out.strip()

    def expand(self, variable):
        return self.run("cmd", "/c", f"echo %{variable}%").strip()

    def reg_value(self, key, name):
        """The data of a registry value as reg query shows it, or None when it is not there."""
        out = self.run("reg", "query", key, "/v", name, check=False)
        for line in out.splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[0].lower() == name.lower() and parts[1].startswith("REG_"):
                return parts[2] if len(parts) == 3 else ""
        return None

    def key_exists(self, key):
        result = subprocess.run(["wine", "reg", "query", key], env=self.env, capture_output=True,
                                timeout=STEP_TIMEOUT)
        return result.returncode == 0

    def end_all(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL, timeout=STEP_TIMEOUT)


def read_ini(path):
    """The [vy] section of an ini file as a dict (keys as written)."""
    with open(path, "rb") as f:
        text = f.read().decode("gbk", errors="replace")
    values, section = {}, None
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1].lower()
        elif section == "vy" and "=" in line:
            key, value = line.split("=", 1)
            values[key.strip()] = value.strip()
    return values


def build_setup(build_dir, repo, servers_ini, folder):
    """The setup of the built program with `servers_ini` (text) packed beside it, built in `folder`."""
    for name in ("LumioVeyra.exe", "ChatDesk_gm.dll"):
        shutil.copy2(os.path.join(build_dir, name), folder)
    servers = os.path.join(folder, "servers.ini")
    with open(servers, "w") as f:
        f.write(servers_ini)
    subprocess.run(["bash", os.path.join(repo, "scripts", "windows-installer.sh"), "--allow-loopback", servers,
                    folder], check=True, stdout=subprocess.DEVNULL, timeout=300)
    return os.path.join(folder, SETUP_NAME)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def test_setup_installs_settles_upgrades_and_uninstalls(desktop, build_dir):
    folder = tempfile.mkdtemp(prefix="lv-setup-")
    site = Site(REPO)
    wine = None
    try:
        build = os.path.join(folder, "build")
        os.makedirs(build)
        setup = build_setup(build_dir, REPO, site.servers_ini(), build)
        wine = Wine(desktop, folder)
        downloads = os.path.join(folder, "downloads")
        os.makedirs(downloads)
        for name in (RENAMED, UPGRADE, OTHER_ACCOUNT):
            shutil.copy2(setup, os.path.join(downloads, name))

        # --- A fresh install from the renamed setup, silent, with /AUTOSTART.
        wine.run(RENAMED, "/S", "/AUTOSTART", cwd=downloads)
        install_win = wine.expand("LOCALAPPDATA") + "\\" + PRODUCT
        install = wine.unix_path(install_win)
        for name in INSTALLED:
            assert os.path.isfile(os.path.join(install, name)), f"{name} is not in {install}"
        for name in ("LumioVeyra.exe", "ChatDesk_gm.dll"):
            with open(os.path.join(build_dir, name), "rb") as a, open(os.path.join(install, name), "rb") as b:
                assert a.read() == b.read(), f"the installed {name} differs from the built one"
        assert read_bytes(os.path.join(install, "servers.ini")) == site.servers_ini().encode()
        ini = os.path.join(install, "static.ini")
        values = read_ini(ini)
        assert values.get("filename") == "12345_678.exe", f"static.ini after the renamed setup: {values}"
        assert "start" not in values, f"the renamed setup left 'start' in static.ini: {values}"

        shortcuts = []
        for folder_name in ("Desktop", "Programs"):
            base = wine.reg_value(SHELL_FOLDERS, folder_name)
            assert base, f"no {folder_name} shell folder"
            shortcuts.append(wine.unix_path(base + "\\" + PRODUCT + ".lnk"))
        for lnk in shortcuts:
            assert os.path.isfile(lnk), f"no shortcut {lnk}"
            with open(lnk, "rb") as f:
                data = f.read()
            # A shell link keeps its target's path; Wine writes it in UTF-16 or the ANSI code page.
            assert ("LumioVeyra.exe".encode("utf-16-le") in data or b"LumioVeyra.exe" in data), \
                f"{lnk} does not point at the program"

        run_value = wine.reg_value(RUN_KEY, PRODUCT)
        assert run_value == f'"{install_win}\\LumioVeyra.exe" -hh', f"Run value: {run_value!r}"
        assert wine.reg_value(UNINSTALL_KEY, "DisplayName") == PRODUCT
        assert wine.reg_value(UNINSTALL_KEY, "UninstallString") == f'"{install_win}\\Uninstall.exe"'
        assert wine.reg_value(UNINSTALL_KEY, "InstallLocation") == install_win
        assert (wine.reg_value(UNINSTALL_KEY, "DisplayIcon") or "").startswith(install_win + "\\LumioVeyra.exe")

        # --- The installed program's first start settles the account, and
        # its start-up report reaches the operator that the setup packed.
        log = open(os.path.join(folder, "program.log"), "wb")
        program = subprocess.Popen(["wine", "LumioVeyra.exe"], cwd=install, env=wine.env, stdout=log,
                                   stderr=subprocess.STDOUT)
        settled = {"uid": "12345", "filename": "678", "start": "1"}
        try:
            wait_until(lambda: all(read_ini(ini).get(k) == v for k, v in settled.items()),
                       f"the program to settle {settled} in static.ini", STEP_TIMEOUT, 0.5)
            report = wait_until(lambda: site.get_json("/receive/reports"), "the start-up report", STEP_TIMEOUT,
                                0.5)[0]
            assert report["valid"] and "12345" in report["line"], report

            # --- A setup while the program runs from the folder: it stops with
            # an error and touches nothing (the marked servers.ini stays).
            with open(os.path.join(install, "servers.ini"), "ab") as f:
                f.write(b"; the installed copy\r\n")
            before = {name: read_bytes(os.path.join(install, name)) for name in os.listdir(install)}
            wine.run(UPGRADE, "/S", cwd=downloads, code=SETUP_FAILED)
            after = {name: read_bytes(os.path.join(install, name)) for name in os.listdir(install)}
            assert after == before, "the setup changed files of the running program's folder"
        finally:
            wine.end_all()
            program.wait(10)
            log.close()

        # --- The unrenamed setup's second download over it is an upgrade:
        # account and boss key stay, the operator's servers.ini is renewed.
        with open(ini, "ab") as f:
            f.write(b"hotkey=120\r\nhotName=F9\r\n")
        assert read_ini(ini).get("hotkey") == "120"
        wine.run(UPGRADE, "/S", cwd=downloads)
        values = read_ini(ini)
        for key, value in {**settled, "hotkey": "120", "hotName": "F9"}.items():
            assert values.get(key) == value, f"the upgrade changed {key}: {values}"
        assert read_bytes(os.path.join(install, "servers.ini")) == site.servers_ini().encode()

        # --- Another account's setup over it, without /AUTOSTART, after the
        # player has turned starting with Windows off: the next start settles
        # the new account, the boss key stays, and nothing starts with Windows.
        wine.run("reg", "delete", RUN_KEY, "/v", PRODUCT, "/f")
        wine.run(OTHER_ACCOUNT, "/S", cwd=downloads)
        values = read_ini(ini)
        assert values.get("filename") == OTHER_ACCOUNT, f"static.ini after {OTHER_ACCOUNT}: {values}"
        assert "start" not in values, f"{OTHER_ACCOUNT} left 'start' in static.ini: {values}"
        assert (values.get("hotkey"), values.get("hotName")) == ("120", "F9"), \
            f"{OTHER_ACCOUNT} changed the boss key: {values}"
        assert wine.reg_value(RUN_KEY, PRODUCT) is None, "starting with Windows is on without /AUTOSTART"

        # --- The uninstaller copies itself away and removes everything.
        wine.run(os.path.join(install_win, "Uninstall.exe"), "/S")
        wait_until(lambda: not os.path.exists(install), f"{install} to go", STEP_TIMEOUT, 0.5)
        for lnk in shortcuts:
            assert not os.path.exists(lnk), f"{lnk} is left"
        assert wine.reg_value(RUN_KEY, PRODUCT) is None, "the Run value is left"
        assert not wine.key_exists(UNINSTALL_KEY), "the uninstall key is left"

        # --- Into a folder of the player's that holds another file: the
        # uninstaller takes what the setup put there and leaves the rest.
        games_win = "C:\\Games"
        games = wine.unix_path(games_win)
        os.makedirs(games)
        with open(os.path.join(games, "save.dat"), "wb") as f:
            f.write(b"the player's")
        wine.run(OTHER_ACCOUNT, "/S", f"/D={games_win}", cwd=downloads)
        for name in INSTALLED + ("static.ini",):
            assert os.path.isfile(os.path.join(games, name)), f"{name} is not in {games}"
        wine.run(games_win + "\\Uninstall.exe", "/S")
        wait_until(lambda: os.listdir(games) == ["save.dat"], f"the uninstaller to leave only save.dat in {games}",
                   STEP_TIMEOUT, 0.5)
        assert read_bytes(os.path.join(games, "save.dat")) == b"the player's"
    finally:
        if wine:
            wine.end_all()
        site.close()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(run_tests([test_setup_installs_settles_upgrades_and_uninstalls]))
