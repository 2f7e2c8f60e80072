#!/usr/bin/env python3
"""Draws the four built-in chat backgrounds into resources/, in the order of
the background grid: "ChatBackground_2.jpg" (a pale sky with soft bubbles,
also the picture of a chat with no background chosen), "ChatBackground.jpg"
(warm paper with fine diagonal lines), "ChatBackground_3.png" (mint with
gentle waves) and "ChatBackground_4.png" (pale rose with a dot grid). They
are 640 x 1136 pixels, a 4-inch screen at scale 2, and quiet enough for
messages to stay readable over them. The JPEGs are baseline files written
by the small encoder below (no imaging library is needed). The output is
the same on every machine."""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
W, H = 640, 1136


# --- pictures -------------------------------------------------------------

def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def lcg(seed):
    """A small deterministic random source (the same numbers everywhere)."""
    state = seed
    while True:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        yield state / 0x7FFFFFFF


def sky():
    top, bottom = (228, 239, 249), (204, 222, 241)
    rnd = lcg(7)
    bubbles = []
    for _ in range(26):
        bubbles.append((next(rnd) * W, next(rnd) * H, 24 + next(rnd) * 70, 0.10 + next(rnd) * 0.12))
    rows = []
    for y in range(H):
        base = mix(top, bottom, y / (H - 1))
        row = [base] * W
        rows.append(row)
    for cx, cy, r, strength in bubbles:
        for y in range(max(0, int(cy - r - 2)), min(H, int(cy + r + 3))):
            row = rows[y]
            for x in range(max(0, int(cx - r - 2)), min(W, int(cx + r + 3))):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if d > r + 1:
                    continue
                # A soft disc with a brighter rim, fading out at the edge.
                edge = min(1.0, max(0.0, r + 0.5 - d))
                rim = max(0.0, 1 - abs(d - (r - 3)) / 3)
                t = edge * (strength + 0.35 * strength * rim)
                row[x] = mix(row[x], (255, 255, 255), t)
    return rows


def paper():
    base, line = (245, 237, 223), (232, 220, 200)
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            # Diagonal lines 18 pixels apart, 2 wide with smoothed edges.
            p = (x + y) % 18
            t = max(0.0, 1 - abs(p - 1.5) / 1.5) if p < 4 else 0.0
            shade = 1 - 0.025 * (y / H)
            c = mix(base, line, t * 0.8)
            row.append(tuple(v * shade for v in c))
        rows.append(row)
    return rows


def mint():
    top, bottom, band = (226, 244, 234), (208, 236, 222), (240, 250, 244)
    rows = []
    for y in range(H):
        base = mix(top, bottom, y / (H - 1))
        row = []
        for x in range(W):
            wave = y + 22 * math.sin(x / 640 * 2 * math.pi * 1.5)
            p = wave % 120
            t = max(0.0, 1 - abs(p - 60) / 22)
            row.append(mix(base, band, t * t * 0.8))
        rows.append(row)
    return rows


