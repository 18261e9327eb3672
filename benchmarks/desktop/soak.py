#!/usr/bin/python3
"""Long play: whole game lives, one after another, in one run of the client.

    python3 benchmarks/desktop/soak.py [--lives N] [--chart PATH] [--program PATH] [--heaptrack FILE]

Starts the client (with the demo's chat library beside it) against the demo
site under Xvfb and plays N game lives (100 unless told), each as a player
who changes servers does: the server list opens the game, the VIP service
starts and the chat library calls back with a waiting message, the payment
panel opens and its close button closes it, the window manager closes the
game window (Alt+F4), OK answers the question, and the server list comes
back and loads again.

After the first life and after every tenth it samples the UI process: open
files, threads, proportional set size, the heap in use (glibc's own figure,
mallinfo2(), through gdb: see processes.heap_in_use), and the processes of its tree. It
prints each sample, the growth per life of each figure (a least-squares fit
over the samples from life 10 on), the time a life takes, and draws a chart.

Goals: open files, threads and processes flat after the first lives (they
grow by less than one over the fitted lives); the UI process's heap and PSS
grow by at most 4 KB per game life.

--heaptrack FILE attaches heaptrack to the UI process after the tenth life
and writes what it allocated from then on to FILE (heaptrack_print
--print-leaks FILE.zst names what stayed): slower, for finding what grows.
Exits 1 when a goal is missed. Python 3 standard library, ImageMagick, gdb.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

from client_build import BUILD, REPO, build
from drawing import CLIENT_COLOUR, GOAL_COLOUR, annotation, draw
from processes import heap_in_use, open_files, process_tree, rollup, threads

sys.path.insert(0, os.path.join(REPO, "tests", "desktop"))

import game_support  # noqa: E402
from desktop_support import SCREEN_WIDTH, Desktop, wait_until  # noqa: E402
from game_support import LEAVE_QUESTION, PAY_CLOSE, PAY_PANEL, TITLE, at, qr_code_in, qr_code_rect  # noqa: E402

WARM_UP = 10              # lives before the fit: caches and pools fill in these
SAMPLE_EVERY = 10
CHAT_DELAY_MS = 300       # the chat library's waiting message, soon after the game opens
GROWTH_GOAL_KB = 4.0      # heap and PSS, per game life
CLOSE_PRESSES = 3         # Alt+F4 presses before giving up on the question
FLAT_GOAL = 1.0           # open files, threads, processes: less than one more over the fitted lives
FIGURES = (  # key, title, unit, what is flat or small enough
    ("files", "open files", "", "count"),
    ("threads", "threads", "", "count"),
    ("processes", "processes of the tree", "", "count"),
    ("pss_kb", "UI process PSS", "kB", "kb"),
    ("heap_kb", "UI process heap in use", "kB", "kb"),
)


# --- One game life ------------------------------------------------------------

def chat_callbacks(log_path):
    """The waiting messages the chat library has delivered so far."""
    if not os.path.exists(log_path):
        return 0
    with open(log_path, "rb") as f:
        return sum(line.startswith(b"callback\t") for line in f)


def pay_code_shown(desktop):
    return qr_code_in(desktop.grab_rgb(*qr_code_rect(PAY_PANEL)))


def leave_question(desktop, program, game):
    """Alt+F4, the window manager's close, until the question shows: right after the payment panel
    goes, the window manager may still be moving the focus and drop the first press."""
    for _ in range(CLOSE_PRESSES - 1):
        desktop.key(game, "alt+F4")
        try:
            return wait_until(lambda: program.windows(LEAVE_QUESTION), "the question before leaving", timeout=5)[0]
        except AssertionError:
            print("an Alt+F4 brought no question: pressed again", flush=True)
    desktop.key(game, "alt+F4")
    return wait_until(lambda: program.windows(LEAVE_QUESTION), "the question before leaving", timeout=15)[0]


def game_life(desktop, site, program, launcher, chat_log):
    callbacks = chat_callbacks(chat_log)
    game = game_support.open_game(desktop, program, launcher)
    wait_until(lambda: chat_callbacks(chat_log) > callbacks, "the chat library's waiting message", timeout=30)
    desktop.click(*game_support.toolbar(SCREEN_WIDTH)["pay"])
    wait_until(lambda: pay_code_shown(desktop), "the payment panel's code", timeout=30)
    desktop.click(*at(PAY_PANEL, PAY_CLOSE))
    wait_until(lambda: not pay_code_shown(desktop), "the payment panel to close", timeout=15)
    loads = site.list_loads()
    box = leave_question(desktop, program, game)
    desktop.key(box, "Return")  # OK
    wait_until(lambda: desktop.geometry(game) is None, "the game window to go", timeout=15)
    wait_until(lambda: launcher in program.windows(TITLE), "the launcher to come back", timeout=15)
    wait_until(lambda: site.list_loads() > loads, "the server list to load again", timeout=30)


# --- Samples ------------------------------------------------------------------

def sample(program):
    pid = program.proc.pid
    return dict(files=open_files(pid), threads=threads(pid), processes=len(process_tree(pid)),
                pss_kb=rollup(pid)["Pss"], heap_kb=heap_in_use(pid))


def growth_per_life(samples, key):
    """The least-squares slope of a figure over the samples from the warm-up on."""
    points = [(life, s[key]) for life, s in samples if life >= WARM_UP]
    if len(points) < 2:
        return None
    mean_x = sum(x for x, _ in points) / len(points)
    mean_y = sum(y for _, y in points) / len(points)
    spread = sum((x - mean_x) ** 2 for x, _ in points)
    return sum((x - mean_x) * (y - mean_y) for x, y in points) / spread


def fitted_lives(samples):
    lives = [life for life, _ in samples if life >= WARM_UP]
    return lives[-1] - lives[0] if lives else 0


def verdict(samples, key, kind):
    """(text, met) for one figure's growth."""
    slope = growth_per_life(samples, key)
    if slope is None:
        return "too few lives to fit", None
    if kind == "kb":
        return f"{slope:+.2f} kB per life  goal <= {GROWTH_GOAL_KB:.0f} kB", slope <= GROWTH_GOAL_KB
    more = slope * fitted_lives(samples)
    return (f"{slope:+.4f} per life ({more:+.1f} over {fitted_lives(samples)} lives)  goal flat (< +{FLAT_GOAL:.0f})",
            more < FLAT_GOAL)


