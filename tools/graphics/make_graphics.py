#!/usr/bin/env python3
"""Draws the pictures and icons of the install root's graphics/ folder.

Only the standard library: a small raster canvas, a GIF (LZW) writer and an
ICO writer (PNG inside). Run from the repository root:
    python3 tools/graphics/make_graphics.py
The files land in data/graphics/.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "data", "graphics")


class Canvas:
    def __init__(self, w, h, colour=(255, 255, 255)):
        self.w, self.h = w, h
        self.px = [list(colour) for _ in range(w * h)]
        self.alpha = [255] * (w * h)

    def put(self, x, y, c, a=1.0):
        if 0 <= x < self.w and 0 <= y < self.h:
            p = self.px[y * self.w + x]
            for i in range(3):
                p[i] = int(round(p[i] * (1 - a) + c[i] * a))

    def gradient(self, top, bottom):
        for y in range(self.h):
            t = y / max(1, self.h - 1)
            c = [int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)]
            for x in range(self.w):
                self.px[y * self.w + x] = list(c)

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y * self.w + x] = list(c)

    def circle(self, cx, cy, r, c, ring=None):
        for y in range(int(cy - r - 1), int(cy + r + 2)):
            for x in range(int(cx - r - 1), int(cx + r + 2)):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if ring is None:
                    a = max(0.0, min(1.0, r - d + 0.5))
                else:
                    a = max(0.0, min(1.0, ring / 2 - abs(d - r) + 0.5))
                if a > 0:
                    self.put(x, y, c, a)

    def polygon(self, pts, c):
        ys = [p[1] for p in pts]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            yc = y + 0.5
            xs = []
            for i in range(len(pts)):
                (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % len(pts)]
                if (y0 <= yc < y1) or (y1 <= yc < y0):
                    xs.append(x0 + (yc - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(int(round(xs[i])), int(round(xs[i + 1]))):
                    self.put(x, y, c)

    def line(self, x0, y0, x1, y1, c, width=3):
        n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for i in range(n + 1):
            t = i / n
            self.circle(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, c)

    def mask_outside_circle(self, cx, cy, r):
        for y in range(self.h):
            for x in range(self.w):
                if math.hypot(x + 0.5 - cx, y + 0.5 - cy) > r:
                    self.alpha[y * self.w + x] = 0


# ---- GIF ----

def quantise(canvas):
    """An exact palette of the picture's colours, made coarser channel by
    channel only as far as needed to fit 255 entries (the 256th is the
    transparent one). Returns the palette and the pixel indices."""
    step = 1
    while True:
        def q(c):
            return tuple(min(255, (v // step) * step + step // 2) for v in c)
        seen = {}
        for p, a in zip(canvas.px, canvas.alpha):
            if a:
                seen.setdefault(q(p), len(seen))
        if len(seen) <= 255:
            break
        step *= 2
    pal = [None] * 256
    for c, i in seen.items():
        pal[i] = c
    pal = [c if c is not None else (0, 0, 0) for c in pal]
    idx = [seen[q(p)] if a else 255 for p, a in zip(canvas.px, canvas.alpha)]
    return pal, idx


def lzw(indices, min_size=8):
    clear, end = 1 << min_size, (1 << min_size) + 1
    out, bits, nbits = bytearray(), 0, 0
    size = min_size + 1

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    table = {(i,): i for i in range(clear)}
    nxt = end + 1
    emit(clear)
    w = ()
    for k in indices:
        wk = w + (k,)
        if wk in table:
            w = wk
            continue
        emit(table[w])
        if nxt < 4096:
            table[wk] = nxt
            nxt += 1
            if nxt > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            nxt = end + 1
            size = min_size + 1
        w = (k,)
    if w:
        emit(table[w])
    emit(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def write_gif(canvas, name):
    pal, idx = quantise(canvas)
    data = lzw(idx)
    b = bytearray(b"GIF89a")
    b += struct.pack("<HHBBB", canvas.w, canvas.h, 0xF7, 0, 0)
    for p in pal:
        b += bytes(p)
    if 0 in canvas.alpha:
        # Graphic control extension: index 255 is transparent.
        b += bytes([0x21, 0xF9, 4, 1, 0, 0, 255, 0])
    b += struct.pack("<BHHHHB", 0x2C, 0, 0, canvas.w, canvas.h, 0)
    b.append(8)
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        b.append(len(chunk))
        b += chunk
    b += b"\x00\x3B"
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(b)


# ---- ICO (one PNG image) ----

def png(canvas):
    raw = bytearray()
    for y in range(canvas.h):
        raw.append(0)
        for x in range(canvas.w):
            p = canvas.px[y * canvas.w + x]
            raw += bytes(p) + bytes([canvas.alpha[y * canvas.w + x]])

    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def write_ico(canvas, name):
    data = png(canvas)
    head = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", canvas.w % 256, canvas.h % 256, 0, 0, 1, 32, len(data), 22)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(head + entry + data)


# ---- the pictures ----

NAVY = (20, 50, 110)
BLUE = (40, 100, 180)
SKY = (200, 225, 250)
WHITE = (255, 255, 255)
GOLD = (230, 180, 40)
RED = (190, 40, 40)
GREEN = (40, 150, 70)


def background(top, bottom, accent, w=800, h=600, motif=None):
    c = Canvas(w, h)
    c.gradient(top, bottom)
    # Soft bands across the lower part.
    for i in range(4):
        y = int(h * (0.62 + i * 0.08))
        c.rect(0, y, w, y + 6, accent)
    if motif:
        motif(c)
    return c


def bars(c):
    x0, base = c.w // 2 - 150, int(c.h * 0.55)
    for i, v in enumerate((90, 150, 120, 200, 170)):
        c.rect(x0 + i * 62, base - v, x0 + i * 62 + 40, base, WHITE)


def tick(c):
    cx, cy = c.w // 2, int(c.h * 0.38)
    c.circle(cx, cy, 90, WHITE, ring=10)
    c.line(cx - 45, cy, cx - 10, cy + 35, WHITE, 14)
    c.line(cx - 10, cy + 35, cx + 50, cy - 35, WHITE, 14)


def sigma(c):
    cx, cy = c.w // 2, int(c.h * 0.38)
    c.polygon([(cx - 60, cy - 80), (cx + 60, cy - 80), (cx + 60, cy - 60), (cx - 20, cy - 60),
               (cx + 20, cy), (cx - 20, cy + 60), (cx + 60, cy + 60), (cx + 60, cy + 80),
               (cx - 60, cy + 80), (cx - 60, cy + 65), (cx - 10, cy), (cx - 60, cy - 65)], WHITE)


def grid(c):
    x0, y0 = c.w // 2 - 120, int(c.h * 0.38) - 90
    for i in range(5):
        c.rect(x0, y0 + i * 45, x0 + 240, y0 + i * 45 + 4, WHITE)
    for j in range(4):
        c.rect(x0 + j * 80, y0, x0 + j * 80 + 4, y0 + 184, WHITE)


def arrows(c):
    cx, cy = c.w // 2, int(c.h * 0.38)
    for dy in (-50, 30):
        c.rect(cx - 100, cy + dy, cx + 40, cy + dy + 20, WHITE)
        c.polygon([(cx + 40, cy + dy - 20), (cx + 100, cy + dy + 10), (cx + 40, cy + dy + 40)], WHITE)


def stack(c):
    # Three report forms, one over the other: drawn in outline with their
    # ruled lines, so that none reads as an empty box.
    cx, cy = c.w // 2, int(c.h * 0.38)
    for i in range(3):
        x0, y0 = cx - 130 + i * 30, cy - 90 + i * 30
        x1, y1 = x0 + 170, y0 + 120
        c.rect(x0, y0, x1, y1, (30, 70, 140))
        for x, y, xe, ye in ((x0, y0, x1, y0 + 4), (x0, y1 - 4, x1, y1), (x0, y0, x0 + 4, y1), (x1 - 4, y0, x1, y1)):
            c.rect(x, y, xe, ye, WHITE)
        for k in range(1, 5):
            c.rect(x0 + 14, y0 + k * 22, x1 - 14, y0 + k * 22 + 2, WHITE)
        c.rect(x0 + 60, y0 + 22, x0 + 62, y1 - 10, WHITE)


def search(c):
    cx, cy = c.w // 2 - 20, int(c.h * 0.36)
    c.circle(cx, cy, 60, WHITE, ring=14)
    c.line(cx + 45, cy + 45, cx + 110, cy + 110, WHITE, 20)


def emblem(size=120):
    c = Canvas(size, size, SKY)
    r = size / 2
    c.circle(r, r, r - 2, RED)
    c.circle(r, r, r - 10, GOLD, ring=4)
    star(c, r, r, r * 0.55, GOLD)
    c.mask_outside_circle(r, r, r - 1)
    return c


def star(c, cx, cy, r, colour):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.4
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    c.polygon(pts, colour)


def button(kind, w=96, h=40):
    c = Canvas(w, h, (235, 240, 248))
    c.rect(0, 0, w, 2, BLUE)
    c.rect(0, h - 2, w, h, BLUE)
    c.rect(0, 0, 2, h, BLUE)
    c.rect(w - 2, 0, w, h, BLUE)
    cx, cy = w / 2, h / 2
    if kind == "ok":
        c.line(cx - 14, cy, cx - 4, cy + 10, GREEN, 6)
        c.line(cx - 4, cy + 10, cx + 16, cy - 10, GREEN, 6)
    elif kind == "back":
        c.polygon([(cx - 20, cy), (cx - 4, cy - 12), (cx - 4, cy + 12)], NAVY)
        c.rect(int(cx - 6), int(cy - 5), int(cx + 20), int(cy + 5), NAVY)
    elif kind == "enter":
        c.polygon([(cx + 20, cy), (cx + 4, cy - 12), (cx + 4, cy + 12)], GREEN)
        c.rect(int(cx - 20), int(cy - 5), int(cx + 6), int(cy + 5), GREEN)
    elif kind == "leave":
        c.line(cx - 12, cy - 12, cx + 12, cy + 12, RED, 6)
        c.line(cx - 12, cy + 12, cx + 12, cy - 12, RED, 6)
    elif kind == "folder":
        c.rect(int(cx - 20), int(cy - 10), int(cx - 4), int(cy - 6), GOLD)
        c.rect(int(cx - 20), int(cy - 6), int(cx + 20), int(cy + 13), GOLD)
    return c


def icon(kind, size=32):
    c = Canvas(size, size, WHITE)
    r = size / 2
    if kind == "graph07":
        c.circle(r, r, r - 1, BLUE)
        for i, v in enumerate((8, 14, 11, 18)):
            c.rect(7 + i * 5, 24 - v, 10 + i * 5, 24, WHITE)
    elif kind == "aa2":
        c.circle(r, r, r - 1, GOLD)
        c.rect(14, 7, 18, 20, NAVY)
        c.rect(14, 23, 18, 27, NAVY)
    elif kind == "calc2":
        c.rect(5, 2, 27, 30, NAVY)
        c.rect(8, 5, 24, 11, SKY)
        for j in range(3):
            for i in range(3):
                c.rect(8 + i * 6, 14 + j * 5, 12 + i * 6, 17 + j * 5, WHITE)
        c.mask_outside_circle(r, r, 100)
        return c
    c.mask_outside_circle(r, r, r)
    return c


def main():
    os.makedirs(OUT, exist_ok=True)
    # Main window: idle and the pictures of the runs.
    write_gif(background(NAVY, BLUE, (70, 130, 200), motif=stack), "aaaa.gif")
    write_gif(background((20, 90, 60), (60, 150, 110), (90, 180, 130), motif=tick), "cccc.gif")
    write_gif(background((90, 40, 110), (150, 90, 170), (180, 120, 200), motif=sigma), "kkkk.gif")
    write_gif(background((110, 70, 20), (180, 130, 60), (210, 160, 90), motif=bars), "jbqk.gif")
    write_gif(background((20, 80, 100), (60, 140, 160), (90, 170, 190), motif=search), "wzx.gif")
    write_gif(background((30, 60, 90), (90, 120, 150), (120, 150, 180), motif=grid), "gggg.gif")
    write_gif(background((100, 30, 30), (170, 80, 80), (200, 110, 110), motif=arrows), "dddd.gif")
    # Dialog background and the cover.
    write_gif(background((232, 240, 250), (200, 218, 240), (215, 228, 245), w=400, h=300), "bbbb.gif")
    write_gif(background(NAVY, (60, 120, 190), GOLD, w=480, h=320, motif=None), "cover.gif")
    write_gif(emblem(), "Harnel标.gif")
    write_gif(button("enter"), "a1.gif")
    write_gif(button("leave"), "a2.gif")
    write_gif(button("ok"), "确定.gif")
    write_gif(button("back"), "返回.gif")
    write_gif(button("back"), "return1.gif")
    write_gif(button("folder"), "explore.gif")
    write_ico(icon("graph07"), "graph07.ico")
    write_ico(icon("aa2"), "aa2.ico")
    write_ico(icon("calc2"), "calc2.ico")


if __name__ == "__main__":
    main()
