#!/usr/bin/env python3
"""Draws the pictures of the portal's tab shell and office home into
resources/: the five tab icons (grey, and blue when selected), the tab bar
background ("tabbar.png"), the module placeholder icon ("icon_home_place"),
the unread marker ("unreadmark"), the office row backgrounds
("celloffice_background", "cell_office_highlight") and the "more" button
("btn_more_default", "btn_more_select"). The output is the same on every
machine."""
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


def main():
    icons()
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
