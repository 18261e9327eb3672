"""Marks for the desktop benchmark (benchmarks/desktop/run.py): the pages
tell the site when they have loaded and how many frames they drew, stamped
on arrival with the machine's monotonic clock, which the benchmark shares.
The benchmark can also still the game page, to measure a client at rest.

    GET /demo/perf?event=<name>&...   a mark; the page's fields are kept
    GET /demo/perf/log                the marks, oldest first; ?clear=1 empties it
    GET /demo/perf/still?on=1|0       game pages from now on drawn once, not animated
"""
import time

from .responses import json_body, log_answer, text

PATH = "/demo/perf"


def mark(site, request):
    entry = dict(request.query, at=time.monotonic())
    with site.lock:
        site.perf_marks.append(entry)
    return text("ok")


def log(site, request):
    return log_answer(site, site.perf_marks, request)


def still(site, request):
    with site.lock:
        site.still_game = request.query.get("on") == "1"
        return json_body({"still": site.still_game})


def register(site):
    site.route(PATH, mark)
    site.route(PATH + "/log", log)
    site.route(PATH + "/still", still)
