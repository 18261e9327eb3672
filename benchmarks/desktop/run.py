#!/usr/bin/python3
"""The client beside a bare WebKitGTK window, on the demo site under Xvfb.

    python3 benchmarks/desktop/run.py [--runs N] [--chart PATH]

Builds the client, its chat library and the yardstick (lv_bare_webview: one
GTK window, one WebKitWebView, one address) into build/, then runs the
client and the yardstick alternately, N times each (at least 5), and
measures:

  start   exec -> the server-list page's load event, which the page reports
          to the demo site (both on the machine's monotonic clock);
  PSS     the process tree's proportional set size (the UI process and the
          web engine's processes) 15 s after the start, the client's usage
          report sent;
  fps     requestAnimationFrame on the demo game page over 5 s: in the
          client's game window maximised and then restored (the page loaded
          again with F9), and in the yardstick at the same page sizes;
  rest    the client's UI process's CPU time over 30 s with the game window
          open on a still game page, the blinking buttons and the heartbeat
          running (once, after the pairs);
  stalls  game openings, each from a fresh start, whose page stopped drawing
          after its first frame: of 30, the pairs' openings included.

It prints each run, the medians and the median of the pairwise ratios, the
skin-composition micro-benchmarks, and draws a chart (client beside bare).
Exits 1 when a goal is missed. Python 3 standard library, ImageMagick.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

from client_build import BUILD, REPO, build
from drawing import BARE_COLOUR, CLIENT_COLOUR, GOAL_COLOUR, annotation, draw
from processes import cpu_seconds, memory

sys.path.insert(0, os.path.join(REPO, "tests", "desktop"))

import game_support  # noqa: E402
from desktop_support import Desktop, PAGE_SIZE  # noqa: E402

SETTLE_S = 2       # from the still game page's load to the rest reading
PSS_AT_S = 15      # from the start to the memory reading: the usage report has gone out
REST_S = 30        # the client at rest, game window open
FPS_WAIT_S = 20    # the game page's count takes 6 s
OPENINGS = 30      # game openings, the pairs' included, that must all keep drawing
GOALS = {"start": 1.00, "pss_mb": 5.0, "fps": 1.00, "rest_cpu": 0.5, "hover_less": 20}
SIZES = {"fps": "maximised", "fps_restored": "restored"}  # the game's frame rates, by window


# --- The demo site's marks ---------------------------------------------------

LIST_PAGE, GAME_PAGE = "/game/s/wdAccess/", game_support.GAME_PAGE


def frame_count(marks):
    """The game page's frame mark, or None when the page stopped drawing after its first frame."""
    try:
        return marks.wait("fps", GAME_PAGE, timeout=FPS_WAIT_S)
    except AssertionError:
        return None


# --- One run each ------------------------------------------------------------

def memory_at_start_plus(started, pid):
    """The process tree's memory PSS_AT_S after `started`."""
    time.sleep(max(0.0, started + PSS_AT_S - time.monotonic()))
    return memory(pid)


def client_run(desktop, site, marks, binary):
    """The client's start, memory and game frame rates; the pages (and their sizes) for the yardstick."""
    marks.clear()
    program, launcher = start_client(desktop, site, binary)
    loaded = marks.wait("load", LIST_PAGE)
    figures = dict(start_ms=(loaded["at"] - program.started) * 1000)
    figures["pss"], figures["ui_pss"], figures["ui_anon"] = memory_at_start_plus(program.started, program.proc.pid)
    game = game_support.open_game(desktop, program, launcher)
    maximised = frame_count(marks)
    restored = None
    if maximised:
        game_support.restore(desktop, game)
        marks.clear()
        desktop.key(game, "F9")  # the page counts its frames again at its new size
        restored = frame_count(marks)
    desktop.close_programs()
    if not restored:
        return None  # a stalled opening: no frame rate, and no page size for the yardstick
    games = []
    for key, fps in zip(SIZES, (maximised, restored)):
        figures[key] = float(fps["fps"])
        games.append((fps["page"], int(fps["width"]), int(fps["height"])))
    return figures, loaded["page"], games


def opening_stalls(desktop, site, marks, binary):
    """Whether one more opening of the game, from a fresh start, stopped drawing."""
    marks.clear()
    program, launcher = start_client(desktop, site, binary)
    game_support.open_game(desktop, program, launcher)
    stalled = frame_count(marks) is None
    desktop.close_programs()
    return stalled


def start_client(desktop, site, binary):
    return game_support.start(desktop, binary, site, account=game_support.TRIAL_ACCOUNT, chat_library=True)


def bare(desktop, address, size, data_home):
    started = time.monotonic()
    proc = desktop.spawn([os.path.join(BUILD, "benchmarks", "lv_bare_webview"), address, *map(str, size)],
                         env=dict(desktop.env, XDG_DATA_HOME=data_home))
    return started, proc


def stop(proc):
    proc.terminate()
    proc.wait(10)


