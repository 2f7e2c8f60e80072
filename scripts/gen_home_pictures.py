#!/usr/bin/env python3
"""Draws the pictures of the portal's tab shell and office home into
resources/: the five tab icons (grey, and blue when selected), the tab bar
background ("tabbar.png"), the module placeholder icon ("icon_home_place"),
the unread marker ("unreadmark"), the office row backgrounds
("celloffice_background", "cell_office_highlight"), the "more" button
("btn_more_default", "btn_more_select") and the approval and notice rows'
marks: the timeline dot read and unread ("cell_office_read",
"cell_office_unread"), its lines ("line_vertical", "line_horizontal") and the
small icons of time, initiator, approval and the computer-only marker
("icon_office_time", "icon_office_initor", "icon_office_approve",
"icon_office_pc"). The output is the same on every machine."""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
GREY = (120, 127, 142, 255)
BLUE = (21, 43, 108, 255)


def png(width, height, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def draw(name, w, h, inside):
    """inside(x, y) -> rgba or None, sampled at the pixel centre."""
    px = [0] * (w * h * 4)
    for y in range(h):
        for x in range(w):
            c = inside(x + 0.5, y + 0.5)
            if c:
                i = (y * w + x) * 4
                px[i:i + 4] = c
    with open(os.path.join(OUT, name + ".png"), "wb") as f:
        f.write(png(w, h, px))


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, t):
    return lambda x, y: (r - t) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def stroke(x0, y0, x1, y1, half):
    """A straight line of the given half width between two points."""
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return (x - x0 - t * dx) ** 2 + (y - y0 - t * dy) ** 2 <= half * half
    return inside


def any_of(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def icons():
    s = 30
    shapes = {
        # a house: a roof triangle over a square
        "home": any_of(lambda x, y: y >= 4 and y <= 14 and abs(x - 15) <= (y - 4) * 1.1, box(8, 14, 22, 25)),
        # a speech bubble with a tail
        "talk": any_of(lambda x, y: ((x - 15) / 12) ** 2 + ((y - 13) / 9) ** 2 <= 1,
                       lambda x, y: 18 <= y <= 26 and 8 <= x <= 8 + (26 - y)),
        # a person: head and shoulders
        "addressbook": any_of(disc(15, 10, 5), lambda x, y: y >= 18 and ((x - 15) / 10) ** 2 + ((y - 26) / 8) ** 2 <= 1),
        # a grid of four tiles
        "service": any_of(box(5, 5, 13, 13), box(17, 5, 25, 13), box(5, 17, 13, 25), box(17, 17, 25, 25)),
        # a ring with a dot: the own page
        "mine": any_of(ring(15, 15, 11, 2.5), disc(15, 12, 3.5), lambda x, y: 17 <= y <= 22 and abs(x - 15) <= 5),
    }
    # The glyph sits in the middle of a tab-sized picture (64 x 48), which
    # the tab shows as it is.
    w, h = 64, 48
    dx, dy = (w - s) / 2, (h - s) / 2
    for name, shape in shapes.items():
        for suffix, colour in (("default", GREY), ("select", BLUE)):
            draw("tabbar_%s_%s" % (name, suffix), w, h,
                 lambda x, y, sh=shape, c=colour: c if sh(x - dx, y - dy) else None)


def approval_rows():
    line = (214, 218, 224, 255)
    mute = (150, 156, 168, 255)
    draw("line_vertical@2x", 1, 2, lambda x, y: line)
    draw("line_horizontal@2x", 2, 1, lambda x, y: line)
    # the timeline dot: blue and filled until read, a grey ring after
    draw("cell_office_unread@2x", 24, 24,
         lambda x, y: (255, 255, 255, 255) if ring(12, 12, 11, 2.5)(x, y) else ((40, 110, 214, 255) if disc(12, 12, 11)(x, y) else None))
    draw("cell_office_read@2x", 24, 24,
         lambda x, y: (190, 196, 206, 255) if ring(12, 12, 9, 2.5)(x, y) else ((255, 255, 255, 255) if disc(12, 12, 9)(x, y) else None))
    # a clock: a ring with its hands at ten past twelve
    draw("icon_office_time@2x", 24, 24,
         lambda x, y: mute if ring(12, 12, 10.5, 2)(x, y) or box(11, 5.5, 13, 13)(x, y) or box(11, 11, 17, 13)(x, y) else None)
    # a person: head and shoulders
    draw("icon_office_initor@2x", 24, 24,
         lambda x, y: mute if disc(12, 8, 5)(x, y) or ((x - 12) ** 2 / 100 + (y - 24) ** 2 / 81 <= 1 and y <= 22) else None)
    # the computer-only marker: a red screen on its stand
    red = (251, 2, 37, 255)
    draw("icon_office_pc@2x", 24, 24,
         lambda x, y: red if (box(2, 3, 22, 17)(x, y) and not box(4.5, 5.5, 19.5, 14.5)(x, y)) or box(10.5, 17, 13.5, 20)(x, y)
         or box(6, 20, 18, 22)(x, y) else None)
    # an approval: a blue disc with a white tick
    tick = any_of(stroke(9, 16, 14, 21, 1.9), stroke(14, 21, 23, 11, 1.9))
    draw("icon_office_approve@2x", 32, 32,
         lambda x, y: (255, 255, 255, 255) if tick(x, y) else ((40, 110, 214, 255) if disc(16, 16, 15)(x, y) else None))


def main():
    icons()
    approval_rows()
    draw("tabbar", 4, 48, lambda x, y: (243, 246, 243, 255) if y > 1 else (214, 218, 224, 255))
    # a rounded blue tile with a white plus
    draw("icon_home_place", 44, 44,
         lambda x, y: (255, 255, 255, 255) if (abs(x - 22) <= 2 and 12 <= y <= 32) or (abs(y - 22) <= 2 and 12 <= x <= 32)
         else ((64, 116, 196, 255) if (min(max(x, 8), 36) - x) ** 2 + (min(max(y, 8), 36) - y) ** 2 <= 64 else None))
    draw("unreadmark", 8, 8, lambda x, y: (230, 60, 50, 255) if disc(4, 4, 3.6)(x, y) else None)
    draw("celloffice_background", 8, 8, lambda x, y: (255, 255, 255, 255) if y < 7 else (226, 229, 234, 255))
    draw("cell_office_highlight", 8, 8, lambda x, y: (232, 236, 242, 255) if y < 7 else (226, 229, 234, 255))
    for name, colour in (("btn_more_default", GREY), ("btn_more_select", BLUE)):
        # three dots
        draw(name, 80, 32, lambda x, y, c=colour: c if any(disc(cx, 16, 2.5)(x, y) for cx in (54, 62, 70)) else None)


if __name__ == "__main__":
    main()
