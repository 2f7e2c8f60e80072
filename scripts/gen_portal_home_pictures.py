#!/usr/bin/env python3
"""Draws the pictures of the portal home into resources/: the backgrounds
of day and night for each screen ("bg_home_day_520", "bg_home_night_608",
...), the six tile icons ("icon_home_news", ...), the settings button
("btn_home_setting"), the "new" mark ("icon_new_badge_568"), the home style
previews ("bg_homestyle1", "bg_homestyle2"), and the newspaper, news and
user placeholders ("placeholder_mobilepaper", "placeholder_news",
"icon_userplaceholder"), and the report placeholder and pin mark of the
service lists ("icon_reportlist_place", "icon_service_up"). The output
is the same on every machine."""
import math

from gen_home_pictures import any_of, box, disc, draw, ring

WHITE = (255, 255, 255, 255)


def background(name, w, h, night):
    top, bottom = ((12, 22, 58), (40, 62, 120)) if night else ((44, 110, 196), (160, 206, 240))
    stars = [((37 * i) % w, (53 * i * i) % (h // 2)) for i in range(1, 40)]

    def colour(x, y):
        t = y / h
        c = [round(a + (b - a) * t) for a, b in zip(top, bottom)]
        if night:
            if (x - w * 0.78) ** 2 + (y - h * 0.16) ** 2 <= 22 ** 2 and (x - w * 0.78 + 9) ** 2 + (y - h * 0.16 + 5) ** 2 > 20 ** 2:
                return (246, 240, 200, 255)
            if any(abs(x - sx) < 1 and abs(y - sy) < 1 for sx, sy in stars):
                return (230, 230, 255, 255)
        elif (x - w * 0.78) ** 2 + (y - h * 0.16) ** 2 <= 26 ** 2:
            return (255, 226, 120, 255)
        # low hills along the bottom
        hill = h * 0.80 + 18 * math.sin(x / w * math.pi * 2.2)
        if y > hill:
            return (24, 46, 62, 255) if night else (70, 140, 96, 255)
        return (c[0], c[1], c[2], 255)

    draw(name, w, h, colour)


def frame(x0, y0, x1, y1, t):
    return lambda x, y: box(x0, y0, x1, y1)(x, y) and not box(x0 + t, y0 + t, x1 - t, y1 - t)(x, y)


def icons():
    s = 80  # 40 points at scale 2; the shapes are drawn on a 40-point grid
    shapes = {
        # newspaper lines in a frame
        "news": any_of(ring(20, 20, 16, 2), box(12, 13, 28, 15), box(12, 19, 28, 21), box(12, 25, 22, 27)),
        # a play triangle in a ring
        "video": any_of(ring(20, 20, 16, 2), lambda x, y: 15 <= x <= 28 and abs(y - 20) <= (28 - x) * 0.55),
        # an open book
        "monthly": any_of(frame(7, 10, 19, 30, 2), frame(21, 10, 33, 30, 2), box(10, 15, 16, 16.5), box(24, 15, 30, 16.5)),
        # a briefcase
        "office": any_of(frame(7, 14, 33, 31, 2), frame(15, 9, 25, 14, 2), box(7, 20, 33, 22)),
        # a folded paper
        "paper": any_of(frame(10, 7, 30, 33, 2), box(14, 13, 26, 15), box(14, 19, 26, 21), box(14, 25, 26, 27)),
        # a smiling face
        "smile": any_of(ring(20, 20, 15, 2), disc(15, 16, 2), disc(25, 16, 2),
                        lambda x, y: 9 ** 2 <= (x - 20) ** 2 + (y - 20) ** 2 <= 11 ** 2 and y > 23),
    }
    for name, shape in shapes.items():
        draw("icon_home_%s@2x" % name, s, s, lambda x, y, sh=shape: WHITE if sh(x / 2, y / 2) else None)


def gear(x, y):
    cx, cy = 22, 22
    r = math.hypot(x - cx, y - cy)
    a = math.atan2(y - cy, x - cx)
    teeth = 11 + 2.5 * (1 if math.cos(a * 8) > 0.3 else 0)
    return 5 <= r <= teeth


def style_previews():
    w, h = 233, 411

    def sky(y):
        t = y / h
        return tuple(round(a + (b - a) * t) for a, b in zip((44, 110, 196), (160, 206, 240))) + (255,)

    def first(x, y):
        # a header band over four list rows
        if y < 70:
            return (21, 43, 108, 255)
        for k in range(4):
            top = 90 + k * 70
            if top <= y <= top + 56 and 14 <= x <= w - 14:
                return (255, 255, 255, 255) if not (24 <= x <= 64 and top + 8 <= y <= top + 48) else (64, 116, 196, 255)
        return (236, 239, 244, 255)

    def second(x, y):
        # the flat look: six tiles in two rows over the sky
        side = (w - 40) / 3
        for k in range(6):
            x0 = 10 + (k % 3) * (side + 10)
            y0 = h - 24 - 2 * side - 10 + (k // 3) * (side + 10)
            if x0 <= x <= x0 + side and y0 <= y <= y0 + side:
                return (255, 255, 255, 255) if disc(x0 + side / 2, y0 + side * 0.4, side * 0.18)(x, y) else (214, 228, 246, 255)
        return sky(y)

    draw("bg_homestyle1", w, h, first)
    draw("bg_homestyle2", w, h, second)


def placeholders():
    # a grey newspaper page with a headline band and text lines
    def paper(x, y):
        x, y = x / 2, y / 2
        if not box(4, 4, 66, 86)(x, y):
            return None
        if box(10, 10, 60, 20)(x, y):
            return (120, 127, 142, 255)
        if any(box(10, 28 + 8 * k, 60 if k % 3 else 44, 31 + 8 * k)(x, y) for k in range(7)):
            return (170, 176, 188, 255)
        return (236, 238, 242, 255)

    draw("placeholder_mobilepaper@2x", 140, 180, paper)
    # a grey landscape: the news picture until it arrives
    draw("placeholder_news@2x", 140, 110,
         lambda x, y: (150, 158, 172, 255) if y / 2 > 40 - 12 * math.sin(x / 140 * math.pi) else
         ((230, 232, 236, 255) if not disc(52, 18, 7)(x / 2, y / 2) else (200, 204, 212, 255)))
    # a person on a light disc
    person = any_of(disc(25, 19, 8), lambda x, y: y >= 30 and ((x - 25) / 15) ** 2 + ((y - 44) / 13) ** 2 <= 1)
    # a bar chart on a blue rounded square: a report until its icon arrives
    bars = any_of(box(11, 27, 16, 36), box(20, 19, 25, 36), box(29, 12, 34, 36), box(9, 37, 37, 38.5))
    draw("icon_reportlist_place@2x", 92, 92,
         lambda x, y: (WHITE if bars(x / 2, y / 2) else (64, 118, 196, 255))
         if box(0, 0, 46, 46)(x / 2, y / 2) and (min(x, 92 - x) > 14 or min(y, 92 - y) > 14 or
                                                 disc(14 if x < 46 else 78, 14 if y < 46 else 78, 14)(x, y)) else None)
    # an orange corner with a white arrow up: the mark of a pinned row
    draw("icon_service_up@2x", 28, 28,
         lambda x, y: (WHITE if abs(x / 2 - 4.5) <= (y / 2 - 1.5) * 0.6 and 1.5 <= y / 2 <= 6 else (240, 130, 40, 255))
         if x + y <= 28 else None)
    draw("icon_userplaceholder@2x", 100, 100,
         lambda x, y: ((120, 127, 142, 255) if person(x / 2, y / 2) else (214, 220, 230, 255))
         if disc(25, 25, 25)(x / 2, y / 2) else None)


def main():
    placeholders()
    style_previews()
    for size, h in (("_520", 520), ("_608", 608), ("", 568), ("_480", 480)):
        background("bg_home_day" + size, 320, h, False)
        background("bg_home_night" + size, 320, h, True)
    icons()
    draw("btn_home_setting@2x", 88, 88, lambda x, y: WHITE if gear(x / 2, y / 2) else None)
    # a red disc with a white ring: the "new" mark
    draw("icon_new_badge_568@2x", 48, 48,
         lambda x, y: WHITE if ring(24, 24, 9, 3)(x, y) else ((228, 52, 44, 255) if disc(24, 24, 22)(x, y) else None))


if __name__ == "__main__":
    main()
