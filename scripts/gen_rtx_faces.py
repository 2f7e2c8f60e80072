#!/usr/bin/env python3
"""Draws the animated emoticons that arrive from the older desktop client
into resources/: "rtx_face_<n>.gif" for n in 0..9, each a face of 40 x 40
pixels that looks about, blinks and opens its mouth, repeating for ever.
Flat colours on a transparent ground, so each picture needs a palette of
five. Run it again after changing the drawing; the output is the same on
every machine."""
import colorsys
import math
import os
import struct
import sys

SIZE = 40
COUNT = 10
TRANSPARENT, INK, SKIN, MOUTH, CHEEK = range(5)


def lzw(indices, min_code_size):
    """The GIF flavour of LZW: variable code width, a clear code first and
    whenever the table is full, codes packed from the low bit up."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    out, bits, nbits = bytearray(), 0, 0
    width = min_code_size + 1

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    table = {(i,): i for i in range(clear)}
    next_code = end + 1
    emit(clear)
    run = ()
    for p in indices:
        grown = run + (p,)
        if grown in table:
            run = grown
            continue
        emit(table[run])
        if next_code < 4096:
            table[grown] = next_code
            next_code += 1
            if next_code - 1 == (1 << width) and width < 12:
                width += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            next_code = end + 1
            width = min_code_size + 1
        run = (p,)
    if run:
        emit(table[run])
    emit(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def gif(palette, frames):
    """frames: (indices, delay in hundredths); palette of up to 8 colours."""
    colours = palette + [(0, 0, 0)] * (8 - len(palette))
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", SIZE, SIZE, 0xF2, 0, 0)  # global table of 8
    for c in colours:
        data += bytes(c)
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # repeat for ever
    for indices, delay in frames:
        # Each frame replaces the whole picture: the area goes back to
        # nothing before the next.
        data += b"\x21\xF9\x04" + struct.pack("<BHB", (2 << 2) | 1, delay, TRANSPARENT) + b"\x00"
        data += b"\x2C" + struct.pack("<HHHHB", 0, 0, SIZE, SIZE, 0)
        data.append(3)
        packed = lzw(indices, 3)
        for i in range(0, len(packed), 255):
            block = packed[i:i + 255]
            data.append(len(block))
            data += block
        data.append(0)
    data.append(0x3B)
    return bytes(data)


def near_segment(x, y, x0, y0, x1, y1, width):
    dx, dy = x1 - x0, y1 - y0
    t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2


def frame(index, look, blink, mouth_open):
    c = SIZE / 2
    pixels = []
    for py in range(SIZE):
        for px in range(SIZE):
            x, y = px + 0.5, py + 0.5
            d = math.hypot(x - c, y - c)
            if d > 18.5:
                p = TRANSPARENT
            elif d > 17:
                p = INK
            else:
                p = SKIN
                for ex in (c - 6.5, c + 6.5):
                    ey = 16
                    if blink:
                        if near_segment(x, y, ex - 3, ey, ex + 3, ey, 1.8):
                            p = INK
                    elif math.hypot(x - ex - look, y - ey) <= 2.6:
                        p = INK
                    if index % 2 and math.hypot(x - ex, y - 24) <= 2.2:
                        p = CHEEK
                my = 27
                if mouth_open:
                    if ((x - c) / 4.5) ** 2 + ((y - my) / 3.8) ** 2 <= 1:
                        p = MOUTH
                elif 6.3 <= math.hypot(x - c, y - (my - 6)) <= 8 and y > my - 3:
                    p = INK
            pixels.append(p)
    return pixels


def face(index):
    hue = (0.08 + index * 0.618033988749895) % 1.0
    skin = tuple(round(255 * v) for v in colorsys.hsv_to_rgb(hue, 0.6, 0.98))
    palette = [(0, 0, 0), (38, 26, 26), skin, (140, 26, 38), (242, 115, 128)]
    frames = [
        (frame(index, 0, False, False), 60),
        (frame(index, -1.5, False, False), 30),
        (frame(index, 0, True, False), 12),
        (frame(index, 1.5, False, True), 40),
    ]
    return gif(palette, frames)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")
    for i in range(COUNT):
        with open(os.path.join(out, "rtx_face_%d.gif" % i), "wb") as f:
            f.write(face(i))


if __name__ == "__main__":
    main()