# --- The chart ----------------------------------------------------------------

PANEL_W, PANEL_H, LEFT, RIGHT, TOP, BOTTOM = 260, 300, 50, 245, 60, 250


def line_panel(x, title, samples, key, unit, text):
    """ImageMagick drawing arguments for one figure over the lives, with its fitted growth."""
    values = [s[key] for _, s in samples]
    low, high = min(values), max(values)
    pad = max((high - low) * 0.1, 1 if not unit else high * 0.005)
    low, high = low - pad, high + pad
    last = samples[-1][0]

    def point(life, value):
        return (x + LEFT + (RIGHT - LEFT) * life / last, BOTTOM - (BOTTOM - TOP) * (value - low) / (high - low))

    scale = (lambda v: f"{v / 1024:.1f} MB") if unit == "kB" else (lambda v: f"{v:.0f}")
    args = ["-fill", "black", "-pointsize", "15", "-annotate", f"+{x + 10}+24", title, "-pointsize", "11",
            "-annotate", f"+{x + 10}+44", annotation(text),
            "-stroke", "#888888", "-draw", f"line {x + LEFT},{BOTTOM} {x + RIGHT},{BOTTOM}",
            "-draw", f"line {x + LEFT},{TOP} {x + LEFT},{BOTTOM}", "-stroke", "none", "-fill", "black",
            "-annotate", f"+{x + 4}+{TOP + 4}", scale(high), "-annotate", f"+{x + 4}+{BOTTOM}", scale(low),
            "-annotate", f"+{x + LEFT}+{BOTTOM + 16}", "0", "-annotate", f"+{x + RIGHT - 20}+{BOTTOM + 16}", str(last),
            "-annotate", f"+{x + LEFT + 60}+{BOTTOM + 32}", "game lives"]
    line = " ".join(f"{px:.0f},{py:.0f}" for px, py in (point(life, s[key]) for life, s in samples))
    args += ["-fill", "none", "-stroke", CLIENT_COLOUR, "-strokewidth", "2", "-draw", f"polyline {line}"]
    slope = growth_per_life(samples, key)
    if slope is not None:
        fitted = [(life, s[key]) for life, s in samples if life >= WARM_UP]
        mean_x = sum(life for life, _ in fitted) / len(fitted)
        mean_y = sum(v for _, v in fitted) / len(fitted)
        (x0, y0), (x1, y1) = (point(life, mean_y + slope * (life - mean_x)) for life in (fitted[0][0], last))
        args += ["-stroke", GOAL_COLOUR, "-strokewidth", "1", "-draw", f"line {x0:.0f},{y0:.0f} {x1:.0f},{y1:.0f}"]
    return args + ["-stroke", "none", "-strokewidth", "1"]


