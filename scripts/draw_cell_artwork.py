#!/usr/bin/env python3
"""Draws the message cells' small control pictures into resources/ as
"<name>@2x.png" (scale 2): the file transfer controls (stop, retry
upload, retry download, download, open) and the speaker pictures of voice bubbles.
Run it again after changing a drawing; the pictures are committed."""
import math
import os
import struct
import sys
import zlib

SCALE = 2
SAMPLES = 4


def write_png(path, w, h, px):
    raw = b"".join(b"\x00" + bytes(px[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


class Sketch:
    def __init__(self, wpt, hpt):
        self.w, self.h = int(round(wpt * SCALE)), int(round(hpt * SCALE))
        self.px = [0] * (self.w * self.h * 4)

    def fill(self, inside, rgb, alpha=1.0):
        for y in range(self.h):
            for x in range(self.w):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside((x + (sx + .5) / SAMPLES) / SCALE, (y + (sy + .5) / SAMPLES) / SCALE):
                            hits += 1
                if hits:
                    self.blend(x, y, rgb, alpha * hits / SAMPLES ** 2)

    def blend(self, x, y, rgb, a):
        i = (y * self.w + x) * 4
        da = self.px[i + 3] / 255
        oa = a + da * (1 - a)
        for k in range(3):
            d = self.px[i + k] / 255
            v = (rgb[k] / 255 * a + d * da * (1 - a)) / oa if oa else 0
            self.px[i + k] = int(round(max(0, min(1, v)) * 255))
        self.px[i + 3] = int(round(max(0, min(1, oa)) * 255))

    def save(self, folder, name):
        write_png(os.path.join(folder, name + "@2x.png"), self.w, self.h, self.px)


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rect(x0, y0, w, h):
    return lambda x, y: x0 <= x <= x0 + w and y0 <= y <= y0 + h


def line(ax, ay, bx, by, width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0, min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return (ax + t * dx - x) ** 2 + (ay + t * dy - y) ** 2 <= width * width / 4
    return inside


def triangle(a, b, c):
    def inside(x, y):
        def side(p, q):
            return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
        s1, s2, s3 = side(a, b), side(b, c), side(c, a)
        return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)
    return inside


WHITE = (255, 255, 255)


def stop_button(folder, name, tile):
    s = Sketch(20, 20)
    s.fill(circle(10, 10, 10), tile)
    s.fill(rect(6.5, 6.5, 7, 7), WHITE)
    s.save(folder, name)


def arrow_button(folder, name, tile, up):
    s = Sketch(20, 20)
    s.fill(circle(10, 10, 10), tile)
    if up:
        s.fill(triangle((10, 4), (15, 10), (5, 10)), WHITE)
        s.fill(rect(8.6, 9, 2.8, 7), WHITE)
    else:
        s.fill(triangle((10, 16), (15, 10), (5, 10)), WHITE)
        s.fill(rect(8.6, 4, 2.8, 7), WHITE)
    s.save(folder, name)


def view_button(folder, name, tile):
    # A magnifying glass: the file is on the device and opens.
    s = Sketch(20, 20)
    s.fill(circle(10, 10, 10), tile)
    s.fill(lambda x, y: 2.6 <= math.hypot(x - 8.8, y - 8.8) <= 4.4, WHITE)
    s.fill(line(11.9, 11.9, 15, 15, 2.6), WHITE)
    s.save(folder, name)


def speaker(folder, name, rgb, facing_right):
    # 12.5 x 18.5 points: a speaker cone and two sound waves.
    w, h = 12.5, 18.5
    s = Sketch(w, h)
    def mirrored(shape):
        return shape if facing_right else (lambda x, y: shape(w - x, y))
    s.fill(mirrored(circle(2.2, 9.25, 2.2)), rgb)
    def wave(radius):
        return lambda x, y: (radius - 0.8 <= math.hypot(x - 1, y - 9.25) <= radius + 0.8
                             and x > 1 and abs(y - 9.25) <= (x - 1) * 1.2)
    s.fill(mirrored(wave(5.5)), rgb)
    s.fill(mirrored(wave(10)), rgb)
    s.save(folder, name)


def file_icon(folder, name, rgb):
    # A page of 40 x 46 points with a folded corner and a few text lines.
    s = Sketch(40, 46)
    fold = 11
    def page(x, y):
        return 3 <= x <= 37 and 1 <= y <= 45 and not (x - 37 + fold > y - 1)
    s.fill(page, rgb)
    s.fill(triangle((37 - fold, 1), (37 - fold, 1 + fold), (37, 1 + fold)), tuple(min(255, c + 70) for c in rgb))
    for i in range(4):
        s.fill(rect(9, 20 + i * 5.5, 22 if i < 3 else 14, 2.2), WHITE, 0.9)
    s.save(folder, name)


FILE_ICONS = {
    "chat_files_word": (43, 110, 200), "chat_files_excel": (30, 140, 70), "chat_files_ppt": (220, 100, 40),
    "chat_files_pdf": (210, 50, 50), "chat_files_zip": (150, 110, 60), "chat_files_txt": (120, 130, 140),
    "chat_files_image": (60, 160, 170), "chat_files_html": (230, 150, 30), "chat_files_music": (170, 70, 170),
    "chat_files_video": (90, 80, 200), "chat_files_unknow": (150, 150, 150),
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")
    grey = (150, 150, 150)
    stop_button(folder, "file_stop", grey)
    stop_button(folder, "file_stop_btn", grey)
    arrow_button(folder, "re_upload_btn", (26, 160, 60), True)
    arrow_button(folder, "re_download_btn", (26, 120, 220), False)
    arrow_button(folder, "file_download", (26, 170, 6), False)
    view_button(folder, "view_file", (26, 120, 220))
    speaker(folder, "voice_send_default", (60, 110, 40), False)
    speaker(folder, "voice_rcv_default", (110, 110, 110), True)
    for name, rgb in FILE_ICONS.items():
        file_icon(folder, name, rgb)


if __name__ == "__main__":
    main()
