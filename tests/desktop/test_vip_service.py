"""VIP customer service in the real program, with the demo's stand-in chat
library and the demo site: the VIP button after the server list's
parameters, the chat window and its status line, a waiting message that
makes the button blink, closing the chat; without the library, no button
but still the heartbeat.

Run as: python3 test_vip_service.py <path to lumioveyra> <repo root>
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop_support import SCREEN_HEIGHT, SCREEN_WIDTH, run_tests, wait_until  # noqa: E402
from game_support import TITLE, Site, open_game, start, toolbar  # noqa: E402

VIP_BUTTON = (SCREEN_WIDTH - 471, 9, 75, 22)  # beside the scan-to-pay button in a maximised window
CHAT = ((SCREEN_WIDTH - 831) // 2, (SCREEN_HEIGHT - 673) // 2, 831, 673)
MESSAGE_DELAY_MS = 6000  # the stand-in's waiting message, after its "init"

SITE = None


def mean_rgb(data):
    return tuple(sum(data[c::3]) / (len(data) // 3) for c in range(3))


def vip_button_shown(desktop):
    """The gold VIP button, where the caption band is dark blue."""
    r, _, b = mean_rgb(desktop.grab_rgb(*VIP_BUTTON))
    return r > b + 40


def faces_of_the_button(desktop, seconds):
    faces = set()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        faces.add(desktop.grab_rgb(*VIP_BUTTON))
        time.sleep(0.1)
    return len(faces)


def caption_end(desktop, chat=CHAT):
    """How far right the chat window's status caption reaches (window coordinates)."""
    x0, y0, width = chat[0] + 35, chat[1] + 6, 300
    data = desktop.grab_rgb(x0, y0, width, 20)
    dark = [i // 3 % width for i in range(0, len(data), 3) if max(data[i:i + 3]) < 90]
    return 35 + max(dark) if dark else 0


def strip_shown(desktop, chat=CHAT):
    """The chat window's light title strip."""
    return sum(mean_rgb(desktop.grab_rgb(chat[0] + 300, chat[1] + 3, 400, 24))) / 3 > 150


def heartbeats_for(uid):
    return [h for h in SITE.get_json("/demo/heartbeats") if h.get("userid") == uid]


def test_the_vip_button_opens_the_chat_and_a_waiting_message_blinks_it(desktop, binary):
    program, launcher = start(desktop, binary, SITE, chat_library=True,
                              env={"LV_CHATDESK_DELAY_MS": str(MESSAGE_DELAY_MS)})
    opened_at = time.monotonic()
    open_game(desktop, program, launcher)
    wait_until(lambda: vip_button_shown(desktop), "the VIP button in the caption", timeout=15)
    desktop.screenshot("vip-button")
    assert faces_of_the_button(desktop, 1) == 1, "the button blinks before any message"

    desktop.click(VIP_BUTTON[0] + 37, VIP_BUTTON[1] + 11)
    wait_until(lambda: strip_shown(desktop), "the chat window", timeout=20)
    # "连接客服中..." gives way to "我正在和[<agent>]聊天" once the page reports its agent.
    wait_until(lambda: caption_end(desktop) > 130, "the agent's name in the status line", timeout=20)
    desktop.screenshot("vip-chat")

    # Enter in the chat's input box reaches the page, which sends the message.
    desktop.click(CHAT[0] + 400, CHAT[1] + 565)
    desktop.xdo("type", "--delay", "40", "hello")
    messages = (CHAT[0] + 230, CHAT[1] + 120, 580, 360)
    typed = desktop.grab_rgb(*messages)
    desktop.xdo("key", "Return")
    wait_until(lambda: desktop.grab_rgb(*messages) != typed, "Enter to send the message")
    # The title strip drags the window within the game window.
    desktop.drag((CHAT[0] + 420, CHAT[1] + 15), (CHAT[0] + 360, CHAT[1] + 55))
    chat = (CHAT[0] - 60, CHAT[1] + 40) + CHAT[2:]
    wait_until(lambda: strip_shown(desktop, chat) and caption_end(desktop, chat) > 130, "the chat window moved")

    time.sleep(max(0.0, MESSAGE_DELAY_MS / 1000 + 1 - (time.monotonic() - opened_at)))
    assert faces_of_the_button(desktop, 2.5) > 1, "a waiting message does not make the button blink"
    desktop.screenshot("vip-blinking")

    desktop.click(chat[0] + 811, chat[1] + 12)  # the chat window's close button
    wait_until(lambda: not strip_shown(desktop, chat), "the chat window to close")
    time.sleep(1)  # the blink's last step
    assert faces_of_the_button(desktop, 2) == 1, "the button goes on blinking after the chat closed"
    assert vip_button_shown(desktop), "the button went with the chat"
    assert heartbeats_for("10001"), "no heartbeat reached the portal"


def test_without_the_library_there_is_no_button_but_a_heartbeat(desktop, binary):
    before = len(heartbeats_for("10001"))
    program, launcher = start(desktop, binary, SITE)
    open_game(desktop, program, launcher)
    wait_until(lambda: len(heartbeats_for("10001")) > before, "the heartbeat", timeout=15)
    time.sleep(1)
    assert not vip_button_shown(desktop), "a VIP button without a chat library"


def test_the_program_ends_cleanly_with_its_workers_running(desktop, binary):
    """Ending from the tray while a cleaning run, its spinner, a VIP blink and
    a heartbeat are running: the workers outlive the windows, and the
    program still ends with code 0."""
    program, launcher = start(desktop, binary, SITE, chat_library=True, env={"LV_CHATDESK_DELAY_MS": "200"})
    open_game(desktop, program, launcher)
    wait_until(lambda: faces_of_the_button(desktop, 1.3) > 1, "the VIP button to blink", timeout=20)
    icon = program.tray_icon(TITLE)
    desktop.click(*toolbar(SCREEN_WIDTH)["clean"])
    x, y, w, h = desktop.geometry(icon)
    desktop.click(x + w // 2, y + h // 2, button=3)
    desktop.xdo("key", "Down", "Return")  # the tray menu's 退出
    assert program.wait_exit() == 0
    with open(program.log_path, "rb") as f:
        output = f.read().decode(errors="replace")
    assert "Segmentation" not in output and "terminate" not in output and "Abort" not in output, output


if __name__ == "__main__":
    SITE = Site(sys.argv[2])
    try:
        code = run_tests([
            test_the_vip_button_opens_the_chat_and_a_waiting_message_blinks_it,
            test_without_the_library_there_is_no_button_but_a_heartbeat,
            test_the_program_ends_cleanly_with_its_workers_running,
        ], tray=True)
    finally:
        SITE.close()
    sys.exit(code)
