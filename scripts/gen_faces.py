#!/usr/bin/env python3
"""Draws the emoticon pictures into resources/: one simple face per picker
code ("face_<code>.png"), the delete key ("face_sc.png") and the placeholder
of a picture message ("default_pic.png"). Every face differs from the others
in its colour, eyes, mouth or brows. Run it again after changing the list;
the output is the same on every machine."""
import colorsys
import math
import os
import struct
import sys
import zlib

CODES = """wx han am by bs bz bx dk dx tx baib gz2 heng yhh hxiao hy je jy jl ku lhan
llei shh tc xia xu yx zhk tu tp ex nu gg hxiu hx jk ka kl kun lh ng girl wq qq se
shuai yun zhu yw fd fdou qd money huiy ws gz1 ok bq cj lh2 sl yb coffee xh xs ax
ppq dao zq ndshu nlhai nnguo ngirl nyb ndd ndl ngl nheng njr njiong ndk nku nkun
nmg nsx ncs nsh ntc ntx nwq nzd nok nno ncc ndy ndnfz nds ndbq nfd nfdn nfn nhxiu
nhx njy nkj nlei nnlmm nnb ntq ntqiu nxx nxhnf nxw nyw nzan nzxr nzk dh dsj email
jiub lw music pj sj xg yaow fjding fjdy fjfw fjhang fjku fjrz fjwq fjwx fjyun""".split()
assert len(CODES) == 136

SIZE = 40
SS = 4  # supersampling per axis


def png(width, height, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def render(shape_at):
    """shape_at(x, y) -> (r, g, b, a) in 0..1 for a point in 0..SIZE."""
    pixels = []
    for py in range(SIZE):
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    r, g, b, a = shape_at(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SS * SS
            alpha = acc[3] / n
            if alpha > 0:
                pixels += [round(255 * acc[0] / acc[3]), round(255 * acc[1] / acc[3]),
                           round(255 * acc[2] / acc[3]), round(255 * alpha)]
            else:
                pixels += [0, 0, 0, 0]
    return png(SIZE, SIZE, pixels)


def near_segment(x, y, x0, y0, x1, y1, width):
    dx, dy = x1 - x0, y1 - y0
    t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2


def face(index):
    hue = (index * 0.618033988749895) % 1.0
    skin = colorsys.hsv_to_rgb(hue, 0.55, 0.98)
    ink = (0.15, 0.1, 0.1)
    eyes = index % 4
    mouth = (index // 4) % 4
    brows = (index // 16) % 3
    cheeks = (index // 48) % 3
    c = SIZE / 2

    def at(x, y):
        d = math.hypot(x - c, y - c)
        if d > 18.5:
            return (0, 0, 0, 0)
        if d > 17:
            return ink + (1,)
        for ex in (c - 6.5, c + 6.5):
            ey = 16
            if eyes == 0 and math.hypot(x - ex, y - ey) <= 2.4:
                return ink + (1,)
            if eyes == 1 and near_segment(x, y, ex - 3, ey, ex + 3, ey, 1.6):
                return ink + (1,)
            if eyes == 2 and (near_segment(x, y, ex - 2.5, ey - 2.5, ex + 2.5, ey + 2.5, 1.4)
                              or near_segment(x, y, ex - 2.5, ey + 2.5, ex + 2.5, ey - 2.5, 1.4)):
                return ink + (1,)
            if eyes == 3 and 1.6 <= math.hypot(x - ex, y - ey) <= 3.2:
                return ink + (1,)
            if brows == 1 and near_segment(x, y, ex - 3, 10 + (1 if ex < c else -1) * -1.5,
                                           ex + 3, 10 + (1 if ex < c else -1) * 1.5, 1.3):
                return ink + (1,)
            if brows == 2 and near_segment(x, y, ex - 3, 10, ex + 3, 10, 1.3):
                return ink + (1,)
            if cheeks == 1 and math.hypot(x - ex, y - 24) <= 2.2:
                return (0.95, 0.45, 0.5, 1)
            if cheeks == 2 and near_segment(x, y, ex, 19, ex, 23, 1.6):
                return (0.3, 0.55, 0.95, 1)
        my = 27
        if mouth == 0:  # smile
            dm = math.hypot(x - c, y - (my - 6))
            if 6.3 <= dm <= 7.8 and y > my - 3:
                return ink + (1,)
        elif mouth == 1:  # frown
            dm = math.hypot(x - c, y - (my + 5))
            if 5.3 <= dm <= 6.8 and y < my + 1.5:
                return ink + (1,)
        elif mouth == 2:  # open
            if ((x - c) / 4.5) ** 2 + ((y - my) / 3.5) ** 2 <= 1:
                return (0.55, 0.1, 0.15, 1)
        else:  # flat
            if near_segment(x, y, c - 5, my, c + 5, my, 1.6):
                return ink + (1,)
        return skin + (1,)

    return render(at)


def delete_key():
    def at(x, y):
        body = 8 <= y <= 32 and (x >= 14 and x <= 34 or (x >= 4 and abs(y - 20) <= (x - 4) * 1.2))
        if not body:
            return (0, 0, 0, 0)
        if (near_segment(x, y, 19, 15, 29, 25, 2) or near_segment(x, y, 19, 25, 29, 15, 2)):
            return (1, 1, 1, 1)
        return (0.45, 0.45, 0.5, 1)

    return render(at)


def default_picture():
    def at(x, y):
        if not (2 <= x <= 38 and 6 <= y <= 34):
            return (0, 0, 0, 0)
        if math.hypot(x - 12, y - 14) <= 3.5:
            return (1, 0.85, 0.3, 1)
        if y >= 34 - (x % 20 if x < 20 else 20 - x % 20) * 0.9 - 4:
            return (0.45, 0.65, 0.45, 1)
        return (0.82, 0.86, 0.9, 1)

    return render(at)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")
    for i, code in enumerate(CODES):
        with open(os.path.join(out, "face_%s.png" % code), "wb") as f:
            f.write(face(i))
    with open(os.path.join(out, "face_sc.png"), "wb") as f:
        f.write(delete_key())
    with open(os.path.join(out, "default_pic.png"), "wb") as f:
        f.write(default_picture())


if __name__ == "__main__":
    main()
