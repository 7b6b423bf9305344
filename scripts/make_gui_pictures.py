#!/usr/bin/env python3
"""Draws the pictures of the default GUI template into resources/seed/gui/default/.

Standard library only: shapes are rendered with 4x4 supersampling into RGBA buffers and
written as PNG with zlib. Every picture is designed on a 24 x 24 grid and scaled to its size,
so the output is the same on every run.

    python3 scripts/make_gui_pictures.py [output folder]
"""

import math
import os
import struct
import sys
import zlib

SUB = 4  # supersamples per pixel along each axis

INK = (22, 26, 38, 255)
WHITE = (255, 255, 255, 255)
PAPER = (244, 244, 238, 255)
YELLOW = (246, 202, 72, 255)
YELLOW_DARK = (214, 160, 40, 255)
BLUE = (64, 118, 214, 255)
BLUE_LIGHT = (150, 190, 245, 255)
GREEN = (70, 200, 80, 255)
RED = (226, 58, 48, 255)
ORANGE = (245, 140, 40, 255)
GREY = (170, 176, 186, 255)
BROWN = (170, 112, 62, 255)
PURPLE = (160, 90, 210, 255)


# ---------------------------------------------------------------- canvas

class Canvas:
    def __init__(self, size_w, size_h=None):
        self.w = size_w
        self.h = size_w if size_h is None else size_h
        self.s = min(self.w, self.h) / 24.0  # design units to pixels
        self.ox = (self.w - 24.0 * self.s) / 2.0
        self.oy = (self.h - 24.0 * self.s) / 2.0
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.w * self.h)]  # premultiplied floats

    def _to_px(self, x, y):
        return self.ox + x * self.s, self.oy + y * self.s

    def cover(self, inside, bbox, color):
        """Composites color over the pixels where inside(x, y) holds (x, y in design units)."""
        x0, y0, x1, y1 = bbox
        px0, py0 = self._to_px(x0, y0)
        px1, py1 = self._to_px(x1, y1)
        ix0, iy0 = max(0, int(math.floor(px0))), max(0, int(math.floor(py0)))
        ix1, iy1 = min(self.w, int(math.ceil(px1)) + 1), min(self.h, int(math.ceil(py1)) + 1)
        r, g, b, a = [c / 255.0 for c in color]
        step = 1.0 / SUB
        inv = 1.0 / self.s
        for py in range(iy0, iy1):
            for px in range(ix0, ix1):
                hits = 0
                for sy in range(SUB):
                    dy = ((py + (sy + 0.5) * step) - self.oy) * inv
                    for sx in range(SUB):
                        dx = ((px + (sx + 0.5) * step) - self.ox) * inv
                        if inside(dx, dy):
                            hits += 1
                if hits:
                    k = a * hits / (SUB * SUB)
                    p = self.px[py * self.w + px]
                    p[0] = r * k + p[0] * (1 - k)
                    p[1] = g * k + p[1] * (1 - k)
                    p[2] = b * k + p[2] * (1 - k)
                    p[3] = k + p[3] * (1 - k)

    def png(self):
        rows = []
        for y in range(self.h):
            row = bytearray([0])
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                if a > 0:
                    row += bytes([_byte(r / a), _byte(g / a), _byte(b / a), _byte(a)])
                else:
                    row += b"\0\0\0\0"
            rows.append(bytes(row))
        raw = b"".join(rows)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                chunk(b"IEND", b""))

    # ---- shapes (design units)

    def polygon(self, pts, fill, outline=INK, width=1.2):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        bbox = (min(xs), min(ys), max(xs), max(ys))
        if fill is not None:
            self.cover(lambda x, y: _in_polygon(pts, x, y), bbox, fill)
        if outline is not None:
            self.stroke(pts + [pts[0]], width, outline)

    def stroke(self, pts, width, color):
        r = width / 2.0
        segs = list(zip(pts[:-1], pts[1:])) or [(pts[0], pts[0])]
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        bbox = (min(xs) - r, min(ys) - r, max(xs) + r, max(ys) + r)
        r2 = r * r

        def inside(x, y):
            for a, b in segs:
                if _seg_dist2(x, y, a, b) <= r2:
                    return True
            return False

        self.cover(inside, bbox, color)

    def outlined_stroke(self, pts, width, color, edge=1.0):
        self.stroke(pts, width + 2 * edge, INK)
        self.stroke(pts, width, color)

    def rect(self, x, y, w, h, fill, outline=INK, width=1.2):
        self.polygon([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], fill, outline, width)

    def round_rect(self, x, y, w, h, rad, fill, outline=INK, width=1.2):
        pts = []
        for cx, cy, a0 in ((x + w - rad, y + rad, -90), (x + w - rad, y + h - rad, 0), (x + rad, y + h - rad, 90),
                           (x + rad, y + rad, 180)):
            for i in range(7):
                a = math.radians(a0 + 15 * i)
                pts.append((cx + rad * math.cos(a), cy + rad * math.sin(a)))
        self.polygon(pts, fill, outline, width)

    def circle(self, cx, cy, r, fill, outline=INK, width=1.2):
        if fill is not None:
            self.cover(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, (cx - r, cy - r, cx + r, cy + r), fill)
        if outline is not None:
            self.ring(cx, cy, r, width, outline)

    def ring(self, cx, cy, r, width, color):
        lo, hi = max(0.0, r - width / 2), r + width / 2
        self.cover(lambda x, y: lo * lo <= (x - cx) ** 2 + (y - cy) ** 2 <= hi * hi,
                   (cx - hi, cy - hi, cx + hi, cy + hi), color)

    def arc_arrow(self, cx, cy, r, a0, a1, width, color, head=3.2):
        """An arc from angle a0 to a1 (degrees, y down, so increasing angles turn clockwise on
        screen) with an arrow head at its end."""
        n = max(8, int(abs(a1 - a0) / 8))
        pts = [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
                cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]
        sign = 1 if a1 > a0 else -1
        tip = pts[-1]
        self.outlined_stroke(pts[:-1], width, color)
        ang = math.radians(a1)
        # direction of travel along the arc at its end
        self.arrow_head(tip[0], tip[1], -math.sin(ang) * sign, math.cos(ang) * sign, head, color)

    def arrow_head(self, x, y, dx, dy, size, color):
        ln = math.hypot(dx, dy) or 1.0
        dx, dy = dx / ln, dy / ln
        nx, ny = -dy, dx
        tip = (x + dx * size, y + dy * size)
        base = (x - dx * size * 0.3, y - dy * size * 0.3)
        self.polygon([tip, (base[0] + nx * size, base[1] + ny * size), (base[0] - nx * size, base[1] - ny * size)],
                     color, INK, 1.0)

    def arrow(self, x0, y0, x1, y1, width, color, head=3.4):
        dx, dy = x1 - x0, y1 - y0
        ln = math.hypot(dx, dy)
        ux, uy = dx / ln, dy / ln
        ex, ey = x1 - ux * head * 0.9, y1 - uy * head * 0.9
        self.outlined_stroke([(x0, y0), (ex, ey)], width, color)
        self.arrow_head(ex, ey, ux, uy, head, color)

    def text(self, s, x, y, h, color, width=1.6, edge=True):
        """Letters from the built-in stroke set, cell h high and 0.62 h wide, top-left at (x, y)."""
        cw = h * 0.62
        for i, ch in enumerate(s):
            for line in GLYPHS[ch]:
                pts = [(x + i * (cw + h * 0.18) + px * cw, y + py * h) for px, py in line]
                if edge:
                    self.stroke(pts, width + 1.6, INK)
        for i, ch in enumerate(s):
            for line in GLYPHS[ch]:
                pts = [(x + i * (cw + h * 0.18) + px * cw, y + py * h) for px, py in line]
                self.stroke(pts, width, color)