def bare_run(desktop, site, marks, list_page, games, data_home):
    marks.clear()
    started, proc = bare(desktop, site.base + list_page, PAGE_SIZE, data_home)
    loaded = marks.wait("load", LIST_PAGE)
    figures = dict(start_ms=(loaded["at"] - started) * 1000)
    figures["pss"], figures["ui_pss"], figures["ui_anon"] = memory_at_start_plus(started, proc.pid)
    stop(proc)
    for key, (game_page, width, height) in zip(SIZES, games):
        marks.clear()
        _, proc = bare(desktop, site.base + game_page, (width, height), data_home)
        try:
            fps = frame_count(marks)
        finally:
            stop(proc)
        if not fps:
            return None  # the bare engine's page stalled as well: no frame rate to compare with
        figures[key] = float(fps["fps"])
    return figures


def rest_run(desktop, site, marks, binary):
    """The client's UI process's share of a core over 30 s, the game window open on a still page."""
    site.get_json("/demo/perf/still?on=1")
    try:
        marks.clear()
        program, launcher = start_client(desktop, site, binary)
        game_support.open_game(desktop, program, launcher)
        marks.wait("load", GAME_PAGE)
        time.sleep(SETTLE_S)
        before = cpu_seconds(program.proc.pid)
        time.sleep(REST_S)
        used = cpu_seconds(program.proc.pid) - before
        desktop.close_programs()
        return 100 * used / REST_S
    finally:
        site.get_json("/demo/perf/still?on=0")


# --- The skin's composition --------------------------------------------------

def composition():
    """Google Benchmark's real time, in µs, of the skin's first composition and of a plain copy, and of a
    hover change with the GTK desktop's input shape, updated or worked out from the whole surface."""
    times = {}
    for program, benchmarks in (("lv_benchmarks", "BM_ComposeFirstCall|BM_CopySurface"),
                                ("lv_gtk_benchmarks", "BM_HoverInputShape|BM_HoverWholeInputShape")):
        out = subprocess.run([os.path.join(BUILD, "benchmarks", program), f"--benchmark_filter={benchmarks}",
                              "--benchmark_format=json"], capture_output=True, text=True, check=True).stdout
        times.update({b["name"]: b["real_time"] for b in json.loads(out)["benchmarks"]})
    return times


# --- The chart ---------------------------------------------------------------

PANEL_W, PANEL_H, TOP, BOTTOM = 230, 330, 60, 280


def panel(x, title, bars, goal=None):
    """ImageMagick drawing arguments for one panel: bars of (label, value, text, colour)."""
    top = max([value for _, value, _, _ in bars] + ([goal[0]] if goal else [])) * 1.15
    scale = (BOTTOM - TOP) / top
    args = ["-fill", "black", "-pointsize", "15", "-annotate", f"+{x + 12}+30", title, "-pointsize", "12"]
    width = (PANEL_W - 40) // len(bars) - 16
    for i, (label, value, text, colour) in enumerate(bars):
        left = x + 20 + i * (width + 16)
        y = BOTTOM - value * scale
        args += ["-fill", colour, "-draw", f"rectangle {left},{y:.0f} {left + width},{BOTTOM}",
                 "-fill", "black", "-annotate", f"+{left}+{y - 6:.0f}", annotation(text),
                 "-annotate", f"+{left}+{BOTTOM + 18}", label]
    if goal:
        y = BOTTOM - goal[0] * scale
        args += ["-stroke", GOAL_COLOUR, "-draw", f"line {x + 14},{y:.0f} {x + PANEL_W - 14},{y:.0f}",
                 "-stroke", "none", "-fill", GOAL_COLOUR, "-annotate", f"+{x + 14}+{BOTTOM + 40}", annotation(goal[1])]
    return args


def chart(path, client, bare, rest):
    def pair(key, unit, digits=0):
        return [("client", client[key], f"{client[key]:.{digits}f} {unit}", CLIENT_COLOUR),
                ("bare", bare[key], f"{bare[key]:.{digits}f} {unit}", BARE_COLOUR)]
    panels = [
        ("start to list loaded", pair("start_ms", "ms"), (bare["start_ms"] * GOALS["start"], "goal: bare x 1.00")),
        (f"PSS {PSS_AT_S} s after start", pair("pss", "MB"), (bare["pss"] + GOALS["pss_mb"], "goal: bare + 5 MB")),
        ("game fps, maximised", pair("fps", "fps", 1), (bare["fps"] * GOALS["fps"], "goal: bare x 1.00")),
        ("game fps, restored", pair("fps_restored", "fps", 1),
         (bare["fps_restored"] * GOALS["fps"], "goal: bare x 1.00")),
        ("client at rest, 30 s", [("UI process", rest, f"{rest:.2f} % CPU", CLIENT_COLOUR)],
         (GOALS["rest_cpu"], "goal: under 0.5 % of a core")),
    ]
    args = []
    for i, (title, bars, goal) in enumerate(panels):
        args += panel(i * PANEL_W, title, bars, goal)
    draw(path, PANEL_W * len(panels), PANEL_H, args)


# --- The whole run -----------------------------------------------------------

