"""The self-installing archive for Linux: built from the program's build
folder and a servers.ini naming the test's operator site by
scripts/linux-installer.sh, renamed per player and run for a user whose home
is a temporary folder. The installed program starts from its installed
folder on the desktop, talks to the packed servers and settles the account
from the archive's name; an unrenamed archive upgrades without touching the
account; odd file names are taken literally or refused; a system that lacks
libraries gets the apt-get line and nothing installed; uninstalling removes
what was installed and nothing else.

Run as: python3 test_linux_installer.py <path to lumioveyra> <repo root>
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop_support import _die_with_parent, end_process, run_tests, wait_until  # noqa: E402
from game_support import CHAT_LIBRARY, TITLE, Site  # noqa: E402

REPO = sys.argv[2] if len(sys.argv) > 2 else os.getcwd()
ARCHIVE = "12345_678.run"
FOLDER = os.path.join(".local", "share", "lumioveyra-client")
DESKTOP_ENTRY = os.path.join(".local", "share", "applications", "lumioveyra.desktop")
AUTOSTART_ENTRY = os.path.join(".config", "autostart", "lumioveyra.desktop")


def build_archive(binary, servers_ini, work):
    """The archive of the built program with `servers_ini` (text) packed beside it."""
    servers = os.path.join(work, "servers.ini")
    with open(servers, "w") as f:
        f.write(servers_ini)
    build = os.path.dirname(os.path.abspath(binary))
    subprocess.run(["bash", os.path.join(REPO, "scripts", "linux-installer.sh"), "--allow-loopback", servers, build],
                   check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build, "LumioVeyra.run")


def user_env(home, **extra):
    """A user whose home is `home` and whose XDG folders are the defaults under it."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
    env.update(HOME=home, **extra)
    return env


def run_archive(archive, home, *args, env=None):
    result = subprocess.run([archive, "--quiet", *(("--", *args) if args else ())], cwd=os.path.dirname(archive),
                            env=env or user_env(home), capture_output=True, text=True, timeout=120)
    return result


def read(path, mode="r"):
    with open(path, mode) as f:
        return f.read()


def entry(path):
    """The keys of a desktop entry's [Desktop Entry] group."""
    lines = read(path).splitlines()
    assert lines[0] == "[Desktop Entry]", lines
    return dict(line.split("=", 1) for line in lines[1:] if "=" in line)


def ini_keys(path, encoding="ascii"):
    """static.ini's [vy] keys; every line must end CRLF, as the program writes them."""
    data = read(path, "rb").decode(encoding)
    assert data.endswith("\r\n") and "\n" not in data.replace("\r\n", ""), repr(data)
    return dict(line.split("=", 1) for line in data.split("\r\n") if "=" in line)


def files_under(root):
    return sorted(os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs)


def start_installed(desktop, exe, data_home):
    """The installed program from its own folder, as its desktop entry starts it.

    Its web data folder ($XDG_DATA_HOME/lumioveyra) is the program's, not the
    installer's: it goes to a folder outside the test's home, so that what the
    uninstaller leaves behind in the home is the installer's alone.
    """
    env = dict(desktop.env, XDG_DATA_HOME=data_home)
    return subprocess.Popen([exe], cwd=os.path.dirname(exe), env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)


def settled_account(ini):
    """static.ini's (uid, filename) once the program has settled them (GBK, as it writes them), else None."""
    try:
        keys = ini_keys(ini, "gbk")
    except (AssertionError, FileNotFoundError):
        return None  # caught while it is being rewritten
    return (keys["uid"], keys["filename"]) if keys.get("start") == "1" and keys.get("uid") else None