def text_width(s, h):
    return len(s) * h * 0.62 + (len(s) - 1) * h * 0.18


def _byte(v):
    return max(0, min(255, int(round(v * 255))))


def _seg_dist2(x, y, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    ln = dx * dx + dy * dy
    t = 0.0 if ln == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ln))
    qx, qy = ax + t * dx - x, ay + t * dy - y
    return qx * qx + qy * qy


def _in_polygon(pts, x, y):
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


# Strokes of the letters in a unit cell (x 0..1, y 0..1 downwards).
def _arc(cx, cy, rx, ry, a0, a1, n=10):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


GLYPHS = {
    "A": [[(0, 1), (0.5, 0), (1, 1)], [(0.22, 0.62), (0.78, 0.62)]],
    "B": [[(0, 0), (0, 1), (0.7, 1)] + _arc(0.7, 0.75, 0.3, 0.25, 90, -90)[1:] + [(0, 0.5)],
          [(0, 0.5), (0.65, 0.5)] + _arc(0.65, 0.25, 0.28, 0.25, 90, -90)[1:] + [(0, 0)]],
    "C": [_arc(0.55, 0.5, 0.5, 0.5, -50, -310, 14)],
    "E": [[(1, 0), (0, 0), (0, 1), (1, 1)], [(0, 0.5), (0.75, 0.5)]],
    "F": [[(1, 0), (0, 0), (0, 1)], [(0, 0.5), (0.75, 0.5)]],
    "G": [_arc(0.55, 0.5, 0.5, 0.5, -50, -330, 14) + [(1, 0.55), (0.6, 0.55)]],
    "H": [[(0, 0), (0, 1)], [(1, 0), (1, 1)], [(0, 0.5), (1, 0.5)]],
    "I": [[(0.5, 0), (0.5, 1)], [(0.2, 0), (0.8, 0)], [(0.2, 1), (0.8, 1)]],
    "K": [[(0, 0), (0, 1)], [(1, 0), (0, 0.6)], [(0.3, 0.42), (1, 1)]],
    "L": [[(0, 0), (0, 1), (1, 1)]],
    "M": [[(0, 1), (0, 0), (0.5, 0.6), (1, 0), (1, 1)]],
    "N": [[(0, 1), (0, 0), (1, 1), (1, 0)]],
    "O": [_arc(0.5, 0.5, 0.5, 0.5, 0, 360, 20)],
    "P": [[(0, 1), (0, 0), (0.65, 0)] + _arc(0.65, 0.25, 0.3, 0.25, -90, 90)[1:] + [(0, 0.5)]],
    "R": [[(0, 1), (0, 0), (0.65, 0)] + _arc(0.65, 0.25, 0.3, 0.25, -90, 90)[1:] + [(0, 0.5)],
          [(0.5, 0.5), (1, 1)]],
    "T": [[(0, 0), (1, 0)], [(0.5, 0), (0.5, 1)]],
    "?": [_arc(0.5, 0.28, 0.42, 0.28, 180, 400, 12) + [(0.5, 0.62), (0.5, 0.7)], [(0.5, 0.95), (0.5, 0.97)]],
    "i": [[(0.5, 0.0), (0.5, 0.03)], [(0.5, 0.35), (0.5, 1)]],
    "+": [[(0.5, 0.15), (0.5, 0.85)], [(0.1, 0.5), (0.9, 0.5)]],
    "S": [[(1, 0.12), (0.8, 0), (0.2, 0), (0, 0.15), (0, 0.38), (0.2, 0.5), (0.8, 0.5), (1, 0.62), (1, 0.85),
           (0.8, 1), (0.2, 1), (0, 0.88)]],
    "Y": [[(0, 0), (0.5, 0.5), (1, 0)], [(0.5, 0.5), (0.5, 1)]],
    "U": [[(0, 0), (0, 0.8), (0.2, 1), (0.8, 1), (1, 0.8), (1, 0)]],
    "D": [[(0, 0), (0, 1), (0.55, 1), (1, 0.7), (1, 0.3), (0.55, 0), (0, 0)]],
    "X": [[(0, 0), (1, 1)], [(1, 0), (0, 1)]],
    "V": [[(0, 0), (0.5, 1), (1, 0)]],
    "W": [[(0, 0), (0.25, 1), (0.5, 0.4), (0.75, 1), (1, 0)]],
    "/": [[(0.85, 0), (0.15, 1)]],
}


