"""Runs a seam-test program on a virtual X desktop: Xvfb with openbox, as
the desktop tests have it, and a data folder of its own for the web engine.

Run as: python3 run_on_x_desktop.py <program> <repo root> [program arguments]
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))

from desktop_support import Desktop  # noqa: E402


def main():
    program, repo_root, arguments = sys.argv[1], sys.argv[2], sys.argv[3:]
    desktop = Desktop(repo_root)
    try:
        with tempfile.TemporaryDirectory(prefix="lv-seam-") as data_home:
            env = dict(desktop.env, XDG_DATA_HOME=data_home)
            return subprocess.run([program, *arguments], env=env, timeout=600).returncode
    finally:
        desktop.close()


if __name__ == "__main__":
    sys.exit(main())
