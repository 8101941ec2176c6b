#!/usr/bin/env python3
"""Draws the program's form icons and writes them as zelva3dimages_data.cpp.

Each icon is 22 by 22 pixels, 32-bit ARGB with alpha, stored in qCompress()
form: the count of uncompressed bytes, most significant byte first, then one
zlib stream of the pixel words (least significant byte first).

Run from anywhere: python3 icons/makeicons.py
"""

import math
import os
import struct
import zlib

SIZE = 22
CLEAR = 0x00000000
INK = 0xFF2E3436
PAPER = 0xFFFFFFFF
SHADE = 0xFFD3D7CF
TEXT = 0xFF8A9BAE
BLUE = 0xFF3465A4
DARK_BLUE = 0xFF204A87
FOLDER = 0xFFEDD400
FOLDER_DARK = 0xFFC4A000
BOARD = 0xFF8F5902
METAL = 0xFFBABDB6
RED = 0xFFCC0000
GREEN = 0xFF4E9A06
GLASS = 0x80729FCF
LIGHT = 0xFF73D216


class Canvas:
    def __init__(self):
        self.px = [[CLEAR] * SIZE for _ in range(SIZE)]

    def dot(self, x, y, colour):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = colour

    def fill(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, colour)

    def box(self, x0, y0, x1, y1, inside, edge=INK):
        self.fill(x0, y0, x1, y1, edge)
        self.fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, inside)

    def line(self, x0, y0, x1, y1, colour, width=1.0):
        for y in range(SIZE):
            for x in range(SIZE):
                if segment_distance(x, y, x0, y0, x1, y1) <= width / 2:
                    self.dot(x, y, colour)

    def ring(self, cx, cy, outer, inner, colour, keep=lambda angle: True):
        for y in range(SIZE):
            for x in range(SIZE):
                r = math.hypot(x - cx, y - cy)
                angle = math.degrees(math.atan2(cy - y, x - cx)) % 360
                if inner <= r <= outer and keep(angle):
                    self.dot(x, y, colour)

    def triangle(self, a, b, c, colour):
        for y in range(SIZE):
            for x in range(SIZE):
                if inside_triangle((x, y), a, b, c):
                    self.dot(x, y, colour)

    def text_lines(self, x0, x1, rows):
        for y in rows:
            self.fill(x0, y, x1, y, TEXT)

    def mirrored(self):
        out = Canvas()
        out.px = [list(reversed(row)) for row in self.px]
        return out


def segment_distance(px, py, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (x0 + t * dx), py - (y0 + t * dy))


def inside_triangle(p, a, b, c):
    def side(p1, p2, p3):
        return (p1[0] - p3[0]) * (p2[1] - p3[1]) - (p2[0] - p3[0]) * (p1[1] - p3[1])

    d1, d2, d3 = side(p, a, b), side(p, b, c), side(p, c, a)
    negative = d1 < 0 or d2 < 0 or d3 < 0
    positive = d1 > 0 or d2 > 0 or d3 > 0
    return not (negative and positive)


def page(c, x0, y0, x1, y1, fold=0):
    c.box(x0, y0, x1, y1, PAPER)
    if fold:
        # The dog-ear: the corner cut away and folded back over the page.
        for k in range(fold):
            c.fill(x1 - fold + 1 + k, y0, x1, y0 + k, CLEAR)
        c.line(x1 - fold, y0, x1, y0 + fold, INK)
        c.fill(x1 - fold, y0 + 1, x1 - fold, y0 + fold, INK)
        c.fill(x1 - fold, y0 + fold, x1 - 1, y0 + fold, INK)
        for k in range(1, fold):
            c.fill(x1 - fold + 1, y0 + k, x1 - fold + k - 1, y0 + k, SHADE)


def editcopy():
    c = Canvas()
    page(c, 2, 1, 13, 15)
    c.text_lines(4, 11, [4, 6, 8, 10, 12])
    page(c, 8, 6, 19, 20)
    c.text_lines(10, 17, [9, 11, 13, 15, 17])
    return c


def editcut():
    c = Canvas()
    c.line(6, 1, 14, 14, INK, 2.2)
    c.line(15, 1, 7, 14, INK, 2.2)
    c.line(6, 1, 14, 14, METAL, 1.0)
    c.line(15, 1, 7, 14, METAL, 1.0)
    c.dot(10, 8, INK)
    c.ring(6, 17, 3.6, 1.6, RED)
    c.ring(15, 17, 3.6, 1.6, RED)
    return c


def editpaste():
    c = Canvas()
    c.box(2, 3, 17, 20, BOARD)
    c.box(6, 1, 13, 5, METAL)
    page(c, 8, 8, 20, 21)
    c.text_lines(10, 18, [11, 13, 15, 17, 19])
    return c