def test_install_start_upgrade_uninstall(desktop, binary):
    work = tempfile.mkdtemp(prefix="lv-installer-")
    site = Site(REPO)
    archive = build_archive(binary, site.servers_ini(), work)
    program = None
    try:
        home = os.path.join(work, "home")
        os.mkdir(home)
        renamed = os.path.join(work, ARCHIVE)
        shutil.copy2(archive, renamed)

        result = run_archive(renamed, home, "--autostart")
        assert result.returncode == 0, result.stderr
        folder = os.path.join(home, FOLDER)
        exe = os.path.join(folder, "lumioveyra")
        assert read(exe, "rb") == read(binary, "rb")
        assert os.access(exe, os.X_OK)
        assert read(os.path.join(folder, CHAT_LIBRARY), "rb") == \
            read(os.path.join(os.path.dirname(binary), CHAT_LIBRARY), "rb")
        assert read(os.path.join(folder, "lumioveyra.png"), "rb") == \
            read(os.path.join(REPO, "res", "skins", "148.png"), "rb")
        assert read(os.path.join(folder, "servers.ini")) == site.servers_ini()
        assert read(os.path.join(folder, "static.ini"), "rb") == f"[vy]\r\nfilename={ARCHIVE}\r\n".encode()

        menu = entry(os.path.join(home, DESKTOP_ENTRY))
        assert menu["Name"] == "LumioVeyra" and menu["Type"] == "Application", menu
        assert menu["Exec"] == exe and menu["Icon"] == os.path.join(folder, "lumioveyra.png"), menu
        assert "Game" in menu["Categories"].split(";"), menu
        autostart = entry(os.path.join(home, AUTOSTART_ENTRY))
        assert autostart["Exec"] == f"{exe} -hh", autostart

        # The installed program talks to the packed servers: the demo site
        # as the operator serves its list and receives its start-up report.
        # It reads the account from static.ini and settles it on its first start.
        loads = site.list_loads()
        program = start_installed(desktop, exe, os.path.join(work, "program-data"))
        wait_until(lambda: desktop.xdo_ids("search", "--onlyvisible", "--pid", str(program.pid), "--name", TITLE),
                   "the installed program's launcher", timeout=20)
        wait_until(lambda: site.list_loads() > loads, "the server list to load", timeout=20)
        ini = os.path.join(folder, "static.ini")
        assert wait_until(lambda: settled_account(ini), "static.ini with the settled account",
                          timeout=15) == ("12345", "678")
        report = wait_until(lambda: site.get_json("/receive/reports"), "the start-up report", timeout=30)[0]
        assert report["valid"] and "12345" in report["line"], report
        end_process(program)
        assert program.returncode is not None

        # An upgrade: the unrenamed archive leaves the account and the
        # player's own keys as they are, and replaces the program.
        with open(ini, "ab") as f:
            f.write(b"hotkey=120\r\n")
        before = read(ini, "rb")
        result = run_archive(archive, home)
        assert result.returncode == 0, result.stderr
        assert read(ini, "rb") == before
        keys = ini_keys(ini)
        assert (keys["uid"], keys["filename"], keys["start"], keys["hotkey"]) == ("12345", "678", "1", "120"), keys

        # Another player's archive over it: the new account, unsettled, and
        # the boss key kept.
        other = os.path.join(work, "777_9.run")
        shutil.copy2(archive, other)
        assert run_archive(other, home).returncode == 0
        keys = ini_keys(ini)
        assert keys["filename"] == "777_9.run" and "start" not in keys and keys["hotkey"] == "120", keys

        # The uninstall that the folder carries removes what was installed
        # and nothing else; then the archive's own.
        foreign = os.path.join(folder, "notes.txt")
        with open(foreign, "w") as f:
            f.write("the player's")
        result = subprocess.run([os.path.join(folder, "uninstall.sh")], env=user_env(home), capture_output=True,
                                text=True, timeout=60)
        assert result.returncode == 0, result.stderr
        assert files_under(home) == [os.path.join(FOLDER, "notes.txt")], files_under(home)
        os.remove(foreign)
        assert run_archive(renamed, home, "--autostart").returncode == 0
        assert os.path.exists(os.path.join(home, AUTOSTART_ENTRY))
        result = run_archive(renamed, home, "--uninstall")
        assert result.returncode == 0, result.stderr
        assert files_under(home) == [], files_under(home)
        assert not os.path.exists(folder)
    finally:
        if program is not None:
            end_process(program)
        site.close()
        shutil.rmtree(work, ignore_errors=True)


