"""The activation page: a trial game account becomes a full one, bound to an
account the player has or registers there. The client shows the page in a
panel of its own, at /game/s/jihuo/?game=<game>; the page asks /bind below
before it tells the client the account's name.
"""
import re

from .pages import fill, script_data
from .responses import html, json_body

PATH = "/game/s/jihuo/"
BIND_PATH = PATH + "bind"
LOG_PATH = PATH + "log"

# The page checks the same shapes first, with a message for each mistake.
ACCOUNT_SHAPES = {
    "bind": re.compile(r"[A-Za-z0-9_@.]{4,32}"),          # a name, a phone number or an e-mail address
    "register": re.compile(r"[A-Za-z][A-Za-z0-9_]{5,15}"),
}
TAKEN = {"admin", "lumioveyra", "kefu001", "official"}  # names registration refuses


def activation_page(site, request):
    config = {
        "game": request.query.get("game", ""),
        "bindUrl": BIND_PATH,
        "helpUrl": f"{request.origin}/kefu/",
    }
    return html(fill("jihuo.html", config=script_data(config)))


def bind(site, request):
    """GET .../bind?game=&mode=bind|register&account=: the password stays on
    the page, the demo takes every one."""
    mode = request.query.get("mode", "")
    account = request.query.get("account", "")
    if mode not in ACCOUNT_SHAPES:
        return json_body({"ok": False, "message": "请求无效，请刷新后重试"})
    if not ACCOUNT_SHAPES[mode].fullmatch(account):
        return json_body({"ok": False, "message": "账号格式不正确"})
    if mode == "register" and account.lower() in TAKEN:
        return json_body({"ok": False, "message": "该账号已被注册，请换一个"})
    with site.lock:
        site.binds.append({"game": request.query.get("game", ""), "mode": mode, "account": account})
    return json_body({"ok": True, "account": account})


def binds(site, request):
    with site.lock:
        return json_body(list(site.binds))


def register(site):
    site.route(PATH, activation_page)
    site.route(PATH.rstrip("/"), activation_page)
    site.route(BIND_PATH, bind)
    site.route(LOG_PATH, binds)
