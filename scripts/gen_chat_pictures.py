#!/usr/bin/env python3
"""Draws the chat screen's button pictures into resources/ (at scale 2):
the title bar's back button background ("left_button_bg.png", a chevron in
its left cap of 25 points, the rest clear so that it stretches), telephone ("tel.png") and member buttons ("SingleMember.png",
"GroupMember.png", "GroupMember_disable.png"), white for the dark title bar,
and the input bar's grey round buttons: voice ("speaking_ico.png"), keyboard
("Keyboard_ios.png"), emoticons ("facepic_ico.png") and the add panel
("type_select_btn_nor.png"). The output is the same on every machine."""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
SS = 4  # supersampling per axis

WHITE = (255, 255, 255)
GREY = (118, 124, 130)
DIM = (150, 170, 200)


def png(width, height, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def render(w, h, colour, inside):
    """inside(x, y) -> bool for a point in points (0..w/2, 0..h/2)."""
    px = []
    for py in range(h):
        for qx in range(w):
            hits = 0
            for sy in range(SS):
                for sx in range(SS):
                    if inside((qx + (sx + 0.5) / SS) / 2, (py + (sy + 0.5) / SS) / 2):
                        hits += 1
            a = round(255 * hits / (SS * SS))
            px += [colour[0], colour[1], colour[2], a]
    return px


def ring(x, y, cx, cy, r, width):
    d = math.hypot(x - cx, y - cy)
    return abs(d - r) <= width / 2


def disc(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) <= r


def box(x, y, x0, y0, x1, y1):
    return x0 <= x <= x1 and y0 <= y <= y1


def arc(x, y, cx, cy, r, width, a0, a1):
    """A stroke along the circle between angles a0..a1 (degrees, 0 = right, clockwise on screen)."""
    if not ring(x, y, cx, cy, r, width):
        return False
    a = math.degrees(math.atan2(y - cy, x - cx))
    return a0 <= a <= a1


# --- the input bar (30 x 30 points; the add button 50 x 30) ---

C, R, LW = 15, 13, 1.6  # centre, ring radius and line width of the round buttons


def voice(x, y):
    if ring(x, y, C, C, R, LW):
        return True
    # a speaker dot with two sound waves to its right
    return (disc(x, y, 10.5, C, 1.8) or arc(x, y, 10.5, C, 5, LW, -50, 50)
            or arc(x, y, 10.5, C, 9, LW, -50, 50))


def keyboard(x, y):
    if ring(x, y, C, C, R, LW):
        return True
    outline = box(x, y, 7, 9.5, 23, 20.5) and not box(x, y, 8.4, 10.9, 21.6, 19.1)
    keys = False
    for row, yy in enumerate((12.3, 15.0)):
        for i in range(5):
            kx = 9.6 + i * 2.6
            keys = keys or box(x, y, kx, yy, kx + 1.4, yy + 1.4)
    space = box(x, y, 11, 17.4, 19, 18.4)
    return outline or keys or space


def face(x, y):
    if ring(x, y, C, C, R, LW):
        return True
    eyes = disc(x, y, 10.8, 12, 1.5) or disc(x, y, 19.2, 12, 1.5)
    smile = arc(x, y, C, 14.5, 5.8, LW, 25, 155)
    return eyes or smile


def plus(x, y):
    cx = 22  # the circle stands in the middle of the button's 50 points less its right margin
    if ring(x, y, cx, C, R, LW):
        return True
    return box(x, y, cx - 6.5, C - LW / 2, cx + 6.5, C + LW / 2) or box(x, y, cx - LW / 2, C - 6.5, cx + LW / 2, C + 6.5)


# --- the title bar (44 x 44 points) ---

def telephone(x, y):
    # a handset: a thick curved grip with an ear piece and a mouth piece at its ends
    cx, cy, r = 24, 20, 10.5
    grip = arc(x, y, cx, cy, r, 4.2, 85, 185)
    ends = []
    for a in (85, 185):
        t = math.radians(a)
        ends.append(disc(x, y, cx + r * math.cos(t), cy + r * math.sin(t), 3.6))
    return grip or any(ends)


def person(x, y, cx, top):
    head = disc(x, y, cx, top + 4.2, 4.2)
    body = (disc(x, y, cx, top + 17, 8) and y <= top + 17 and y >= top + 9.8)
    return head or body


def single(x, y):
    return person(x, y, 22, 12)


def group(x, y):
    front = person(x, y, 19, 13)
    # the second member stands behind, right, cut where the first one stands
    behind = person(x, y, 27, 11) and not (disc(x, y, 19, 17.2, 5.6) or
                                            (disc(x, y, 19, 30, 9.6) and y >= 21))
    return front or behind


def back(x, y):
    # a chevron pointing left, 2 points thick, in the middle of the 40-point height
    def stroke(x0, y0, x1, y1):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= 1.3
    return stroke(17, 11, 8, 20) or stroke(8, 20, 17, 29)


def write(name, w, h, colour, inside):
    with open(os.path.join(OUT, name + "@2x.png"), "wb") as f:
        f.write(png(w * 2, h * 2, render(w * 2, h * 2, colour, inside)))


for name, w, h, colour, draw in (
        ("speaking_ico", 30, 30, GREY, voice),
        ("Keyboard_ios", 30, 30, GREY, keyboard),
        ("facepic_ico", 30, 30, GREY, face),
        ("type_select_btn_nor", 50, 30, GREY, plus),
        ("left_button_bg", 32, 40, WHITE, back),
        ("tel", 44, 44, WHITE, telephone),
        ("SingleMember", 44, 44, WHITE, single),
        ("GroupMember", 44, 44, WHITE, group),
        ("GroupMember_disable", 44, 44, DIM, group)):
    write(name, w, h, colour, draw)
