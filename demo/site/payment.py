"""The scan-to-pay panel the client shows beside the game (its openPay
address): an amount to choose, a QR code of that order for the player's
phone, and a way to the full recharge centre in the player's own browser.
"""
import html as html_escape
import secrets
import time

from . import qr
from .pages import GAME_CODE, fill, script_data
from .responses import html

PATH = "/pay/"
PHONE_PATH = "/pay/m"
# (yuan, crystals); the panel starts on the second.
CHOICES = [(10, 100), (30, 300), (68, 680), (128, 1280)]
FIRST_CHOICE = 1
MINUTES_VALID = 15


def new_order(yuan):
    """VY, the time, the amount in three digits and four random ones."""
    return f"VY{time.strftime('%y%m%d%H%M%S')}{yuan:03d}{secrets.token_hex(2).upper()}"


def yuan_of(order):
    digits = order[14:17]
    return int(digits) if len(order) == 21 and digits.isdigit() else None


def qr_of(text, fallback):
    try:
        code = qr.encode(text)
    except ValueError:
        code = qr.encode(fallback)  # an address too long for a small code
    return {"size": code.size, "path": qr.svg_path(code)}


def pay_panel(site, request):
    origin = request.origin
    choices = []
    for yuan, crystals in CHOICES:
        order = new_order(yuan)
        choices.append({"yuan": yuan, "crystals": crystals, "order": order,
                        "qr": qr_of(f"{origin}{PHONE_PATH}?o={order}", order)})
    config = {"choices": choices, "first": FIRST_CHOICE, "minutes": MINUTES_VALID}
    return html(fill("pay.html", config=script_data(config), more=html_escape.escape(f"{origin}/?g={GAME_CODE}")))


def phone_page(site, request):
    """Where the QR code leads: the order, as the phone would show it."""
    order = request.query.get("o", "")
    yuan = yuan_of(order)
    if yuan is None:
        title, body = "订单无效", "未找到该订单，请回到游戏中重新扫码。"
    else:
        crystals = dict(CHOICES).get(yuan, yuan * 10)
        title = "确认支付"
        body = f"订单 {html_escape.escape(order)} · {yuan} 元（{crystals} 晶石）。演示站点不会真实扣款。"
    return html(fill("info.html", title=title, body=body))


def register(site):
    site.route(PATH, pay_panel)
    site.route(PHONE_PATH, phone_page)
