"""The VIP customer-service chat: the page the client's chat library leads
to, /kefu/chat/?name=<name>&uid=<uid>&enc=gbk, shown by the client in an
831 x 643 pane. The library passes the player's name and uid as the client
has them, in GBK, %-encoded byte by byte; "enc" says so.

The page tells the client (window.external) who serves the player and
whether the agent is online; its agent answers from a few canned replies.
"""
import html as html_escape
import urllib.parse
from dataclasses import dataclass

from .pages import fill, script_data
from .responses import html

PATH = "/kefu/chat/"
QUERY_ENCODINGS = {"gbk": "gbk", "utf-8": "utf-8"}  # without "enc": UTF-8


@dataclass(frozen=True)
class Agent:
    name: str
    number: str  # the staff number players quote


AGENTS = [Agent("星语", "8012"), Agent("月舒", "8027"), Agent("晴川", "8035")]

# The page's agent answers the first rule whose keyword the player wrote.
REPLIES = [
    (["充值", "到账", "晶石", "支付"],
     "充值一般在 1 分钟内到账。若超过 10 分钟仍未到账，请提供订单号（以 VY 开头），我这边马上为您查询补发。"),
    (["密码", "账号", "盗", "绑定", "安全"],
     "账号安全很重要！建议您立即修改密码并绑定手机。若发现异常登录，我可以为您临时冻结账号，请确认是否需要。"),
    (["活动", "礼包", "兑换", "福利"],
     "新服「幻境之门」首周登录即送星辉礼包，VIP 玩家另有专属礼包，可在游戏内「福利」页面领取哦～"),
    (["bug", "卡", "闪退", "掉线", "异常"],
     "非常抱歉给您带来不便！请告诉我您所在的服务器、角色名和出现问题的大致时间，我会提交给技术同事优先处理。"),
    (["谢谢", "感谢", "好的", "再见"],
     "不客气，很高兴为您服务！祝您游戏愉快，有任何问题随时找我～"),
]
FALLBACKS = [
    "收到，正在为您查询，请稍等片刻～",
    "明白了，这个问题我记录下来了，稍后会有专人跟进并通过游戏内邮件回复您。",
    "请问还有其他可以帮您的吗？",
]
TOPICS = ["充值未到账", "账号安全", "活动礼包", "游戏异常"]
HISTORY = [
    {"who": "player", "time": "昨天 21:06", "text": "请问新服幻境之门什么时候开？"},
    {"who": "agent", "time": "昨天 21:06", "text": "您好，「幻境之门」将于今日 10:00 开启，首周登录即送星辉礼包哦～"},
    {"who": "player", "time": "昨天 21:07", "text": "好的，谢谢"},
    {"who": "agent", "time": "昨天 21:07", "text": "不客气，祝您游戏愉快！"},
]


def player_of(request):
    """The name and uid, decoded as the query's "enc" says."""
    encoding = QUERY_ENCODINGS.get(request.query.get("enc", "").lower(), "utf-8")
    query = urllib.parse.parse_qs(request.raw_query, keep_blank_values=True, encoding=encoding, errors="replace")
    return query.get("name", [""])[-1], query.get("uid", [""])[-1]


def agent_for(uid):
    """Each player keeps the same agent."""
    return AGENTS[sum(uid.encode("utf-8")) % len(AGENTS)]


def chat_page(site, request):
    name, uid = player_of(request)
    agent = agent_for(uid)
    config = {
        "name": name,
        "uid": uid,
        "agent": {"name": agent.name, "number": agent.number},
        "greeting": (f"尊敬的 VIP 玩家{' ' + name if name else ''}，您好！我是您的专属客服{agent.name}，"
                     f"工号 {agent.number}，很高兴为您服务。请问有什么可以帮您？"),
        "history": HISTORY,
        "topics": TOPICS,
        "replies": [{"keywords": keywords, "text": reply} for keywords, reply in REPLIES],
        "fallbacks": FALLBACKS,
    }
    return html(fill("kefu.html", config=script_data(config), faq=html_escape.escape(f"{request.origin}/kefu/")))


def register(site):
    site.route(PATH, chat_page)
    site.route(PATH.rstrip("/"), chat_page)
