#!/usr/bin/python3
# Re-run: /usr/bin/python3 tools/step1Video/make_step1_video.py  (Debian: ffmpeg python3-pil fonts-inter fonts-dejavu-core)
"""Draws the how-to animation of step 1 of the guide and encodes resources/step1Video.mp4,
with resources/step1VideoStill.png, the picture the video tile shows: its frame at 1 s.

A terminal session walks through the four instruction lines of step 1 (open
Terminal, ssh to the server, accept its host key, type the password), then
pastes the install command and copies the server key line the installer
prints. Frames are drawn with Pillow and piped to ffmpeg as raw RGB; nothing
is random, so a re-run gives the same picture.
"""

import bisect
import subprocess
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

REPO = Path(__file__).resolve().parents[2]
OUTPUT = REPO / "resources" / "step1Video.mp4"
STILL_OUTPUT = REPO / "resources" / "step1VideoStill.png"
STILL_TIME = 1.0
# Twice the video tile (180 x 108), so that it stays sharp on a 2x screen.
STILL_SIZE = (360, 216)

# 5:3, the shape of the step-1 video tile (180 x 108).
WIDTH, HEIGHT = 960, 576
FPS = 15

DOMAIN = "velmora.example"
SERVER_IP = "203.0.113.25"  # documentation address, not a real server
# Looks like a watchdog key (43 characters of URL-safe base64) but opens nothing.
EXAMPLE_PSK = "q7Lm2VxN9cRb4TfY0wHs8KdJ3pZa6GeU1oCiW5nXyQv"
INSTALL_COMMAND = (
    f'curl -L "https://{DOMAIN}/?n=yr8mtzfwee.LatestVpnServerDownloadAction"'
    " > /tmp/vmVpnServer && chmod +x /tmp/vmVpnServer && /tmp/vmVpnServer installAll"
)
SERVER_KEY = f"vmnm://?ip={SERVER_IP}&k={EXAMPLE_PSK}"

# The app's palette.
BACKGROUND = "#1A1A1A"
PANEL = "#222026"
CARD = "#2D2B32"
BOX = "#38373A"
WHITE = "#FFFFFF"
GREY = "#CCCCCC"
PLACEHOLDER = "#999999"
YELLOW = "#FBD858"
GREEN = "#24C875"
DARK_TEXT = "#1A1A1A"
SELECTION = "#4F3A7A"  # the purple A066FF blended into the dark panel

INTER = Path("/usr/share/fonts/opentype/inter")
DEJAVU = Path("/usr/share/fonts/truetype/dejavu")


def font(name, size):
    return ImageFont.truetype(str(name), size)


TITLE_FONT = font(INTER / "Inter-SemiBold.otf", 50)
END_FONT = font(INTER / "Inter-SemiBold.otf", 40)
SUBTITLE_FONT = font(INTER / "Inter-Light.otf", 24)
CHIP_FONT = font(INTER / "Inter-Medium.otf", 19)
CAPTION_FONT = font(INTER / "Inter-Medium.otf", 25)
CAPTION_NOTE_FONT = font(INTER / "Inter-Light.otf", 18)
BADGE_FONT = font(INTER / "Inter-Bold.otf", 22)
HEADER_FONT = font(INTER / "Inter-Light.otf", 16)
KEY_FONT = font(INTER / "Inter-Medium.otf", 22)
SEARCH_FONT = font(INTER / "Inter-Light.otf", 28)
RESULT_FONT = font(INTER / "Inter-Medium.otf", 20)
MONO = font(DEJAVU / "DejaVuSansMono.ttf", 18)
MONO_SMALL = font(DEJAVU / "DejaVuSansMono-Bold.ttf", 15)

