"""The answers the site gives: (status, content type, body), and where a route
needs them, a fourth item with headers of its own, as (name, value) pairs.

Nothing is cached unless its route says so: a route's own Cache-Control
takes the place of the site's "no-store".
"""
import json

NO_STORE = "no-store"
KEPT_A_DAY = "public, max-age=86400"


def html(text, status=200):
    return status, "text/html; charset=utf-8", text.encode("utf-8")


def text(body, status=200):
    return status, "text/plain; charset=utf-8", body.encode("utf-8")


def json_body(value, status=200):
    return status, "application/json; charset=utf-8", json.dumps(value, ensure_ascii=False).encode("utf-8")


def with_headers(answer, *headers):
    """The answer with more headers, each a (name, value) pair."""
    status, content_type, body, *extra = answer
    return status, content_type, body, (extra[0] if extra else []) + list(headers)


def cached(answer, policy=KEPT_A_DAY):
    return with_headers(answer, ("Cache-Control", policy))


def unpack(answer):
    """Status, every header to send, and the body."""
    status, content_type, body, *extra = answer
    own = extra[0] if extra else []
    headers = [("Content-Type", content_type), ("Content-Length", str(len(body)))]
    if not any(name.lower() == "cache-control" for name, _ in own):
        headers.append(("Cache-Control", NO_STORE))
    return status, headers + own, body


def log_answer(site, log, request):
    """A log kept by the site, oldest first; emptied once read when the query has clear=1."""
    with site.lock:
        entries = list(log)
        if request.query.get("clear") == "1":
            log.clear()
    return json_body(entries)