# ---------------------------------------------------------------- motifs

def folder(c, x=2, y=4, w=20, h=16, color=YELLOW, open_=True):
    c.polygon([(x, y + 2), (x + 1, y), (x + 7, y), (x + 8.5, y + 2), (x + w, y + 2), (x + w, y + h), (x, y + h)],
              YELLOW_DARK)
    if open_:
        c.polygon([(x + 3, y + 6), (x + w + 1.5, y + 6), (x + w - 1.5, y + h), (x, y + h)], color)
    else:
        c.rect(x, y + 4, w, h - 4, color)


def floppy(c, x, y, s=20, color=BLUE):
    k = s / 20.0
    c.polygon([(x, y), (x + 16 * k, y), (x + s, y + 4 * k), (x + s, y + s), (x, y + s)], color)
    c.rect(x + 4 * k, y, 10 * k, 6.5 * k, GREY, INK, 1.0)
    c.rect(x + 10.5 * k, y + 1.2 * k, 2.2 * k, 4 * k, color, None)
    c.rect(x + 3.5 * k, y + 10 * k, 13 * k, 10 * k, WHITE, INK, 1.0)
    for ly in (13, 16):
        c.stroke([(x + 6 * k, y + ly * k), (x + 14 * k, y + ly * k)], 0.9, GREY)


def page(c, x, y, w, h, lines=True, fill=PAPER):
    f = min(4.0, w * 0.3)
    c.polygon([(x, y), (x + w - f, y), (x + w, y + f), (x + w, y + h), (x, y + h)], fill)
    c.polygon([(x + w - f, y), (x + w - f, y + f), (x + w, y + f)], GREY, INK, 0.9)
    if lines:
        ly = y + f + 1.8
        while ly < y + h - 1.5:
            c.stroke([(x + 2, ly), (x + w - 2.2, ly)], 0.9, GREY)
            ly += 2.6