def chart(path, samples, verdicts):
    args = []
    for i, (key, title, unit, _) in enumerate(FIGURES):
        args += line_panel(i * PANEL_W, title, samples, key, unit, verdicts[key][0].split("  goal")[0])
    draw(path, PANEL_W * len(FIGURES), PANEL_H, args)


# --- The whole run ------------------------------------------------------------

def attach_heaptrack(pid, output):
    """heaptrack in the UI process from now on; its data lands in output.zst once the process ends."""
    return subprocess.Popen(["heaptrack", "-o", output, "-p", str(pid)], stdout=subprocess.DEVNULL,
                            stderr=subprocess.STDOUT)


def describe(life, figures):
    return (f"life {life:4d}: {figures['files']:3d} open files  {figures['threads']:3d} threads  "
            f"{figures['processes']:2d} processes  PSS {figures['pss_kb'] / 1024:7.2f} MB  "
            f"heap in use {figures['heap_kb'] / 1024:7.2f} MB")


def soak(binary, lives, heaptrack_output):
    site = game_support.Site(REPO)
    samples, heaptrack, took = [], None, []
    try:
        with Desktop(REPO) as desktop, tempfile.TemporaryDirectory(prefix="lv-soak-") as folder:
            chat_log = os.path.join(folder, "chatdesk.log")
            program, launcher = game_support.start(
                desktop, binary, site, chat_library=True,
                env={"LV_CHATDESK_DELAY_MS": str(CHAT_DELAY_MS), "LV_CHATDESK_LOG": chat_log})
            for life in range(1, lives + 1):
                started = time.monotonic()
                game_life(desktop, site, program, launcher, chat_log)
                took.append(time.monotonic() - started)
                if life == 1 or life % SAMPLE_EVERY == 0 or life == lives:
                    samples.append((life, sample(program)))
                    print(f"{describe(*samples[-1])}  ({sum(took) / len(took):.1f} s a life)", flush=True)
                if heaptrack_output and life == WARM_UP:
                    heaptrack = attach_heaptrack(program.proc.pid, heaptrack_output)
            desktop.close_programs()
    finally:
        if heaptrack:
            heaptrack.wait(300)
        site.close()
    return samples, took


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--lives", type=int, default=100, help="game lives to play (100 unless told)")
    parser.add_argument("--chart", default=os.path.join(REPO, "artifacts", "soak-benchmark.png"))
    parser.add_argument("--program", default=os.path.join(BUILD, "lumioveyra"),
                        help="the client to play, with the chat library beside it (another build, to compare)")
    parser.add_argument("--heaptrack", metavar="FILE", help="profile the heap from the tenth life on into FILE")
    args = parser.parse_args()
    build("lumioveyra", "chatdesk")
    samples, took = soak(args.program, max(1, args.lives), args.heaptrack)
    print(f"\n{len(took)} game lives, {sum(took) / len(took):.1f} s each; growth fitted over lives "
          f"{WARM_UP} to {samples[-1][0]}")
    verdicts = {key: verdict(samples, key, kind) for key, _, _, kind in FIGURES}
    for key, title, _, _ in FIGURES:
        text, met = verdicts[key]
        print(f"  {'-     ' if met is None else 'met   ' if met else 'MISSED'} {title:24s} {text}")
    os.makedirs(os.path.dirname(args.chart), exist_ok=True)
    chart(args.chart, samples, verdicts)
    print(f"chart: {args.chart}")
    return 0 if all(met for met in (m for _, m in verdicts.values())) else 1


if __name__ == "__main__":
    sys.exit(main())
