#!/usr/bin/env python3
"""Draws the program's own bitmaps (24-bit BMP) into res/bitmaps.

Run it after changing a drawing: python3 res/make_bitmaps.py
Only the standard library is used; the output is committed.
"""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bitmaps")


def write_bmp(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b), y from the top."""
    row_len = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_len - len(row))
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


# Skin colours per draw state: frame, face, face edge light, track, arrow glyph.
STATES = {
    "Up": dict(frame=(122, 138, 160), face=(206, 216, 230), light=(236, 241, 248),
               track=(232, 235, 240), glyph=(60, 72, 96)),
    "Hot": dict(frame=(76, 118, 180), face=(190, 212, 242), light=(230, 240, 252),
                track=(226, 232, 242), glyph=(28, 60, 120)),
    "Dn": dict(frame=(52, 82, 136), face=(146, 176, 220), light=(176, 200, 234),
               track=(200, 208, 222), glyph=(16, 36, 80)),
    "Dis": dict(frame=(176, 180, 186), face=(222, 224, 228), light=(238, 239, 241),
                track=(240, 240, 240), glyph=(168, 170, 176)),
}

ALONG, ACROSS = 78, 17


def skin_pixel(state, a, c):
    """Colour at (along a, across c) of the strip; arrow 1 points to a = 0."""
    s = STATES[state]

    def button(lo, hi, ridge=None):
        # a raised box spanning [lo, hi) along the strip
        if a in (lo, hi - 1) or c in (0, ACROSS - 1):
            return s["frame"]
        if a == lo + 1 or c == 1:
            return s["light"]
        return mix(s["face"], s["frame"], 0.15 * (c / ACROSS))

    if a < 17 or a >= 61:  # arrows
        base = button(0, 17) if a < 17 else button(61, 78)
        # triangle glyph: 4 rows deep, centred across
        local = a if a < 17 else 77 - a
        depth = local - 6
        if 0 <= depth <= 4 and abs(c - 8) <= depth:
            return s["glyph"]
        return base
    if a < 27 or a >= 51:  # page areas
        if c == 0 or c == ACROSS - 1:
            return mix(s["track"], s["frame"], 0.35)
        return s["track"]
    # thumb 27..51: start cap 27..31, body, grip 35..43, body, end cap 47..51
    if a == 27 or a == 50 or c in (1, ACROSS - 2):
        return s["frame"]
    if c in (0, ACROSS - 1):
        return s["track"]
    if a == 28 or c == 2:
        return s["light"]
    if 35 <= a < 43 and 5 <= c <= 11 and (a - 35) % 3 == 1:
        return s["frame"]  # three grip ridges
    if 35 <= a < 43 and 5 <= c <= 11 and (a - 35) % 3 == 2:
        return s["light"]
    return s["face"]


def skins():
    for state in STATES:
        write_bmp(os.path.join(OUT, "XSB_H_%s.bmp" % state), ALONG, ACROSS,
                  lambda x, y, st=state: skin_pixel(st, x, y))
        write_bmp(os.path.join(OUT, "XSB_V_%s.bmp" % state), ACROSS, ALONG,
                  lambda x, y, st=state: skin_pixel(st, y, x))


def title_bar():
    # 142: the title strip of the views, 8 x 25, stretched over the title.
    top, bottom = (92, 132, 196), (38, 78, 150)
    write_bmp(os.path.join(OUT, "142.bmp"), 8, 25,
              lambda x, y: (250, 250, 250) if y == 0 else mix(top, bottom, y / 24.0))


def page_arrows():
    # 172 page up, 173 page down: 18 x 18 round buttons on magenta, which the
    # buttons cut away.
    key = (255, 0, 255)
    face, edge, glyph = (70, 120, 200), (30, 60, 120), (255, 255, 255)

    def arrow(up):
        def pixel(x, y):
            dx, dy = x - 8.5, y - 8.5
            d = (dx * dx + dy * dy) ** 0.5
            if d > 8.6:
                return key
            if d > 7.4:
                return edge
            row = y if up else 17 - y
            depth = row - 5
            if 0 <= depth <= 6 and abs(x - 8.5) <= depth * 0.75 + 0.5:
                return glyph
            return face
        return pixel

    write_bmp(os.path.join(OUT, "172.bmp"), 18, 18, arrow(True))
    write_bmp(os.path.join(OUT, "173.bmp"), 18, 18, arrow(False))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    skins()
    title_bar()
    page_arrows()
