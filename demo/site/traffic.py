"""The log of what was asked of the site: each request's address and the
cookies it carried, the latest ones only. Tests read it to see whether the
client fetched a resource again or took it from its cache.

    GET /demo/requests          the log, oldest first
    GET /demo/requests?clear=1  the log, emptied after it is read
"""
import collections

from .responses import log_answer

PATH = "/demo/requests"
KEPT = 1000


def new_log():
    return collections.deque(maxlen=KEPT)


def record(site, request):
    if request.path == PATH:
        return  # reading the log is no traffic of the client's
    entry = {"path": request.handler.path, "cookie": request.handler.headers.get("Cookie", "")}
    with site.lock:
        site.traffic.append(entry)


def show(site, request):
    return log_answer(site, site.traffic, request)


def register(site):
    site.route(PATH, show)