def clipboard(c, x=3, y=2.5, w=18, h=20):
    c.round_rect(x, y + 1, w, h, 1.5, BROWN)
    c.rect(x + 2.5, y + 4, w - 5, h - 5, PAPER, INK, 1.0)
    c.round_rect(x + w / 2 - 4, y - 0.5, 8, 4, 1.2, GREY)


def cog(c, cx, cy, r, color=GREY, teeth=8):
    pts = []
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4)
        rr = r if (i % 4) in (0, 1) else r * 0.72
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    c.polygon(pts, color, INK, 1.0)
    c.circle(cx, cy, r * 0.3, WHITE, INK, 1.0)


def brick(c, x, y, w, h, color=RED, studs=2):
    sw = w / (studs * 2 + 1)
    for i in range(studs):
        c.rect(x + sw * (1 + 2 * i), y, sw, h * 0.25, color, INK, 1.0)
    c.rect(x, y + h * 0.25, w, h * 0.75, color, INK, 1.1)


def plus_badge(c, cx, cy, r=4.2):
    c.circle(cx, cy, r, GREEN, INK, 1.0)
    c.stroke([(cx - r * 0.55, cy), (cx + r * 0.55, cy)], 1.4, WHITE)
    c.stroke([(cx, cy - r * 0.55), (cx, cy + r * 0.55)], 1.4, WHITE)


def star(c, cx, cy, r, color=YELLOW):
    pts = []
    for i in range(10):
        a = math.radians(-90 + 36 * i)
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    c.polygon(pts, color, INK, 1.0)


def dashed_frame(c, x, y, w, h, color=WHITE):
    pts = [(x, y), (x + w, y), (x + w, y + h), (x, y + h), (x, y)]
    for a, b in zip(pts[:-1], pts[1:]):
        ln = math.hypot(b[0] - a[0], b[1] - a[1])
        n = max(2, int(ln / 2.6))
        for i in range(0, n, 2):
            t0, t1 = i / n, min(1.0, (i + 1) / n)
            c.outlined_stroke([(a[0] + (b[0] - a[0]) * t0, a[1] + (b[1] - a[1]) * t0),
                               (a[0] + (b[0] - a[0]) * t1, a[1] + (b[1] - a[1]) * t1)], 1.2, color, 0.6)


def crosshair(c, cx, cy, r, color=WHITE):
    c.ring(cx, cy, r, 3.0, INK)
    c.ring(cx, cy, r, 1.4, color)
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        c.outlined_stroke([(cx + dx * (r - 2.5), cy + dy * (r - 2.5)), (cx + dx * (r + 2.5), cy + dy * (r + 2.5))],
                          1.4, color, 0.8)
    c.circle(cx, cy, 1.4, RED, INK, 0.8)


def eye(c, cx, cy, w=18, h=10, color=WHITE):
    pts = _arc(cx, cy + h * 0.9, w * 0.56, h * 1.4, -150, -30, 12) + _arc(cx, cy - h * 0.9, w * 0.56, h * 1.4, 30, 150,
                                                                            12)
    c.polygon(pts, color, INK, 1.2)
    c.circle(cx, cy, h * 0.36, BLUE, INK, 1.0)
    c.circle(cx, cy, h * 0.14, INK, None)


def move_cross(c, cx=12, cy=12, r=9.5, color=WHITE, width=2.0, head=3.0):
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        c.arrow(cx, cy, cx + dx * r, cy + dy * r, width, color, head)


def triangle_right(c, x, y, w, h, color=WHITE):
    c.polygon([(x, y), (x + w, y + h / 2), (x, y + h)], color)


def triangle_left(c, x, y, w, h, color=WHITE):
    c.polygon([(x + w, y), (x, y + h / 2), (x + w, y + h)], color)


def bar(c, x, y, h, color=WHITE):
    c.rect(x, y, 2.6, h, color)


def house(c, color=WHITE):
    c.polygon([(12, 2.5), (22, 11.5), (19, 11.5), (19, 21), (5, 21), (5, 11.5), (2, 11.5)], color)
    c.rect(10, 14.5, 4, 6.5, BROWN, INK, 1.0)


def pushpin(c, pressed):
    if pressed:
        # seen from above: the head pressed down onto the board
        c.circle(12, 12, 8, RED, INK, 1.3)
        c.circle(12, 12, 4.5, (240, 110, 100, 255), INK, 1.0)
        c.circle(10.5, 10.5, 1.4, WHITE, None)
    else:
        # standing up, tilted: ready to be pressed; (u, v) runs along and across the pin
        def at(u, v):
            return (3.0 + (u + v) * 0.7071, 21.0 + (v - u) * 0.7071)

        def part(u0, u1, half, color):
            c.polygon([at(u0, -half), at(u1, -half), at(u1, half), at(u0, half)], color, INK, 1.0)

        c.outlined_stroke([at(0, 0), at(8, 0)], 1.6, GREY, 0.7)
        part(7.5, 10, 6.5, RED)
        part(10, 16, 3.2, (200, 40, 34, 255))
        part(16, 20.5, 5.5, RED)