def test_file_names_are_taken_literally(desktop, binary):
    """The account from the archive's name, one install each over an account
    already settled: (archive name, static.ini's filename afterwards, as GBK
    bytes; None: the settled account is kept)."""
    work = tempfile.mkdtemp(prefix="lv-installer-")
    site = Site(REPO)
    archive = build_archive(binary, site.servers_ini(), work)
    program = None
    settled = b"[vy]\r\nhotkey=120\r\nstart=1\r\nfilename=678\r\nuid=12345\r\n"
    cases = [
        ("12345_678 (1).run", b"12345_678.run"),
        ("23456_789(2).run", b"23456_789.run"),
        ("LumioVeyra (1).run", None),
        ("7_a\\nb.run", b"7_a\\nb.run"),  # a backslash and an n
        ("8_a'b\"c$(touch x).run", b"8_a'b\"c$(touch x).run"),
        ("9_`touch y`;&|x.run", b"9_`touch y`;&|x.run"),
        ("-9_x.run", b"-9_x.run"),
        ("12345_张三.run", "12345_张三.run".encode("gbk")),
    ]
    try:
        downloads = os.path.join(work, "downloads")
        os.mkdir(downloads)
        home = os.path.join(work, "home")
        folder = os.path.join(home, FOLDER)
        ini = os.path.join(folder, "static.ini")
        for name, filename in cases:
            shutil.rmtree(home, ignore_errors=True)
            os.makedirs(folder)
            with open(ini, "wb") as f:
                f.write(settled)
            copy = os.path.join(downloads, name)
            shutil.copy2(archive, copy)
            result = run_archive(copy, home)
            assert result.returncode == 0, (name, result.stderr)
            expected = settled if filename is None else b"[vy]\r\nfilename=" + filename + b"\r\nhotkey=120\r\nuid=12345\r\n"
            assert read(ini, "rb") == expected, (name, read(ini, "rb"))
            assert sorted(os.listdir(downloads)) == [name], os.listdir(downloads)  # nothing the name ran
            os.remove(copy)

        # The program reads the GBK name and settles its account from it.
        program = start_installed(desktop, os.path.join(folder, "lumioveyra"), os.path.join(work, "program-data"))
        assert wait_until(lambda: settled_account(ini), "the account settled from the GBK name",
                          timeout=20) == ("12345", "张三")
        end_process(program)

        # A control character in the name: refused before anything is written.
        for name in ("12345_a\nb.run", "12345_a\tb.run"):
            shutil.rmtree(home)
            os.mkdir(home)
            copy = os.path.join(downloads, name)
            shutil.copy2(archive, copy)
            result = run_archive(copy, home)
            assert result.returncode != 0, name
            assert "control character" in result.stderr and "Nothing was installed" in result.stderr, result.stderr
            assert os.listdir(home) == [], files_under(home)
            os.remove(copy)
    finally:
        if program is not None:
            end_process(program)
        site.close()
        shutil.rmtree(work, ignore_errors=True)


def test_missing_libraries_name_packages_and_install_nothing(desktop, binary):
    work = tempfile.mkdtemp(prefix="lv-installer-")
    site = Site(REPO)
    try:
        archive = build_archive(binary, site.servers_ini(), work)
        home = os.path.join(work, "home")
        os.mkdir(home)
        renamed = os.path.join(work, ARCHIVE)
        shutil.copy2(archive, renamed)
        # A stand-in for a system without the web engine and its HTTP library:
        # the real ldd's answer with their lines turned to "not found".
        ldd = os.path.join(work, "ldd")
        with open(ldd, "w") as f:
            f.write('#!/bin/sh\nldd "$@" | sed "s/^\\([[:space:]]*\\(libwebkit2gtk-4.1\\|libsoup-3.0\\).so.0\\) => .*/\\1 => not found/"\n')
        os.chmod(ldd, 0o755)
        env = user_env(home, LUMIOVEYRA_LDD=ldd)
        result = run_archive(renamed, home, "--autostart", env=env)
        assert result.returncode != 0, result.stdout
        commands = re.findall(r"^\s*sudo apt-get install -y (.*)$", result.stderr, re.M)
        assert [sorted(c.split()) for c in commands] == [["libsoup-3.0-0", "libwebkit2gtk-4.1-0"]], result.stderr
        assert os.listdir(home) == [], files_under(home)

        # The same system with every library: the check passes and it installs.
        result = run_archive(renamed, home, env=user_env(home))
        assert result.returncode == 0, result.stderr
        assert os.path.exists(os.path.join(home, FOLDER, "lumioveyra"))
    finally:
        site.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(run_tests([test_install_start_upgrade_uninstall, test_file_names_are_taken_literally,
                        test_missing_libraries_name_packages_and_install_nothing]))
