#!/usr/bin/env python3
"""Draws 146.bmp: the function tree's thirteen 16 x 16 images in one strip,
white (the mask colour) around each picture.

Run it after changing a drawing: python3 res/make_tree_images.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_bitmaps import OUT, write_bmp  # noqa: E402

WHITE = (255, 255, 255)
RED = (208, 32, 32)
GREEN = (24, 136, 48)
BLUE = (40, 84, 168)
GREY = (96, 96, 96)
GOLD = (196, 140, 24)


def folder(x, y, colour):
    if 2 <= x <= 13 and 4 <= y <= 13:
        return colour if (x in (2, 13) or y in (4, 13)) else tuple(min(255, c + 90) for c in colour)
    if 2 <= x <= 7 and y == 3:
        return colour
    return WHITE


def arrow(x, y, colour, up, filled):
    # a triangle pointing up (buy) or down (sell) over a bar
    row = y if up else 15 - y
    half = (row - 2) // 2
    if 2 <= row <= 9 and abs(x - 7.5) <= half + 0.5:
        return colour if filled or abs(x - 7.5) >= half - 0.5 or row == 9 else WHITE
    if 10 <= row <= 13 and 5 <= x <= 10:
        return colour
    return WHITE


def cross(x, y):
    if 2 <= x <= 13 and 2 <= y <= 13 and (abs(x - y) <= 1 or abs(x + y - 15) <= 1):
        return RED
    return WHITE


def page(x, y, colour):
    if 3 <= x <= 12 and 1 <= y <= 14:
        if x in (3, 12) or y in (1, 14):
            return GREY
        if y in (4, 7, 10) and 5 <= x <= 10:
            return colour
        return WHITE
    return WHITE


def key(x, y):
    if (x - 5) ** 2 + (y - 6) ** 2 <= 9 and not ((x - 5) ** 2 + (y - 6) ** 2 <= 2):
        return GOLD
    if y == 6 and 8 <= x <= 14 or (x in (12, 14) and 7 <= y <= 9):
        return GOLD
    return WHITE


IMAGES = [
    lambda x, y: folder(x, y, BLUE),    # 0 交易
    lambda x, y: folder(x, y, GREEN),   # 1 查询
    key,                                # 2 更改密码
    lambda x, y: arrow(x, y, RED, True, False),    # 3 意向买入
    lambda x, y: arrow(x, y, GREEN, False, False), # 4 意向卖出
    lambda x, y: arrow(x, y, RED, True, True),     # 5 成交买入
    lambda x, y: arrow(x, y, GREEN, False, True),  # 6 成交卖出
    cross,                              # 7 撤销申报
    lambda x, y: page(x, y, GOLD),      # 8 资金持仓
    lambda x, y: page(x, y, BLUE),      # 9 当日申报
    lambda x, y: page(x, y, RED),       # 10 当日成交
    lambda x, y: page(x, y, GREEN),     # 11 交割单
    lambda x, y: page(x, y, GREY),      # 12 历史成交
]


def main():
    write_bmp(os.path.join(OUT, "146.bmp"), 16 * len(IMAGES), 16,
              lambda x, y: IMAGES[x // 16](x % 16, y))


if __name__ == "__main__":
    main()