def funnel(c, color=WHITE):
    c.polygon([(2.5, 4), (21.5, 4), (14, 12.5), (14, 20.5), (10, 18.5), (10, 12.5)], color)


# ---------------------------------------------------------------- the pictures

def draw_open(c):
    folder(c, 1.5, 4)
    c.arrow(16, 11, 16, 1.8, 2.4, GREEN, 3.4)


def draw_save(c):
    floppy(c, 2, 2, 20)


def draw_save_all(c):
    floppy(c, 7, 1, 16, BLUE_LIGHT)
    floppy(c, 1, 7, 16)


def draw_undo(c):
    c.arc_arrow(12.5, 13.5, 7.5, 20, -200, 2.6, ORANGE, 3.6)


def draw_redo(c):
    c.arc_arrow(11.5, 13.5, 7.5, 160, 380, 2.6, ORANGE, 3.6)


def draw_copy(c):
    page(c, 2, 2, 13, 16)
    page(c, 9, 6.5, 13, 16)


def draw_cut(c):
    c.outlined_stroke([(6.5, 15), (17.5, 2)], 2.2, GREY, 0.8)
    c.outlined_stroke([(17.5, 15), (6.5, 2)], 2.2, GREY, 0.8)
    c.ring(6, 18, 3.4, 4.2, INK)
    c.ring(18, 18, 3.4, 4.2, INK)
    c.ring(6, 18, 3.4, 2.0, RED)
    c.ring(18, 18, 3.4, 2.0, RED)
    c.circle(12, 9, 1.1, INK, None)


def draw_paste(c):
    clipboard(c)
    page(c, 9.5, 9.5, 12, 13.5)


def draw_copy_paste_cfg(c):
    clipboard(c, 1.5, 2, 16, 19)
    cog(c, 16.5, 16.5, 6.5)


def draw_step_first(c):
    bar(c, 2.5, 5, 14)
    triangle_left(c, 5.5, 5, 8, 14)
    triangle_left(c, 13, 5, 8, 14)


def draw_step_prev(c):
    triangle_left(c, 6, 4, 11, 16)


def draw_step_next(c):
    triangle_right(c, 7, 4, 11, 16)


def draw_step_last(c):
    triangle_right(c, 3, 5, 8, 14)
    triangle_right(c, 10.5, 5, 8, 14)
    bar(c, 19, 5, 14)


def draw_step_append(c):
    triangle_right(c, 2.5, 3.5, 11, 16)
    bar(c, 14.5, 3.5, 16)
    plus_badge(c, 18, 18, 4.6)


def draw_ses_main(c):
    house(c, WHITE)


def draw_new_sub_model(c):
    brick(c, 1.5, 4, 16, 12, RED)
    plus_badge(c, 18, 18, 4.8)


def draw_grp_new(c):
    dashed_frame(c, 2, 2, 18, 18)
    c.rect(5, 5, 6, 6, RED, INK, 1.0)
    c.rect(9, 10, 6, 6, BLUE, INK, 1.0)
    plus_badge(c, 18.5, 18.5, 4.5)


def draw_grp_use_sel_cen(c):
    dashed_frame(c, 2, 2, 20, 20)
    crosshair(c, 12, 12, 5.5)


def draw_grp_end_into_sel(c):
    dashed_frame(c, 6, 8, 16, 14)
    c.rect(10, 13, 8, 6, RED, INK, 1.0)
    c.arrow(2, 2, 10.5, 10.5, 2.2, GREEN, 3.2)


def draw_hide_sel(c):
    eye(c, 12, 12)
    c.outlined_stroke([(4, 20.5), (20, 3.5)], 2.0, RED, 0.9)


def draw_hide_undo(c):
    eye(c, 12, 9, 18, 9)
    c.arc_arrow(12, 19, 4.3, 20, -200, 1.9, ORANGE, 2.8)


def draw_hide_undo_all(c):
    eye(c, 9, 6.5, 15, 7.5, WHITE)
    eye(c, 15, 11.5, 15, 7.5, WHITE)
    c.arc_arrow(11, 20, 3.2, 20, -200, 1.7, ORANGE, 2.6)


def draw_sel_reset_cen(c):
    crosshair(c, 10, 10, 6)
    c.arc_arrow(17.5, 17.5, 4.2, 100, 370, 1.8, ORANGE, 2.6)