def median_of(runs, key):
    return statistics.median(run[key] for run in runs)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5, help="runs of each program (at least 5)")
    parser.add_argument("--chart", default=os.path.join(REPO, "artifacts", "desktop-benchmark.png"))
    args = parser.parse_args()
    runs = max(5, args.runs)
    build("lumioveyra", "chatdesk", "lv_bare_webview", "lv_benchmarks", "lv_gtk_benchmarks")
    binary = os.path.join(BUILD, "lumioveyra")
    site = game_support.Site(REPO)
    marks = game_support.Marks(site)
    clients, bares, openings, stalls = [], [], 0, 0
    try:
        with tempfile.TemporaryDirectory(prefix="lv-bench-") as data_home:
            while len(clients) < runs:
                # Each program on a desktop of its own: a program's windows
                # leave the X server and window manager changed for the next.
                with Desktop(REPO) as desktop:
                    measured = client_run(desktop, site, marks, binary)
                openings += 1
                if not measured:
                    # A stalled opening has no frame rate to compare: it counts
                    # against the stall goal, and another pair is measured.
                    stalls += 1
                    print(f"opening {openings}: the game page stopped drawing after its first frame", flush=True)
                    if stalls > runs:
                        break
                    continue
                client, list_page, games = measured
                with Desktop(REPO) as desktop:
                    yardstick = bare_run(desktop, site, marks, list_page, games, data_home)
                if not yardstick:
                    print("the yardstick's game page stopped drawing after its first frame; the pair runs again",
                          flush=True)
                    continue
                clients.append(client)
                bares.append(yardstick)
                print(f"run {len(clients)}: client {describe(client)}\n       bare   {describe(yardstick)}", flush=True)
            while openings < OPENINGS:
                with Desktop(REPO) as desktop:
                    stalled = opening_stalls(desktop, site, marks, binary)
                openings += 1
                stalls += stalled
                print(f"opening {openings}: {'stalled' if stalled else 'drawing'}", flush=True)
        with Desktop(REPO) as desktop:
            rest = rest_run(desktop, site, marks, binary)
    finally:
        site.close()
    if not clients:
        print(f"every game opening stalled ({stalls} of {openings})")
        return 1
    compose = composition()
    return report(clients, bares, rest, (stalls, openings), compose, args.chart)


def describe(run):
    return (f"start {run['start_ms']:6.0f} ms  PSS {run['pss']:6.1f} MB (UI {run['ui_pss']:5.1f}, "
            f"its anonymous {run['ui_anon']:5.1f})  game {run['fps']:5.1f} fps maximised, "
            f"{run['fps_restored']:5.1f} restored")


def report(clients, bares, rest, stalls, compose, chart_path):
    client = {key: median_of(clients, key) for key in clients[0]}
    bare = {key: median_of(bares, key) for key in bares[0]}
    start_ratio = statistics.median(c["start_ms"] / b["start_ms"] for c, b in zip(clients, bares))
    pss_more = statistics.median(c["pss"] - b["pss"] for c, b in zip(clients, bares))
    fps_ratios = {key: statistics.median(c[key] / b[key] for c, b in zip(clients, bares)) for key in SIZES}
    first, copy = compose["BM_ComposeFirstCall"], compose["BM_CopySurface"]
    hover, whole = compose["BM_HoverInputShape"], compose["BM_HoverWholeInputShape"]
    print(f"\nmedians of {len(clients)} runs each")
    print(f"  client {describe(client)}\n  bare   {describe(bare)}")
    stalled, openings = stalls
    verdicts = [
        (f"stalled game openings           {stalled} of {openings}  goal 0", stalled == 0),
        (f"start ratio (median of pairs)   {start_ratio:.3f}   goal <= {GOALS['start']:.2f}", start_ratio <= GOALS["start"]),
        (f"PSS over bare at {PSS_AT_S} s        {pss_more:+.1f} MB goal <= +{GOALS['pss_mb']:.0f} MB",
         pss_more <= GOALS["pss_mb"]),
        *((f"game fps ratio, {window:9s}       {fps_ratios[key]:.3f}   goal >= {GOALS['fps']:.2f}",
           fps_ratios[key] >= GOALS["fps"]) for key, window in SIZES.items()),
        (f"UI process at rest, {REST_S} s        {rest * REST_S / 100:.2f} s of CPU = {rest:.2f} % of a core  "
         f"goal < {GOALS['rest_cpu']} %",
         rest < GOALS["rest_cpu"]),
        (f"first composition / copy        {first:.0f} us / {copy:.0f} us = {first / copy:.2f}  goal <= 2",
         first <= 2 * copy),
        (f"hover repaint / whole shape     {hover:.0f} us / {whole:.0f} us = 1/{whole / hover:.0f}  "
         f"goal <= 1/{GOALS['hover_less']}", whole >= GOALS["hover_less"] * hover),
    ]
    for text, met in verdicts:
        print(f"  {'met   ' if met else 'MISSED'} {text}")
    os.makedirs(os.path.dirname(chart_path), exist_ok=True)
    chart(chart_path, client, bare, rest)
    print(f"chart: {chart_path}")
    return 0 if all(met for _, met in verdicts) else 1


if __name__ == "__main__":
    sys.exit(main())
