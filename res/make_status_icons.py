#!/usr/bin/env python3
"""Draws the link icons of the status bar into res/bitmaps.

145 online: a green lamp; 144 offline: a grey lamp crossed in red. 16 x 16
on the status bar's face colour. Run: python3 res/make_status_icons.py
"""
import os

from make_bitmaps import OUT, mix, write_bmp

FACE = (240, 240, 240)


def lamp(rim, lit, cross):
    def pixel(x, y):
        dx, dy = x - 7.5, y - 7.5
        d = (dx * dx + dy * dy) ** 0.5
        if cross and (abs(x - y) <= 0.6 or abs(x + y - 15) <= 0.6) and 2 <= x <= 13:
            return (210, 30, 30)
        if d > 6.8:
            return FACE
        if d > 5.6:
            return rim
        # a highlight toward the top left
        shine = max(0.0, 1.0 - ((x - 5.5) ** 2 + (y - 5.0) ** 2) ** 0.5 / 4.0)
        return mix(lit, (255, 255, 255), 0.6 * shine)
    return pixel


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write_bmp(os.path.join(OUT, "145.bmp"), 16, 16, lamp((20, 110, 30), (40, 190, 60), False))
    write_bmp(os.path.join(OUT, "144.bmp"), 16, 16, lamp((110, 110, 110), (170, 170, 170), True))