def draw_sel_move(c):
    move_cross(c, 12, 12, 10, WHITE, 2.2, 3.2)


def draw_sel_rotate(c):
    c.arc_arrow(12, 12, 8, 120, 400, 2.6, WHITE, 3.6)
    c.circle(12, 12, 2.2, RED, INK, 0.9)


def draw_sel_cen(c):
    crosshair(c, 12, 12, 7.5)


def draw_grid_cfg(c):
    c.rect(2, 2, 20, 20, (50, 70, 110, 255), INK, 1.0)
    for t in (2, 7, 12, 17, 22):
        c.stroke([(t, 2), (t, 22)], 1.2, WHITE)
        c.stroke([(2, t), (22, t)], 1.2, WHITE)


def draw_col_fav_add(c):
    for (x, y), col in zip(((2, 2), (10, 2), (2, 10), (10, 10)), (RED, YELLOW, BLUE, GREEN)):
        c.rect(x, y, 7, 7, col, INK, 1.0)
    star(c, 17, 17, 6.5)


def draw_part_fav_add(c):
    brick(c, 1.5, 3, 15, 11, BLUE)
    star(c, 17, 17, 6.5)


def draw_missing(c):
    c.round_rect(2, 2, 20, 20, 3, GREY)
    c.text("?", 8.2, 5, 14, RED, 2.2)


def draw_menu_home(c):
    house(c, WHITE)


def draw_menu_up(c):
    c.arrow(12, 21, 12, 3, 3.2, WHITE, 5.5)


def draw_menu_close(c):
    c.round_rect(2.5, 2.5, 19, 19, 3, RED)
    c.stroke([(7.5, 7.5), (16.5, 16.5)], 2.4, WHITE)
    c.stroke([(16.5, 7.5), (7.5, 16.5)], 2.4, WHITE)


def draw_pin_up(c):
    pushpin(c, False)


def draw_pin_down(c):
    pushpin(c, True)


def draw_part_bin_grp(c):
    folder(c, 1, 3, 22, 18, YELLOW, open_=False)


def draw_node_collapsed(c):
    c.polygon([(6, 2), (19, 12), (6, 22)], WHITE, INK, 2.0)


def draw_node_expanded(c):
    c.polygon([(2, 6), (22, 6), (12, 19)], WHITE, INK, 2.0)


def draw_doc_info(c):
    c.circle(12, 12, 10.5, BLUE, INK, 1.2)
    c.text("i", 8.6, 4.5, 14, WHITE, 2.6, edge=False)


def draw_part_bin_up(c):
    folder(c, 1.5, 5, 21, 16, YELLOW, open_=False)
    c.arrow(12, 19, 12, 3, 3.0, GREEN, 4.5)


def draw_part_bin_edit(c):
    c.polygon([(4, 20), (5, 15), (16, 4), (20, 8), (9, 19)], YELLOW)
    c.polygon([(16, 4), (20, 8), (21.5, 6.5), (17.5, 2.5)], RED, INK, 1.0)
    c.polygon([(4, 20), (5, 15), (9, 19)], PAPER, INK, 1.0)
    c.polygon([(4, 20), (4.5, 17.8), (6.2, 19.5)], INK, None)


def draw_display_filter(c):
    funnel(c, WHITE)


def draw_display_filter_clear(c):
    c.stroke([(5, 5), (19, 19)], 5.0, INK)
    c.stroke([(19, 5), (5, 19)], 5.0, INK)
    c.stroke([(5, 5), (19, 19)], 2.8, RED)
    c.stroke([(19, 5), (5, 19)], 2.8, RED)


def draw_pin_move(c):
    move_cross(c, 12, 12, 10.5, YELLOW, 2.0, 3.0)


def draw_pin_rotate(c):
    c.arc_arrow(12, 12, 8.5, 200, 320, 2.2, YELLOW, 3.2)
    c.arc_arrow(12, 12, 8.5, 20, 140, 2.2, YELLOW, 3.2)


def draw_pin_cen_move(c):
    move_cross(c, 12, 12, 10.5, ORANGE, 1.6, 2.6)
    c.circle(12, 12, 3.2, WHITE, INK, 1.0)
    c.circle(12, 12, 1.2, RED, None)


def draw_compass_move_h(c):
    c.arrow(12, 12, 22, 12, 2.4, WHITE, 3.6)
    c.arrow(12, 12, 2, 12, 2.4, WHITE, 3.6)


def draw_compass_move_v(c):
    c.arrow(12, 12, 12, 22, 2.4, WHITE, 3.6)
    c.arrow(12, 12, 12, 2, 2.4, WHITE, 3.6)


