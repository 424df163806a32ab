#!/usr/bin/env python3
"""Draws a tmux pane as `tmux capture-pane -e -p` prints it into a PNG, for
looking at the terminal screen's symbols: each cell 8 x 16 pixels, its
background and, for the block elements U+2580-U+259F, the glyph's exact shape
in its foreground colour. Any other character is drawn as a box outline, so
that nothing passes unseen. Colours 0-15 as xterm has them.

    tmux capture-pane -e -p -t PANE | tools/capture-to-png.py OUT.png COLUMNS

Text other than block elements comes out as boxes, so docs/terminal.png, with
its row of key hints, is a screenshot of a real xterm instead."""
import re, struct, sys, zlib

CELL_W, CELL_H = 8, 16
DEFAULT_FG, DEFAULT_BG = (0xC0, 0xC0, 0xC0), (0, 0, 0)
BASE16 = [(0,0,0),(205,0,0),(0,205,0),(205,205,0),(0,0,238),(205,0,205),(0,205,205),(229,229,229),
          (127,127,127),(255,0,0),(0,255,0),(255,255,0),(92,92,255),(255,0,255),(0,255,255),(255,255,255)]
def colour256(n):
    if n < 16: return BASE16[n]
    if n < 232:
        n -= 16; levels = [0, 95, 135, 175, 215, 255]
        return (levels[n // 36], levels[n // 6 % 6], levels[n % 6])
    g = 8 + 10 * (n - 232); return (g, g, g)

# Each block element as the part of the cell it fills: rectangles in eighths
# (x0, y0, x1, y1) of the cell.
def blocks(ch):
    c = ord(ch)
    if ch == ' ': return []
    if c == 0x2580: return [(0, 0, 8, 4)]
    if 0x2581 <= c <= 0x2588: n = c - 0x2580; return [(0, 8 - n, 8, 8)]
    if 0x2589 <= c <= 0x258F: n = 0x2590 - c; return [(0, 0, n, 8)]
    if c == 0x2590: return [(4, 0, 8, 8)]
    if c == 0x2594: return [(0, 0, 8, 1)]
    if c == 0x2595: return [(7, 0, 8, 8)]
    UL, UR, LL, LR = (0, 0, 4, 4), (4, 0, 8, 4), (0, 4, 4, 8), (4, 4, 8, 8)
    quads = {0x2596: [LL], 0x2597: [LR], 0x2598: [UL], 0x2599: [UL, LL, LR], 0x259A: [UL, LR],
             0x259B: [UL, UR, LL], 0x259C: [UL, UR, LR], 0x259D: [UR], 0x259E: [UR, LL],
             0x259F: [UR, LL, LR]}
    return quads.get(c)

def parse(text):
    rows = []
    for line in text.split('\n'):
        fg, bg, reverse = None, None, False
        cells = []
        for token in re.findall(r'\x1b\[([0-9;]*)m|(.)', line):
            params, ch = token
            if ch:
                f = fg or DEFAULT_FG; b = bg or DEFAULT_BG
                if reverse: f, b = b, f
                cells.append((ch, f, b)); continue
            p = [int(x) if x else 0 for x in params.split(';')] if params else [0]
            i = 0
            while i < len(p):
                v = p[i]
                if v == 0: fg, bg, reverse = None, None, False
                elif v == 7: reverse = True
                elif v == 27: reverse = False
                elif v == 39: fg = None
                elif v == 49: bg = None
                elif 30 <= v <= 37: fg = BASE16[v - 30]
                elif 90 <= v <= 97: fg = BASE16[v - 90 + 8]
                elif 40 <= v <= 47: bg = BASE16[v - 40]
                elif 100 <= v <= 107: bg = BASE16[v - 100 + 8]
                elif v in (38, 48) and i + 2 < len(p) + 1 and p[i + 1] == 5:
                    col = colour256(p[i + 2]); i += 2
                    if v == 38: fg = col
                    else: bg = col
                elif v in (38, 48) and p[i + 1] == 2:
                    col = tuple(p[i + 2:i + 5]); i += 4
                    if v == 38: fg = col
                    else: bg = col
                i += 1
        rows.append(cells)
    while rows and not rows[-1]: rows.pop()
    return rows

def render(rows, columns):
    width, height = columns * CELL_W, len(rows) * CELL_H
    pixels = [[DEFAULT_BG] * width for _ in range(height)]
    for r, cells in enumerate(rows):
        for c, (ch, fg, bg) in enumerate(cells[:columns]):
            x0, y0 = c * CELL_W, r * CELL_H
            for y in range(CELL_H):
                for x in range(CELL_W): pixels[y0 + y][x0 + x] = bg
            shape = blocks(ch)
            if shape is None:  # not a block element: an outline
                shape = [(0, 0, 8, 1), (0, 7, 8, 8), (0, 0, 1, 8), (7, 0, 8, 8)]
            for (a, b, e, d) in shape:
                for y in range(b * CELL_H // 8, d * CELL_H // 8):
                    for x in range(a * CELL_W // 8, e * CELL_W // 8): pixels[y0 + y][x0 + x] = fg
    return width, height, pixels

def png(width, height, pixels):
    raw = b''.join(b'\x00' + bytes(v for p in row for v in p) for row in pixels)
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))

if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit('usage: capture-to-png.py OUT.png COLUMNS < capture')
    with open(sys.argv[1], 'wb') as out:
        out.write(png(*render(parse(sys.stdin.read()), int(sys.argv[2]))))
