#!/usr/bin/env python3
"""Draws the meeting-room pages' artwork (room card, room details,
complaint form) into resources/ as @2x PNG files: simple flat shapes, so
that they can be drawn again from here. Run from the source tree's root."""
import math
import struct
import sys
import zlib

SCALE = 2
SAMPLES = 4


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = int(round(w * SCALE)), int(round(h * SCALE))
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.w * self.h)]

    def fill(self, inside, rgb, alpha=1.0):
        for y in range(self.h):
            for x in range(self.w):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        px = (x + (sx + 0.5) / SAMPLES) / SCALE
                        py = (y + (sy + 0.5) / SAMPLES) / SCALE
                        if inside(px, py):
                            hits += 1
                if hits:
                    self.blend(x, y, rgb, alpha * hits / (SAMPLES * SAMPLES))

    def blend(self, x, y, rgb, a):
        p = self.px[y * self.w + x]
        da = p[3]
        oa = a + da * (1 - a)
        for i in range(3):
            s = rgb[i] / 255.0
            p[i] = (s * a + p[i] * da * (1 - a)) / oa if oa > 0 else 0
        p[3] = oa

    def png(self, path):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                p = self.px[y * self.w + x]
                raw.extend(int(round(max(0, min(1, v)) * 255)) for v in p)

        def chunk(kind, data):
            c = struct.pack(">I", len(data)) + kind + data
            return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
            f.write(chunk(b"IEND", b""))


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def polygon(points):
    def inside(x, y):
        n, hit = len(points), False
        j = n - 1
        for i in range(n):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def segment(ax, ay, bx, by, width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0, min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= (width / 2) ** 2
    return inside


def card(w, h, face, border):
    c = Canvas(w, h)
    c.fill(rounded(0, 0, w, h, 4), border)
    c.fill(rounded(0.75, 0.75, w - 0.75, h - 0.75, 3.4), face)
    return c


LIT = (40, 140, 229)
UNLIT = (190, 198, 205)


def video(colour):
    c = Canvas(20, 20)
    c.fill(rounded(2, 6, 13, 14, 1.5), colour)
    c.fill(polygon([(13.5, 10), (18, 6.5), (18, 13.5)]), colour)
    return c


def phone(colour):
    c = Canvas(20, 20)
    c.fill(rounded(3, 4, 17, 8, 2), colour)  # the handset
    c.fill(polygon([(6, 8), (14, 8), (16, 16), (4, 16)]), colour)  # the base
    c.fill(circle(10, 12, 2), (255, 255, 255))
    return c


def projector(colour):
    c = Canvas(20, 20)
    c.fill(rounded(2, 7, 18, 15, 2), colour)
    c.fill(circle(13.5, 11, 2.6), (255, 255, 255))
    c.fill(circle(13.5, 11, 1.6), colour)
    c.fill(rounded(4, 15, 6, 17, 0.5), colour)
    c.fill(rounded(14, 15, 16, 17, 0.5), colour)
    return c


def main(folder):
    pictures = {}
    pictures["QZMeetingBg"] = card(301, 68, (255, 255, 255), (221, 226, 230))
    pictures["QZMeetingBgSelected"] = card(301, 68, (228, 239, 250), (160, 196, 232))
    pictures["OAVideoH"], pictures["OAVideo"] = video(LIT), video(UNLIT)
    pictures["OAPhoneH"], pictures["OAPhone"] = phone(LIT), phone(UNLIT)
    pictures["OAProjuctorH"], pictures["OAProjuctor"] = projector(LIT), projector(UNLIT)
    badge = Canvas(33, 20)
    badge.fill(rounded(1, 2, 32, 18, 8), (245, 146, 60))
    pictures["OACountBg"] = badge
    axis = Canvas(287, 10)
    axis.fill(rounded(0, 2, 287, 8, 3), (221, 226, 230))
    for hour in range(11):  # a tick at every hour from 08:00
        x = hour * 28 + 0.5
        axis.fill(lambda px, py, x=x: x - 0.5 <= px <= x + 0.5 and 0 <= py <= 10, (190, 198, 205))
    pictures["OATimeBg"] = axis
    span = Canvas(35, 10)
    span.fill(rounded(0, 1, 35, 9, 3), (42, 179, 0))
    pictures["OATIme"] = span
    header = Canvas(320, 82.5)
    header.fill(lambda x, y: True, (255, 255, 255))
    header.fill(lambda x, y: y >= 81.5, (221, 226, 230))
    pictures["OADetailBg"] = header
    date = Canvas(85, 65.5)
    date.fill(rounded(0, 0, 85, 65.5, 5), (0, 91, 172))
    date.fill(rounded(1, 1, 84, 64.5, 4.3), (235, 243, 251))
    date.fill(lambda x, y: 6 <= x <= 79 and 35 <= y <= 35.5, (0, 91, 172), 0.35)
    pictures["OADateBg"] = date
    shadow = Canvas(1, 1)
    shadow.fill(lambda x, y: True, (214, 220, 224))
    pictures["shadow"] = shadow
    refresh = Canvas(40, 40)
    refresh.fill(lambda x, y: ring(20, 20, 10, 2.4)(x, y) and not (x > 20 and y < 20), (40, 140, 229))
    refresh.fill(polygon([(20, 5.5), (27, 10), (20, 14.5)]), (40, 140, 229))
    pictures["oa_exact_refresh"] = refresh
    submit = Canvas(44, 30)
    submit.fill(segment(13, 15.5, 19.5, 22, 3), (40, 140, 229))
    submit.fill(segment(19.5, 22, 31, 8.5, 3), (40, 140, 229))
    pictures["complaint_submit"] = submit
    for name, canvas in pictures.items():
        canvas.png(f"{folder}/{name}@2x.png")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources")