def draw_compass_move_vh(c):
    move_cross(c, 12, 12, 10, WHITE, 2.2, 3.4)


def draw_wheel_up(c):
    c.arrow(12, 21, 12, 3, 3.0, WHITE, 5.0)


def draw_wheel_next(c):
    triangle_right(c, 7, 3, 12, 18)


def draw_wheel_prev(c):
    triangle_left(c, 5, 3, 12, 18)


def cube_face(label, color):
    def draw(c):
        c.round_rect(0.8, 0.8, 22.4, 22.4, 2.2, color, INK, 1.0)
        h = min(6.0, 18.0 / (len(label) * 0.8 - 0.18))
        w = text_width(label, h)
        c.text(label, 12 - w / 2, 12 - h / 2, h, WHITE, 1.0)
    return draw


def draw_default_item(c):
    brick(c, 2, 5, 20, 14, GREY)


def tool_card(label, color):
    """A type 0 line's tool: a card with a coloured band and a short word."""
    def draw(c):
        c.round_rect(1.5, 3, 21, 18, 2.0, PAPER, INK, 1.0)
        c.rect(1.5, 3, 21, 4.5, color, INK, 1.0)
        h = min(7.0, 18.0 / (len(label) * 0.8 - 0.18))
        w = text_width(label, h)
        c.text(label, 12 - w / 2, 14.2 - h / 2, h, color, 1.2)
    return draw


def draw_tool_con_line(c):
    """A conditional line: a dashed edge between its two control points."""
    for i in range(5):
        x0 = 3 + i * 4
        c.stroke([(x0, 12), (x0 + 2.4, 12)], 1.8, INK)
    c.circle(12, 5, 1.8, BLUE)
    c.circle(12, 19, 1.8, BLUE)
    c.stroke([(12, 7), (12, 10)], 0.8, GREY)
    c.stroke([(12, 14), (12, 17)], 0.8, GREY)


META = (100, 110, 130, 255)
SNAP = (40, 140, 70, 255)
GENERATOR = (205, 110, 30, 255)
BFC = (150, 80, 190, 255)

# The tools that show a picture instead of a 3D line: the kind word and its card.
TOOL_CARDS = [
    ("comment", "//", META), ("step", "STEP", META), ("rotStep", "ROT", META), ("BFCCertify", "BFC", BFC),
    ("BFCInvert", "INV", BFC), ("BFCWinding", "CCW", BFC), ("BFCClip", "CLIP", BFC), ("name", "NAME", META),
    ("author", "AUTH", META), ("keywords", "KEYS", META), ("category", "CAT", META), ("license", "LIC", META),
    ("history", "HIST", META), ("fileType", "TYPE", META), ("clear", "CLR", META), ("pause", "WAIT", META),
    ("save", "SAVE", META), ("print", "PRNT", META), ("write", "WRITE", META), ("MLCadGroup", "GRP", META),
    ("texMap", "TEX", META), ("script", "LUA", META), ("colorDef", "COL", META), ("snapCyl", "CYL", SNAP),
    ("snapClp", "CLP", SNAP), ("snapFgr", "FGR", SNAP), ("snapGen", "GEN", SNAP), ("snapClear", "CLR", SNAP),
    ("snapIncl", "INCL", SNAP), ("markerTemp", "MARK", META), ("markerStat", "MARK", META),
    ("pathAnchor", "PATH", GENERATOR), ("pathPointBezier", "PATH", GENERATOR), ("pathSkin", "SKIN", GENERATOR),
    ("pathLength", "LEN", GENERATOR), ("springPoint", "SPR", GENERATOR), ("springSection", "SPR", GENERATOR),
    ("springAnchor", "SPR", GENERATOR),
]


