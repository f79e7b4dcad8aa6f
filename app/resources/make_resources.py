#!/usr/bin/env python3
"""Draws Cardferry's pictures and writes them as 16-colour Windows files:
cardferry.ico (32x32, the program's and the window's icon) and open.bmp
(32x16: the Open button's 16x16 picture and its greyed twin side by side).

Run it from anywhere; it writes beside itself. The pictures are drawn from
the character maps below, one character per pixel."""
import os
import struct

# The 16 colours of the standard Windows palette, as (r, g, b).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
# Map characters to palette indices.
INK = {
    '.': None,  # transparent
    'k': 0, 'r': 1, 'g': 2, 'o': 3, 'n': 4, 'p': 5, 't': 6, 's': 7,
    'd': 8, 'R': 9, 'G': 10, 'y': 11, 'b': 12, 'm': 13, 'c': 14, 'w': 15,
}

# The icon: an address card riding on a ferry over the water.
ICON = [
    "................................",
    "................................",
    "................................",
    "......kkkkkkkkkkkkkkkkkkkk......",
    "......kwwwwwwwwwwwwwwwwwwkd.....",
    "......kwkkkkwwwwwwwwwwwwwkd.....",
    "......kwkyykwwbbbbbbbbbwwkd.....",
    "......kwkyykwwwwwwwwwwwwwkd.....",
    "......kwkrrkwwbbbbbbbwwwwkd.....",
    "......kwkrrkwwwwwwwwwwwwwkd.....",
    "......kwkkkkwwddddddddwwwkd.....",
    "......kwwwwwwwwwwwwwwwwwwkd.....",
    "......kwwddddddddddddddwwkd.....",
    "......kwwwwwwwwwwwwwwwwwwkd.....",
    "......kkkkkkkkkkkkkkkkkkkkd.....",
    ".......dddddddddddddddddddd.....",
    "..............kk................",
    "..............kk................",
    "..kkkkkkkkkkkkkkkkkkkkkkkkkkkk..",
    "..kRRRRRRRRRRRRRRRRRRRRRRRRRRk..",
    "...kRRRRRRRRRRRRRRRRRRRRRRRRk...",
    "...kwwwwwwwwwwwwwwwwwwwwwwwwk...",
    "....kwwkkwwkkwwkkwwkkwwkkwwk....",
    "....kwwwwwwwwwwwwwwwwwwwwwwk....",
    ".....kkkkkkkkkkkkkkkkkkkkkk.....",
    "cccccccccccccccccccccccccccccccc",
    "ccbbcccccbbcccccbbcccccbbcccccbb",
    "bbccbbbbbccbbbbbccbbbbbccbbbbbcc",
    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
    "nnnbbbnnnnbbbnnnnbbbnnnnbbbnnnnb",
    "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn",
    "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn",
]

# The Open button's picture: an opening folder.
GLYPH = [
    "................",
    "................",
    "................",
    ".kkk............",
    "kwwwk...........",
    "kwoookkkkkk.....",
    "kwoooooooook....",
    "kwookkkkkkkkkkk.",
    "kwokwwwwwwwwwwk.",
    "kwokwyyyyyyyyk..",
    "kokwyyyyyyyyk...",
    "kokyyyyyyyyk....",
    "kkyyyyyyyyk.....",
    "kkkkkkkkkk......",
    "................",
    "................",
]


def greyed(rows):
    """The disabled twin: the shape in dark grey with a white highlight
    below and right of it, the rest transparent."""
    h, w = len(rows), len(rows[0])
    out = [['.'] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            if rows[y][x] != '.' and y + 1 < h and x + 1 < w:
                out[y + 1][x + 1] = 'w'
    for y in range(h):
        for x in range(w):
            if rows[y][x] != '.':
                out[y][x] = 'd'
    return [''.join(r) for r in out]


def indices(rows, transparent):
    return [[transparent if INK[c] is None else INK[c] for c in row] for row in rows]


def packed_4bit(pixels):
    """Rows bottom-up, two pixels a byte, each row padded to 4 bytes."""
    data = b''
    for row in reversed(pixels):
        line = bytes((row[i] << 4) | (row[i + 1] if i + 1 < len(row) else 0)
                     for i in range(0, len(row), 2))
        data += line + b'\0' * (-len(line) % 4)
    return data


def palette_bytes():
    return b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)


def info_header(width, height):
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, 4, 0,
                       len(packed_4bit([[0] * width] * abs(height))), 0, 0, 16, 0)


def write_bmp(path, rows):
    # Transparent pixels take the colour of the bottom-left pixel, which the
    # button takes for its transparent colour: magenta, used nowhere else.
    pixels = indices(rows, 13)
    pixels[-1][0] = 13
    w, h = len(pixels[0]), len(pixels)
    body = info_header(w, h) + palette_bytes() + packed_4bit(pixels)
    head = struct.pack('<2sIHHI', b'BM', 14 + len(body), 0, 0, 14 + 40 + 64)
    with open(path, 'wb') as f:
        f.write(head + body)


def write_ico(path, rows):
    pixels = indices(rows, 0)
    w, h = len(pixels[0]), len(pixels)
    mask = b''
    for row in reversed(rows):
        bits = 0
        line = b''
        for x, c in enumerate(row):
            bits = (bits << 1) | (1 if INK[c] is None else 0)
            if x % 8 == 7:
                line += bytes([bits])
                bits = 0
        mask += line + b'\0' * (-len(line) % 4)
    image = info_header(w, 2 * h) + palette_bytes() + packed_4bit(pixels) + mask
    head = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', w, h, 16, 0, 1, 4, len(image), 6 + 16)
    with open(path, 'wb') as f:
        f.write(head + entry + image)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    assert len(ICON) == 32 and all(len(r) == 32 for r in ICON)
    assert len(GLYPH) == 16 and all(len(r) == 16 for r in GLYPH)
    write_ico(os.path.join(here, 'cardferry.ico'), ICON)
    twins = [a + b for a, b in zip(GLYPH, greyed(GLYPH))]
    write_bmp(os.path.join(here, 'open.bmp'), twins)


if __name__ == '__main__':
    main()