def rose():
    base, dot = (250, 234, 238), (241, 212, 222)
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            # Dots 6 pixels across on a 40-pixel grid, every other row offset.
            gy = round(y / 40) * 40
            ox = 20 if (gy // 40) % 2 else 0
            gx = round((x - ox) / 40) * 40 + ox
            d = math.hypot(x + 0.5 - gx, y + 0.5 - gy)
            t = min(1.0, max(0.0, 6.5 - d))
            row.append(mix(base, dot, t))
        rows.append(row)
    return rows


# --- PNG ------------------------------------------------------------------

def png(rows):
    raw = b"".join(b"\x00" + bytes(int(round(v)) for px in row for v in px) for row in rows)

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# --- baseline JPEG ----------------------------------------------------------
# Three components at full resolution, the example quantisation tables of
# the JPEG standard scaled to quality 92, and Huffman tables of fixed code
# lengths that hold every symbol baseline coding can use (4 bits for the DC
# categories, 8 for the AC run/size pairs).

LUMA_Q = [16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57, 69, 56,
          14, 17, 22, 29, 51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92,
          49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99]
CHROMA_Q = [17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99, 99, 99,
            47, 66, 99, 99, 99, 99, 99, 99] + [99] * 32
QUALITY = 92


def scaled(table):
    s = 200 - 2 * QUALITY
    return [min(255, max(1, (q * s + 50) // 100)) for q in table]


def zigzag():
    order = []
    for s in range(15):
        rows = range(min(s, 7), max(0, s - 7) - 1, -1) if s % 2 == 0 else range(max(0, s - 7), min(s, 7) + 1)
        for r in rows:
            order.append(r * 8 + (s - r))
    return order


ZIGZAG = zigzag()
DC_SYMBOLS = list(range(12))
AC_SYMBOLS = [0x00, 0xF0] + [r << 4 | s for r in range(16) for s in range(1, 11)]
DC_CODE = {sym: (i, 4) for i, sym in enumerate(DC_SYMBOLS)}
AC_CODE = {sym: (i, 8) for i, sym in enumerate(AC_SYMBOLS)}
COS = [[(math.sqrt(0.5) if u == 0 else 1.0) / 2 * math.cos((2 * x + 1) * u * math.pi / 16) for x in range(8)]
       for u in range(8)]


class Bits:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def put(self, value, length):
        self.acc = (self.acc << length) | (value & ((1 << length) - 1))
        self.n += length
        while self.n >= 8:
            self.n -= 8
            byte = (self.acc >> self.n) & 0xFF
            self.out.append(byte)
            if byte == 0xFF:
                self.out.append(0)  # stuffed
        self.acc &= (1 << self.n) - 1

    def flush(self):
        if self.n:
            self.put((1 << (8 - self.n)) - 1, 8 - self.n)


def category(v):
    return 0 if v == 0 else abs(v).bit_length()


def amplitude(v, size):
    return v if v >= 0 else v + (1 << size) - 1


def fdct(block):
    rows = [[sum(COS[u][x] * block[y * 8 + x] for x in range(8)) for u in range(8)] for y in range(8)]
    return [sum(COS[v][y] * rows[y][u] for y in range(8)) for v in range(8) for u in range(8)]


def encode_block(bits, block, q, previous_dc):
    coeffs = fdct(block)
    quant = [int(round(coeffs[i] / q[i])) for i in range(64)]
    dc = quant[0]
    diff = dc - previous_dc
    size = category(diff)
    bits.put(*DC_CODE[size])
    if size:
        bits.put(amplitude(diff, size), size)
    run = 0
    for k in range(1, 64):
        v = quant[ZIGZAG[k]]
        if v == 0:
            run += 1
            continue
        while run > 15:
            bits.put(*AC_CODE[0xF0])
            run -= 16
        size = category(v)
        bits.put(*AC_CODE[run << 4 | size])
        bits.put(amplitude(v, size), size)
        run = 0
    if run:
        bits.put(*AC_CODE[0x00])
    return dc


def jpeg(rows):
    h, w = len(rows), len(rows[0])
    planes = [[], [], []]
    for row in rows:
        for r, g, b in row:
            planes[0].append(0.299 * r + 0.587 * g + 0.114 * b - 128)
            planes[1].append(-0.168736 * r - 0.331264 * g + 0.5 * b)
            planes[2].append(0.5 * r - 0.418688 * g - 0.081312 * b)
    luma, chroma = scaled(LUMA_Q), scaled(CHROMA_Q)
    tables = [luma, chroma, chroma]
    bits = Bits()
    dcs = [0, 0, 0]
    for by in range(0, h, 8):
        for bx in range(0, w, 8):
            for c in range(3):
                plane = planes[c]
                block = [plane[min(h - 1, by + y) * w + min(w - 1, bx + x)] for y in range(8) for x in range(8)]
                dcs[c] = encode_block(bits, block, tables[c], dcs[c])
    bits.flush()

    def segment(marker, data):
        return struct.pack(">BBH", 0xFF, marker, len(data) + 2) + data

    def dht(kind, ident, symbols, length):
        counts = [0] * 16
        counts[length - 1] = len(symbols)
        return bytes([kind << 4 | ident]) + bytes(counts) + bytes(symbols)

    out = b"\xff\xd8"
    out += segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    out += segment(0xDB, bytes([0]) + bytes(luma[i] for i in ZIGZAG) + bytes([1]) + bytes(chroma[i] for i in ZIGZAG))
    out += segment(0xC0, struct.pack(">BHHB", 8, h, w, 3) + bytes([1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1]))
    out += segment(0xC4, dht(0, 0, DC_SYMBOLS, 4) + dht(1, 0, AC_SYMBOLS, 8) + dht(0, 1, DC_SYMBOLS, 4) +
                   dht(1, 1, AC_SYMBOLS, 8))
    out += segment(0xDA, bytes([3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0]))
    return out + bytes(bits.out) + b"\xff\xd9"


for name, draw, write in (("ChatBackground_2.jpg", sky, jpeg), ("ChatBackground.jpg", paper, jpeg),
                          ("ChatBackground_3.png", mint, png), ("ChatBackground_4.png", rose, png)):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(write(draw()))