# name (path with "/" folders), width, height, drawing
PICTURES = [
    ("menuBar/file_open.png", 24, 24, draw_open),
    ("menuBar/file_save.png", 24, 24, draw_save),
    ("menuBar/file_saveAll.png", 24, 24, draw_save_all),
    ("menuBar/editSes_editUndo.png", 24, 24, draw_undo),
    ("menuBar/editSes_editRedo.png", 24, 24, draw_redo),
    ("menuBar/editSes_editCopy.png", 24, 24, draw_copy),
    ("menuBar/editSes_editCut.png", 24, 24, draw_cut),
    ("menuBar/editSes_editPaste.png", 24, 24, draw_paste),
    ("menuBar/edit_copyPasteCfgDlg.png", 24, 24, draw_copy_paste_cfg),
    ("menuBar/editSes_stepFirst.png", 24, 24, draw_step_first),
    ("menuBar/editSes_stepPrev.png", 24, 24, draw_step_prev),
    ("menuBar/editSes_stepNext.png", 24, 24, draw_step_next),
    ("menuBar/editSes_stepLast.png", 24, 24, draw_step_last),
    ("menuBar/editSes_stepAppend.png", 24, 24, draw_step_append),
    ("menuBar/editSes_sesMain.png", 24, 24, draw_ses_main),
    ("menuBar/editSes_newSubModel.png", 24, 24, draw_new_sub_model),
    ("menuBar/editSes_grpNewFromSel.png", 24, 24, draw_grp_new),
    ("menuBar/editSes_grpUseSelCen.png", 24, 24, draw_grp_use_sel_cen),
    ("menuBar/editSes_grpEndIntoSel.png", 24, 24, draw_grp_end_into_sel),
    ("menuBar/editSes_hideSel.png", 24, 24, draw_hide_sel),
    ("menuBar/editSes_hideUndo.png", 24, 24, draw_hide_undo),
    ("menuBar/editSes_hideUndoAll.png", 24, 24, draw_hide_undo_all),
    ("menuBar/editSes_selResetCustSelCen.png", 24, 24, draw_sel_reset_cen),
    ("menuBar/editSes_selMoveDlg.png", 24, 24, draw_sel_move),
    ("menuBar/editSes_selRotateDlg.png", 24, 24, draw_sel_rotate),
    ("menuBar/editSes_selCenDlg.png", 24, 24, draw_sel_cen),
    ("menuBar/edit_gridCfgDlg.png", 24, 24, draw_grid_cfg),
    ("menuBar/colBin_favAdd.png", 24, 24, draw_col_fav_add),
    ("menuBar/partBin_favAdd.png", 24, 24, draw_part_fav_add),
    ("menuBar/Missing.png", 24, 24, draw_missing),
    ("menu_up.png", 24, 24, draw_menu_up),
    ("menu_home.png", 24, 24, draw_menu_home),
    ("menu_close.png", 24, 24, draw_menu_close),
    ("menu_pinUp.png", 24, 24, draw_pin_up),
    ("menu_pinDown.png", 24, 24, draw_pin_down),
    ("partBin_grp.png", 16, 16, draw_part_bin_grp),
    ("srcWin_collapsedNode.png", 12, 12, draw_node_collapsed),
    ("srcWin_expandedNode.png", 12, 12, draw_node_expanded),
    ("editor_docInfo.png", 32, 32, draw_doc_info),
    ("partBin_up.png", 128, 128, draw_part_bin_up),
    ("partBin_edit.png", 24, 24, draw_part_bin_edit),
    ("partBin_displayFilter.png", 20, 20, draw_display_filter),
    ("partBin_displayFilterClear.png", 20, 20, draw_display_filter_clear),
    ("editor_editPin_move.png", 64, 64, draw_pin_move),
    ("editor_editPin_rotate.png", 64, 64, draw_pin_rotate),
    ("editor_editPin_cenMove.png", 64, 64, draw_pin_cen_move),
    ("editor_compass_moveH.png", 32, 32, draw_compass_move_h),
    ("editor_compass_moveV.png", 32, 32, draw_compass_move_v),
    ("editor_compass_moveVH.png", 32, 32, draw_compass_move_vh),
    ("colorBin_wheel_up.png", 32, 32, draw_wheel_up),
    ("colorBin_wheel_next.png", 32, 32, draw_wheel_next),
    ("colorBin_wheel_prev.png", 32, 32, draw_wheel_prev),
    ("editor_compass_cubeLeft.png", 64, 64, cube_face("LEFT", (200, 70, 60, 255))),
    ("editor_compass_cubeRight.png", 64, 64, cube_face("RIGHT", (200, 70, 60, 255))),
    ("editor_compass_cubeTop.png", 64, 64, cube_face("TOP", (60, 160, 70, 255))),
    ("editor_compass_cubeBottom.png", 64, 64, cube_face("BOTTOM", (60, 160, 70, 255))),
    ("editor_compass_cubeFront.png", 64, 64, cube_face("FRONT", (60, 100, 200, 255))),
    ("editor_compass_cubeBack.png", 64, 64, cube_face("BACK", (60, 100, 200, 255))),
    ("partBinItems/default.png", 64, 64, draw_default_item),
    ("partBinItems/conLine.png", 64, 64, draw_tool_con_line),
] + [("partBinItems/%s.png" % kind, 64, 64, tool_card(label, color)) for kind, label, color in TOOL_CARDS]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "seed", "gui", "default")
    for name, w, h, draw in PICTURES:
        c = Canvas(w, h)
        draw(c)
        path = os.path.join(out, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(c.png())
    print("%d pictures written to %s" % (len(PICTURES), os.path.normpath(out)))


if __name__ == "__main__":
    main()