# Terminal window geometry.
TERM_BOX = (28, 58, 932, 438)
TITLE_BAR = 32
TERM_PAD = 16
LINE_HEIGHT = 26
CHAR_WIDTH = MONO.getlength("M")
COLS = int((TERM_BOX[2] - TERM_BOX[0] - 2 * TERM_PAD) // CHAR_WIDTH)
ROWS = (TERM_BOX[3] - TERM_BOX[1] - TITLE_BAR - 2 * TERM_PAD) // LINE_HEIGHT
CAPTION_BOX = (28, 452, 932, 556)
# Keys being pressed show at the right end of the caption, clear of the terminal text.
KEYCAP_CORNER = (CAPTION_BOX[2] - 26, (CAPTION_BOX[1] + CAPTION_BOX[3]) / 2 + 22)

MAC_PROMPT = "you@MacBook ~ % "
SERVER_PROMPT = "root@vps:~# "

# Caption of each step: (title, note). Steps 1-4 follow the four instruction lines of step 1.
STEPS = [
    ("Hit Command+Spacebar and type \u201cTerminal\u201d",
     "Press Return to launch the Terminal application"),
    ("Type  ssh username@ip_address  and hit Return",
     f"Your server's user and IP address, here ssh root@{SERVER_IP}"),
    ("Type \u201cyes\u201d if you are prompted",
     "Asked only the first time you connect to a server"),
    ("Type the password of the server",
     "Nothing shows while you type it; then hit Return"),
    ("Paste the install command from Step 2",
     "Copy it with the button in the app, paste it here, hit Return"),
    ("Copy the server key line",
     "Select the line starting with vmnm:// and paste it in Step 3"),
]

# ---- timeline (seconds) ----------------------------------------------------
TITLE_END = 3.0
FADE = 0.4
SPOT_START = TITLE_END
SPOT_TYPE = SPOT_START + 1.4  # "Terminal" typed into the search bar
SPOT_RETURN = SPOT_START + 3.4
TERM_START = SPOT_START + 4.0

CPS = 13.0  # typing speed, characters per second


def typed_duration(text):
    return len(text) / CPS


class Session:
    """Timed terminal output: every event appends text at its time."""

    def __init__(self):
        self.events = []  # (time, text, colour), sorted by time
        self.t = TERM_START
        self.captions = []  # (time, step index)
        self.keycaps = []  # (start, end, labels)
        self.marks = {}

    def wait(self, seconds):
        self.t += seconds

    def out(self, text, colour=GREY):
        self.events.append((self.t, text, colour))

    def type(self, text, colour=WHITE):
        for i, ch in enumerate(text):
            self.events.append((self.t + i / CPS, ch, colour))
        self.t += typed_duration(text)

    def caption(self, step):
        self.captions.append((self.t, step))

    def keys(self, labels, length=0.9):
        self.keycaps.append((self.t, self.t + length, labels))

    def mark(self, name):
        self.marks[name] = self.t


def build_session():
    s = Session()
    s.out(MAC_PROMPT, GREEN)
    s.wait(0.8)
    s.caption(1)
    s.type(f"ssh root@{SERVER_IP}")
    s.wait(0.5)
    s.keys(["Return"], 0.6)
    s.out("\n")
    s.wait(0.5)
    s.caption(2)
    s.out(f"The authenticity of host '{SERVER_IP} ({SERVER_IP})' can't be established.\n")
    s.out("ED25519 key fingerprint is SHA256:Zr4Jt0mWq8cXv1nKb6yHs3LdPe9aUf2GiTo5RkN7Q0c.\n")
    s.out("This key is not known by any other names.\n")
    s.out("Are you sure you want to continue connecting (yes/no/[fingerprint])? ")
    s.wait(1.6)
    s.type("yes")
    s.wait(0.4)
    s.keys(["Return"], 0.6)
    s.out("\n")
    s.wait(0.4)
    s.caption(3)
    s.out(f"Warning: Permanently added '{SERVER_IP}' (ED25519) to the list of known hosts.\n")
    s.out(f"root@{SERVER_IP}'s password: ")
    s.wait(1.2)
    s.keys(["\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"], 1.2)
    s.wait(1.6)
    s.keys(["Return"], 0.6)
    s.out("\n")
    s.wait(0.6)
    s.out("Welcome to Ubuntu 18.04.6 LTS (GNU/Linux 4.15.0-213-generic x86_64)\n\n")
    s.out(SERVER_PROMPT, GREEN)
    s.wait(0.6)
    s.caption(4)
    s.wait(1.6)
    s.keys(["\u2318", "V"], 0.9)
    s.wait(0.3)
    s.out(INSTALL_COMMAND, WHITE)
    s.wait(1.4)
    s.keys(["Return"], 0.6)
    s.out("\n")
    s.wait(0.5)
    s.out("  % Total    % Received % Xferd  Average Speed   Time    Time\n", PLACEHOLDER)
    s.wait(0.8)
    s.out("100 9812k  100 9812k    0     0  11.6M      0  0:00:01  0:00:01\n", PLACEHOLDER)
    for line in ["Checking the system ............. ok",
                 "Installing the VPN service ...... ok",
                 "Starting the watchdog on 9080 ... ok"]:
        s.wait(0.7)
        s.out(line + "\n")
    s.wait(0.7)
    s.out("Installed. Your server key:\n", WHITE)
    s.out(SERVER_KEY + "\n", YELLOW)
    s.out(SERVER_PROMPT, GREEN)
    s.wait(0.7)
    s.caption(5)
    s.wait(0.6)
    s.mark("select")
    s.wait(1.2)
    s.keys(["\u2318", "C"], 0.9)
    s.wait(3.0)
    s.mark("end")
    return s


SESSION = build_session()
EVENT_TIMES = [e[0] for e in SESSION.events]
END_START = SESSION.marks["end"]
END_CARD_LENGTH = 3.0
DURATION = END_START + END_CARD_LENGTH


# ---- drawing helpers -------------------------------------------------------

def rounded(draw, box, radius, fill, outline=None, width=1):
    draw.rounded_rectangle(box, radius=radius, fill=fill, outline=outline, width=width)


def draw_keycaps(draw, labels, right, bottom, pressed):
    """Keys drawn as small caps, right-aligned at (right, bottom)."""
    fill, ink, edge = (YELLOW, DARK_TEXT, YELLOW) if pressed else (BOX, WHITE, "#666666")
    widths = [max(44, KEY_FONT.getlength(label) + 28) for label in labels]
    x = right - sum(widths) - 10 * (len(labels) - 1)
    for label, w in zip(labels, widths):
        box = (x, bottom - 44, x + w, bottom)
        rounded(draw, box, 8, fill, edge, 1)
        draw.text(((box[0] + box[2]) / 2, (box[1] + box[3]) / 2), label,
                  font=KEY_FONT, fill=ink, anchor="mm")
        x += w + 10


def draw_header(draw, step):
    draw.text((TERM_BOX[0], 22), "Log into your server using SSH", font=HEADER_FONT,
              fill=PLACEHOLDER)
    seg, gap = 34, 6
    x = TERM_BOX[2] - len(STEPS) * seg - (len(STEPS) - 1) * gap
    for i in range(len(STEPS)):
        colour = YELLOW if i <= step else BOX
        draw.rounded_rectangle((x, 28, x + seg, 33), radius=2, fill=colour)
        x += seg + gap


def draw_caption(draw, step):
    rounded(draw, CAPTION_BOX, 8, CARD)
    cx = CAPTION_BOX[0] + 52
    cy = (CAPTION_BOX[1] + CAPTION_BOX[3]) / 2
    draw.ellipse((cx - 22, cy - 22, cx + 22, cy + 22), fill=YELLOW)
    draw.text((cx, cy), str(step + 1), font=BADGE_FONT, fill=DARK_TEXT, anchor="mm")
    title, note = STEPS[step]
    x = CAPTION_BOX[0] + 96
    draw_rich_line(draw, (x, cy - 6), title)
    draw.text((x, cy + 8), note, font=CAPTION_NOTE_FONT, fill=PLACEHOLDER, anchor="lt")


def draw_rich_line(draw, left_bottom, text):
    """Caption title; a piece set off by two spaces on each side is drawn as code."""
    x, y = left_bottom
    pieces = text.split("  ")
    for i, piece in enumerate(pieces):
        is_code = i % 2 == 1
        fnt = MONO if is_code else CAPTION_FONT
        colour = YELLOW if is_code else WHITE
        if is_code:
            w = fnt.getlength(piece)
            rounded(draw, (x + 4, y - 28, x + w + 16, y + 4), 5, BOX)
            draw.text((x + 10, y), piece, font=fnt, fill=colour, anchor="ls")
            x += w + 22
        else:
            draw.text((x, y), piece, font=fnt, fill=colour, anchor="ls")
            x += fnt.getlength(piece)


def draw_window_frame(draw, title):
    rounded(draw, TERM_BOX, 10, PANEL)
    x0, y0, x1, _ = TERM_BOX
    draw.rounded_rectangle((x0, y0, x1, y0 + TITLE_BAR), radius=10, fill=CARD)
    draw.rectangle((x0, y0 + TITLE_BAR - 10, x1, y0 + TITLE_BAR), fill=CARD)
    for i, colour in enumerate(["#FF5F57", "#FEBC2E", "#28C840"]):
        cx = x0 + 20 + i * 20
        cy = y0 + TITLE_BAR / 2
        draw.ellipse((cx - 6, cy - 6, cx + 6, cy + 6), fill=colour)
    draw.text(((x0 + x1) / 2, y0 + TITLE_BAR / 2), title, font=MONO_SMALL, fill=PLACEHOLDER,
              anchor="mm")


# ---- terminal --------------------------------------------------------------

def terminal_rows(t):
    """Screen rows at time t: each row is a list of (text, colour) runs."""
    count = bisect.bisect_right(EVENT_TIMES, t)
    rows = [[]]
    width = 0
    for _, text, colour in SESSION.events[:count]:
        for ch in text:
            if ch == "\n":
                rows.append([])
                width = 0
                continue
            if width == COLS:
                rows.append([])
                width = 0
            row = rows[-1]
            if row and row[-1][1] == colour:
                row[-1] = (row[-1][0] + ch, colour)
            else:
                row.append((ch, colour))
            width += 1
    return rows


def draw_terminal(img, t):
    draw = ImageDraw.Draw(img)
    rows = terminal_rows(t)
    logged_in = any(SERVER_PROMPT in "".join(r for r, _ in row) for row in rows)
    draw_window_frame(draw, f"root@{SERVER_IP} \u2014 ssh" if logged_in else "Terminal \u2014 zsh")
    visible = rows[-ROWS:]
    left = TERM_BOX[0] + TERM_PAD
    top = TERM_BOX[1] + TITLE_BAR + TERM_PAD

    select_at = SESSION.marks["select"]
    if t >= select_at:
        share = min(1.0, (t - select_at) / 0.8)
        for r, row in enumerate(visible):
            text = "".join(piece for piece, _ in row)
            if text.startswith("vmnm://"):
                y = top + r * LINE_HEIGHT
                w = CHAR_WIDTH * round(len(text) * share)
                draw.rectangle((left - 2, y - 2, left + w + 2, y + LINE_HEIGHT - 4),
                               fill=SELECTION)

    for r, row in enumerate(visible):
        x = left
        y = top + r * LINE_HEIGHT
        for piece, colour in row:
            draw.text((x, y), piece, font=MONO, fill=colour)
            x += CHAR_WIDTH * len(piece)

    # Block cursor after the last character: steady while text arrives, blinking when idle.
    last = visible[-1]
    col = sum(len(piece) for piece, _ in last)
    count = bisect.bisect_right(EVENT_TIMES, t)
    since = t - EVENT_TIMES[count - 1] if count else 0.0
    if since < 0.5 or int((since - 0.5) * 2) % 2 == 1:
        cx = left + CHAR_WIDTH * col
        cy = top + (len(visible) - 1) * LINE_HEIGHT
        draw.rectangle((cx, cy, cx + CHAR_WIDTH - 1, cy + LINE_HEIGHT - 5), fill=YELLOW)

    for start, end, labels in SESSION.keycaps:
        if start <= t < end:
            pressed = t >= end - 0.35
            draw_keycaps(draw, labels, *KEYCAP_CORNER, pressed)


def current_step(t):
    step = 0
    for start, index in SESSION.captions:
        if t >= start:
            step = index
    return step


# ---- scenes ----------------------------------------------------------------

def draw_chips(draw, y):
    chips = ["Terminal", "ssh", "yes", "Password", "Install", "Server key"]
    widths = [CHIP_FONT.getlength(c) + 58 for c in chips]
    gap = 12
    x = (WIDTH - sum(widths) - gap * (len(chips) - 1)) / 2
    for i, (label, w) in enumerate(zip(chips, widths)):
        rounded(draw, (x, y, x + w, y + 40), 20, CARD)
        cx, cy = x + 21, y + 20
        draw.ellipse((cx - 13, cy - 13, cx + 13, cy + 13), fill=YELLOW)
        draw.text((cx, cy), str(i + 1), font=CHIP_FONT, fill=DARK_TEXT, anchor="mm")
        draw.text((x + 42, cy), label, font=CHIP_FONT, fill=WHITE, anchor="lm")
        x += w + gap


def draw_prompt_glyph(draw, x, y, size):
    rounded(draw, (x, y, x + size, y + size), size // 5, CARD)
    s = size / 64
    draw.line([(x + 16 * s, y + 22 * s), (x + 28 * s, y + 32 * s), (x + 16 * s, y + 42 * s)],
              fill=YELLOW, width=max(2, round(5 * s)), joint="curve")
    draw.line([(x + 32 * s, y + 44 * s), (x + 48 * s, y + 44 * s)], fill=YELLOW,
              width=max(2, round(5 * s)))


def title_card():
    img = Image.new("RGB", (WIDTH, HEIGHT), BACKGROUND)
    draw = ImageDraw.Draw(img)
    # Title in the upper third and steps in the lower third: the tile's play
    # button sits in the middle.
    glyph = 76
    title = "How to use SSH on macOS?"
    tw = TITLE_FONT.getlength(title)
    x = (WIDTH - (glyph + 28 + tw)) / 2
    draw_prompt_glyph(draw, x, 108, glyph)
    draw.text((x + glyph + 28, 108 + glyph / 2), title, font=TITLE_FONT, fill=WHITE, anchor="lm")
    draw.text((WIDTH / 2, 226), "Log into your server, install the node, copy its server key",
              font=SUBTITLE_FONT, fill=PLACEHOLDER, anchor="mm")
    draw.rounded_rectangle((WIDTH / 2 - 30, 258, WIDTH / 2 + 30, 262), radius=2, fill=YELLOW)
    draw_chips(draw, 420)
    return img


def end_card():
    img = Image.new("RGB", (WIDTH, HEIGHT), BACKGROUND)
    draw = ImageDraw.Draw(img)
    cx, cy = WIDTH / 2, 190
    draw.ellipse((cx - 44, cy - 44, cx + 44, cy + 44), fill=YELLOW)
    draw.line([(cx - 20, cy + 2), (cx - 6, cy + 16), (cx + 22, cy - 14)], fill=DARK_TEXT,
              width=9, joint="curve")
    draw.text((cx, 290), "Now paste the server key into Step 3", font=END_FONT, fill=WHITE,
              anchor="mm")
    draw.text((cx, 350), "Open \u201cStep 3: Get ready\u201d, paste it and press \u201cDone\u201d",
              font=SUBTITLE_FONT, fill=PLACEHOLDER, anchor="mm")
    box_w = MONO.getlength(SERVER_KEY) + 40
    rounded(draw, (cx - box_w / 2, 400, cx + box_w / 2, 446), 6, BOX)
    draw.text((cx, 423), SERVER_KEY, font=MONO, fill=YELLOW, anchor="mm")
    return img


def spotlight_scene(t):
    img = Image.new("RGB", (WIDTH, HEIGHT), BACKGROUND)
    draw = ImageDraw.Draw(img)
    draw_header(draw, 0)
    draw_caption(draw, 0)

    local = t - SPOT_START
    if local >= 0.6:
        bar = (180, 130, 780, 192)
        rounded(draw, bar, 12, BOX)
        mx, my = bar[0] + 34, (bar[1] + bar[3]) / 2 - 3
        draw.ellipse((mx - 11, my - 11, mx + 11, my + 11), outline=PLACEHOLDER, width=3)
        draw.line([(mx + 8, my + 8), (mx + 17, my + 17)], fill=PLACEHOLDER, width=4)
        word = "Terminal"
        shown = word[:max(0, min(len(word), int((t - SPOT_TYPE) * CPS * 0.8)))]
        tx = bar[0] + 66
        if shown:
            draw.text((tx, (bar[1] + bar[3]) / 2), shown, font=SEARCH_FONT, fill=WHITE,
                      anchor="lm")
        else:
            draw.text((tx, (bar[1] + bar[3]) / 2), "Spotlight Search", font=SEARCH_FONT,
                      fill="#666666", anchor="lm")
        cursor_x = tx + SEARCH_FONT.getlength(shown) + 2
        if int(local * 2) % 2 == 0 or shown:
            draw.rectangle((cursor_x, bar[1] + 16, cursor_x + 2, bar[3] - 16), fill=YELLOW)
        if len(shown) >= 3:
            results = (180, 200, 780, 330)
            rounded(draw, results, 12, CARD)
            row = (192, 212, 768, 266)
            rounded(draw, row, 8, SELECTION)
            draw_prompt_glyph(draw, row[0] + 12, row[1] + 7, 40)
            draw.text((row[0] + 66, (row[1] + row[3]) / 2), "Terminal", font=RESULT_FONT,
                      fill=WHITE, anchor="lm")
            draw.text((row[2] - 16, (row[1] + row[3]) / 2), "Application", font=HEADER_FONT,
                      fill=GREY, anchor="rm")
            draw.text((row[0] + 12, 296), "/System/Applications/Utilities/Terminal.app",
                      font=HEADER_FONT, fill=PLACEHOLDER, anchor="lm")

    if 0.2 <= local < 1.3:
        draw_keycaps(draw, ["\u2318", "Space"], *KEYCAP_CORNER, local >= 0.8)
    if SPOT_RETURN - SPOT_START <= local < SPOT_RETURN - SPOT_START + 0.6:
        draw_keycaps(draw, ["Return"], *KEYCAP_CORNER, local >= SPOT_RETURN - SPOT_START + 0.25)
    return img


def terminal_scene(t):
    img = Image.new("RGB", (WIDTH, HEIGHT), BACKGROUND)
    draw = ImageDraw.Draw(img)
    step = current_step(t)
    draw_header(draw, step)
    draw_caption(draw, step)
    draw_terminal(img, t)
    return img


def fade(a, b, start, t):
    share = min(1.0, max(0.0, (t - start) / FADE))
    return Image.blend(a, b, share) if share < 1.0 else b


TITLE_CARD = title_card()
END_CARD = end_card()


def frame(t):
    if t < TITLE_END:
        return TITLE_CARD
    if t < TITLE_END + FADE:
        return fade(TITLE_CARD, spotlight_scene(t), TITLE_END, t)
    if t < TERM_START:
        return spotlight_scene(t)
    if t < TERM_START + FADE:
        return fade(spotlight_scene(t), terminal_scene(t), TERM_START, t)
    if t < END_START:
        return terminal_scene(t)
    return fade(terminal_scene(t), END_CARD, END_START, t)


def write_still():
    still = frame(STILL_TIME).resize(STILL_SIZE, Image.LANCZOS)
    still.save(STILL_OUTPUT, optimize=True)
    print(f"{STILL_OUTPUT}: frame at {STILL_TIME:.1f} s, {STILL_OUTPUT.stat().st_size} bytes")


def main():
    OUTPUT.parent.mkdir(parents=True, exist_ok=True)
    write_still()
    encoder = subprocess.Popen(
        ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
         "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", f"{WIDTH}x{HEIGHT}", "-r", str(FPS),
         "-i", "-",
         "-vf", "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p",
         "-c:v", "libx264", "-preset", "veryslow", "-tune", "animation", "-crf", "27",
         "-profile:v", "high", "-level", "4.0", "-g", str(FPS * 5), "-threads", "1",
         "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709",
         "-color_range", "tv", "-map_metadata", "-1", "-fflags", "+bitexact",
         "-movflags", "+faststart", str(OUTPUT)],
        stdin=subprocess.PIPE)
    frames = round(DURATION * FPS)
    for i in range(frames):
        encoder.stdin.write(frame(i / FPS).tobytes())
    encoder.stdin.close()
    if encoder.wait() != 0:
        sys.exit("ffmpeg failed")
    print(f"{OUTPUT}: {frames} frames, {DURATION:.1f} s, {OUTPUT.stat().st_size} bytes")


if __name__ == "__main__":
    main()
