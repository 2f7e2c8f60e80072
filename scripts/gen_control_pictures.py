#!/usr/bin/env python3
"""Draws the pictures of the portal's generic controls into resources/:
the drop-down menu's pull-down background ("Global_combox_pull.png", a dark
card with a pointer at its top), its separator ("Global_combox_line.png")
the pull indicator's arrow ("scrollai_grayArrow.png") and the rounding mask
of views ("img_mask@2x.png", opaque white inside a square with rounded
corners, clear outside, so a view masked by it shows with its corners
rounded). The output is the same on every machine."""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")


def png(width, height, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def canvas(w, h):
    return [0] * (w * h * 4)


def put(px, w, x, y, rgba):
    i = (y * w + x) * 4
    px[i:i + 4] = rgba


def pull():
    w, h = 130, 90
    px = canvas(w, h)
    card = (40, 44, 52, 235)
    for y in range(h):
        for x in range(w):
            inside = False
            if y >= 8:
                # rounded corners of radius 6
                cx = min(max(x, 6), w - 7)
                cy = min(max(y, 14), h - 7)
                inside = (x - cx) ** 2 + (y - cy) ** 2 <= 36
            else:
                # the pointer at the top, right of the middle
                inside = abs(x - (w - 24)) <= (y + 1)
            if inside:
                put(px, w, x, y, card)
    return w, h, px


def line():
    w, h = 141, 1
    px = canvas(w, h)
    for x in range(w):
        fade = min(x, w - 1 - x)
        put(px, w, x, 0, (200, 200, 200, min(255, 40 + fade * 6)))
    return w, h, px


def arrow():
    w, h = 30, 55
    px = canvas(w, h)
    grey = (140, 140, 140, 255)
    for y in range(h):
        for x in range(w):
            shaft = 12 <= x <= 17 and 4 <= y <= 38
            head = y >= 30 and abs(x - 14.5) <= (50 - y) * 0.75 and y <= 50
            if shaft or head:
                put(px, w, x, y, grey)
    return w, h, px


def rounding_mask():
    # 60 x 60 points at scale 2; the corners rounded by a fifth of the side,
    # the edge smoothed by 4 x 4 samples a pixel.
    w = h = 120
    r = w / 5
    px = canvas(w, h)
    for y in range(h):
        for x in range(w):
            hits = 0
            for sy in range(4):
                for sx in range(4):
                    fx, fy = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
                    cx = min(max(fx, r), w - r)
                    cy = min(max(fy, r), h - r)
                    if (fx - cx) ** 2 + (fy - cy) ** 2 <= r * r:
                        hits += 1
            if hits:
                put(px, w, x, y, (255, 255, 255, round(255 * hits / 16)))
    return w, h, px


for name, draw in (("Global_combox_pull", pull), ("Global_combox_line", line), ("scrollai_grayArrow", arrow),
                   ("img_mask@2x", rounding_mask)):
    w, h, px = draw()
    with open(os.path.join(OUT, name + ".png"), "wb") as f:
        f.write(png(w, h, px))