def filenew():
    c = Canvas()
    page(c, 4, 1, 18, 20, fold=5)
    # A spark in the corner marks the page as fresh.
    c.line(17, 14, 17, 20, FOLDER_DARK, 1.2)
    c.line(14, 17, 20, 17, FOLDER_DARK, 1.2)
    c.line(15, 15, 19, 19, FOLDER, 1.0)
    c.line(19, 15, 15, 19, FOLDER, 1.0)
    return c


def fileopen():
    c = Canvas()
    c.box(1, 3, 8, 6, FOLDER_DARK)
    c.box(1, 5, 18, 19, FOLDER_DARK)
    page(c, 4, 7, 16, 15)
    # The front flap, tilted open.
    for y in range(10, 20):
        shift = (19 - y) // 3
        c.fill(1 + shift, y, 18 + shift, y, FOLDER)
        c.dot(1 + shift, y, INK)
        c.dot(18 + shift, y, INK)
    c.fill(4, 10, 21, 10, INK)
    c.fill(1, 19, 18, 19, INK)
    return c


def filesave():
    c = Canvas()
    c.box(2, 2, 19, 19, BLUE)
    c.fill(3, 18, 18, 18, DARK_BLUE)
    c.box(5, 2, 16, 10, PAPER)
    c.text_lines(7, 14, [5, 7])
    c.box(7, 13, 15, 19, METAL)
    c.fill(12, 14, 13, 17, INK)
    return c


def printer():
    c = Canvas()
    page(c, 6, 1, 15, 9)
    c.text_lines(8, 13, [4, 6])
    c.box(2, 8, 19, 16, METAL)
    c.fill(3, 15, 18, 15, SHADE)
    c.fill(16, 10, 17, 11, LIGHT)
    page(c, 5, 14, 16, 20)
    c.text_lines(7, 14, [17])
    return c


def redo():
    c = Canvas()
    # An arc over the top, from the left round to the right, ending in a head
    # that points down: the step taken again.
    c.ring(10, 13, 7.6, 4.4, INK, lambda a: 0 <= a <= 180)
    c.ring(10, 13, 6.6, 5.4, GREEN, lambda a: 2 <= a <= 178)
    c.triangle((13, 12), (21, 12), (17, 18), INK)
    c.triangle((14.5, 13), (19.5, 13), (17, 16.2), GREEN)
    c.fill(2, 13, 6, 14, INK)
    c.fill(3, 13, 5, 13, GREEN)
    return c


def undo():
    return redo().mirrored()


def searchfind():
    c = Canvas()
    c.ring(8.5, 8.5, 4.6, 0, GLASS)
    c.ring(8.5, 8.5, 6.6, 4.6, INK)
    c.line(13, 13, 19.5, 19.5, BOARD, 3.2)
    c.line(13, 13, 14.5, 14.5, INK, 3.2)
    c.dot(6, 6, PAPER)
    c.dot(7, 5, PAPER)
    return c


ICONS = [
    ("editcopy", editcopy),
    ("editcut", editcut),
    ("editpaste", editpaste),
    ("filenew", filenew),
    ("fileopen", fileopen),
    ("filesave", filesave),
    ("print", printer),
    ("redo", redo),
    ("searchfind", searchfind),
    ("undo", undo),
]


def compressed(canvas):
    raw = b"".join(struct.pack("<I", word) for row in canvas.px for word in row)
    return struct.pack(">I", len(raw)) + zlib.compress(raw, 9)


def byte_lines(data):
    for start in range(0, len(data), 16):
        yield "    " + ", ".join("0x%02x" % b for b in data[start:start + 16]) + ","


def main():
    out = ["// Generated by makeicons.py; edit the drawing there and run it again.", "",
           '#include "zelva3dimages_data.h"', "", "// clang-format off", "", "namespace {", ""]
    records = []
    for n, (name, draw) in enumerate(ICONS):
        data = compressed(draw())
        out.append("const unsigned char image_%d_data[] = {" % (2 * n))
        out.extend(byte_lines(data))
        out.append("};")
        out.append("// \"%s_1\" is the same picture." % name)
        out.append("const auto &image_%d_data = image_%d_data;" % (2 * n + 1, 2 * n))
        out.append("")
        for k, label in ((2 * n, name), (2 * n + 1, name + "_1")):
            records.append("    { %d, %d, 32, image_%d_data, int(sizeof(image_%d_data)), 0, nullptr, 1, "
                           "\"%s\" }," % (SIZE, SIZE, k, k, label))
    out.append("} // namespace")
    out.append("")
    out.append("const EmbedImage embed_image_vec[] = {")
    out.extend(records)
    out.append("    { 0, 0, 0, nullptr, 0, 0, nullptr, 0, nullptr },")
    out.append("};")
    out.append("")
    out.append("// clang-format on")
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "zelva3dimages_data.cpp")
    with open(target, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
