#!/usr/bin/env python3
"""Draws the program's icons and pictures and writes them into this folder.

    python3 make_pictures.py [output-folder]

Standard library only.  The artwork is drawn with signed-distance shapes (which give
anti-aliased edges for free), then written as:

    tv.ico       64 x 58, 8 bits a pixel, 1-bit mask   (TV windows' icon, tray icon)
    form1.ico    32 x 32, 8 bits a pixel, 1-bit mask   (large TV window's picture)
    form2.gif    100 x 91, GIF89a, one frame           (small TV window's picture)
    startup.ico  591 x 341, 24 bits a pixel, 1-bit mask (start-up window's icon)
    image1.gif   126 x 77, GIF89a, 256-colour table, index 255 transparent (start-up logo)

The output is the same byte for byte on every run: nothing random, no time stamps.
"""

import math
import os
import struct
import sys

# ---------------------------------------------------------------------------------------
# Drawing


def hex_colour(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def mix(a, b, t):
    t = min(1.0, max(0.0, t))
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def linear_gradient(c0, c1, x0, y0, x1, y1):
    """Colour function: c0 at (x0, y0), c1 at (x1, y1), constant across the axis."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy or 1.0

    def colour(x, y):
        return mix(c0, c1, ((x - x0) * dx + (y - y0) * dy) / length2)
    return colour


def solid(c):
    return lambda x, y: c


class Canvas:
    """Straight (not premultiplied) RGBA floats, one list entry a pixel."""

    def __init__(self, width, height, background=(0.0, 0.0, 0.0, 0.0)):
        self.width = width
        self.height = height
        self.pixels = [list(background) for _ in range(width * height)]

    def fill(self, distance, colour, bbox=None, opacity=1.0):
        """Paints where distance(x, y) < 0; distance is in pixels, so the half-pixel band
        around the edge gets partial cover.  colour(x, y) gives RGB, opacity a number or
        a function of (x, y)."""
        if bbox is None:
            x0, y0, x1, y1 = 0, 0, self.width, self.height
        else:
            x0 = max(0, int(math.floor(bbox[0] - 1)))
            y0 = max(0, int(math.floor(bbox[1] - 1)))
            x1 = min(self.width, int(math.ceil(bbox[2] + 1)))
            y1 = min(self.height, int(math.ceil(bbox[3] + 1)))
        opacity_at = opacity if callable(opacity) else (lambda x, y: opacity)
        for py in range(y0, y1):
            cy = py + 0.5
            row = py * self.width
            for px in range(x0, x1):
                cx = px + 0.5
                cover = 0.5 - distance(cx, cy)
                if cover <= 0.0:
                    continue
                alpha = min(1.0, cover) * opacity_at(cx, cy)
                if alpha <= 0.0:
                    continue
                src = colour(cx, cy)
                dst = self.pixels[row + px]
                out_a = alpha + dst[3] * (1.0 - alpha)
                keep = dst[3] * (1.0 - alpha)
                for i in range(3):
                    dst[i] = (src[i] * alpha + dst[i] * keep) / out_a
                dst[3] = out_a

    def rgba8(self):
        """Pixels as (r, g, b, opaque) with 8-bit channels; the 1-bit formats keep a
        pixel when at least half of it is covered."""
        out = []
        for r, g, b, a in self.pixels:
            out.append((int(round(r * 255)), int(round(g * 255)), int(round(b * 255)),
                        a >= 0.5))
        return out


# Signed distances (negative inside), all in pixels.

def rounded_box(x, y, w, h, r):
    cx, cy, hx, hy = x + w / 2.0, y + h / 2.0, w / 2.0 - r, h / 2.0 - r

    def d(px, py):
        qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r
    return d


def circle(cx, cy, r):
    return lambda px, py: math.hypot(px - cx, py - cy) - r


def capsule(ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy or 1.0

    def d(px, py):
        t = min(1.0, max(0.0, ((px - ax) * dx + (py - ay) * dy) / length2))
        return math.hypot(px - ax - dx * t, py - ay - dy * t) - r
    return d


def triangle(points):
    """Convex polygon given clockwise on screen (y down)."""
    edges = []
    for i, (ax, ay) in enumerate(points):
        bx, by = points[(i + 1) % len(points)]
        nx, ny = by - ay, -(bx - ax)
        n = math.hypot(nx, ny)
        edges.append((ax, ay, nx / n, ny / n))

    def d(px, py):
        return max((px - ax) * nx + (py - ay) * ny for ax, ay, nx, ny in edges)
    return d


def intersect(*parts):
    return lambda px, py: max(p(px, py) for p in parts)


def union(*parts):
    return lambda px, py: min(p(px, py) for p in parts)


def arc(cx, cy, radius, thickness, half_angle):
    """A ring segment opening to the right, with round ends."""
    s, c = math.sin(half_angle), math.cos(half_angle)
    half = thickness / 2.0

    def ring(px, py):
        return abs(math.hypot(px - cx, py - cy) - radius) - half

    def wedge(px, py):
        dx, dy = px - cx, py - cy
        return max(-s * dx - c * dy, -s * dx + c * dy)
    ends = [circle(cx + radius * c, cy - radius * s, half),
            circle(cx + radius * c, cy + radius * s, half)]
    return union(intersect(ring, wedge), *ends)


# ---------------------------------------------------------------------------------------
# The artwork

NAVY_DARK = hex_colour("#0c234a")
NAVY = hex_colour("#1d4d8f")
NAVY_LIGHT = hex_colour("#2f6fb8")
TEAL_LIGHT = hex_colour("#5ff0dc")
TEAL = hex_colour("#22b8c0")
BLUE_SCREEN = hex_colour("#1668b0")
WHITE = (1.0, 1.0, 1.0)
PALE = hex_colour("#bfeaff")


def draw_tv(canvas, x, y, w, h, play=False):
    """A television set with antennas and feet, filling the box (x, y, w, h)."""
    line = max(1.1, w * 0.035)
    body_top = y + h * 0.27
    body_h = h * 0.63
    body_bottom = body_top + body_h
    box = (x, y, x + w, y + h)

    # antennas first, so that the body covers their feet
    hub_x = x + w * 0.5
    tips = [(x + w * 0.27, y + max(line, h * 0.04)), (x + w * 0.75, y + max(line, h * 0.02))]
    for tx, ty in tips:
        canvas.fill(capsule(hub_x, body_top + line, tx, ty, line * 0.5), solid(NAVY_DARK), box)
    for tx, ty in tips:
        canvas.fill(circle(tx, ty, max(line * 0.9, w * 0.035)), solid(TEAL), box)

    # feet
    for fx, lean in ((x + w * 0.22, -1), (x + w * 0.78, 1)):
        canvas.fill(capsule(fx, body_bottom - line, fx + lean * w * 0.05, y + h - line * 0.6,
                            line * 0.6), solid(NAVY_DARK), box)

    radius = min(w, body_h) * 0.14
    canvas.fill(rounded_box(x, body_top, w, body_h, radius), solid(NAVY_DARK), box)
    inset = max(1.0, w * 0.03)
    canvas.fill(rounded_box(x + inset, body_top + inset, w - 2 * inset, body_h - 2 * inset,
                            max(0.5, radius - inset)),
                linear_gradient(NAVY_LIGHT, NAVY, 0, body_top, 0, body_bottom), box)

    knobs = w >= 40
    sx = x + w * 0.09
    sy = body_top + body_h * 0.13
    sw = w * (0.66 if knobs else 0.82)
    sh = body_h * 0.74
    screen = rounded_box(sx, sy, sw, sh, min(sw, sh) * 0.16)
    canvas.fill(screen, linear_gradient(TEAL_LIGHT, BLUE_SCREEN, sx, sy, sx + sw, sy + sh), box)
    # a soft reflection across the upper left of the glass
    glare = circle(sx - sw * 0.15, sy - sh * 1.05, math.hypot(sw, sh) * 0.92)
    canvas.fill(intersect(screen, glare), solid(WHITE), box, opacity=0.22)

    if play:
        px, py, ps = sx + sw * 0.5, sy + sh * 0.5, min(sw, sh) * 0.22
        canvas.fill(triangle([(px - ps * 0.6, py - ps), (px + ps, py), (px - ps * 0.6, py + ps)]),
                    solid(WHITE), box, opacity=0.9)

    if knobs:
        kx = x + w * 0.87
        kr = w * 0.048
        for ky in (body_top + body_h * 0.28, body_top + body_h * 0.5):
            canvas.fill(circle(kx, ky, kr), solid(PALE), box)
            canvas.fill(capsule(kx, ky, kx + kr * 0.55, ky - kr * 0.55, max(0.45, kr * 0.22)),
                        solid(NAVY), box)
        for i in range(3):
            ly = body_top + body_h * (0.68 + i * 0.08)
            canvas.fill(capsule(kx - kr, ly, kx + kr, ly, max(0.45, line * 0.35)),
                        solid(NAVY_DARK), box)


# 5 x 7 dot-matrix letters for the banner.
GLYPHS = {
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
}


def draw_dots(canvas, text, x, y, cell, lit, unlit=None):
    """Text as the lamps of a dot-matrix sign; unlit lamps are drawn faintly when given."""
    for n, letter in enumerate(text):
        gx = x + n * 6 * cell
        for row, bits in enumerate(GLYPHS[letter]):
            for col, bit in enumerate(bits):
                cx, cy = gx + (col + 0.5) * cell, y + (row + 0.5) * cell
                box = (cx - cell, cy - cell, cx + cell, cy + cell)
                if bit == "#":
                    canvas.fill(circle(cx, cy, cell * 0.43), solid(lit), box)
                elif unlit is not None:
                    canvas.fill(circle(cx, cy, cell * 0.36), solid(unlit), box, opacity=0.10)


def picture_tv_icon():
    c = Canvas(64, 58)
    draw_tv(c, 2, 1, 60, 56)
    return c


def picture_form1():
    c = Canvas(32, 32)
    draw_tv(c, 1, 1, 30, 30)
    return c


def picture_form2():
    c = Canvas(100, 91)
    c.fill(lambda x, y: -1.0, linear_gradient(hex_colour("#eef8fc"), hex_colour("#c4e2f0"),
                                              0, 0, 0, 91))
    c.fill(circle(50, 52, 44), solid(WHITE), opacity=lambda x, y: 0.5 * max(
        0.0, 1.0 - math.hypot(x - 50, y - 52) / 44.0))
    draw_tv(c, 9, 5, 82, 80, play=True)
    return c


def picture_startup():
    w, h = 591, 341
    c = Canvas(w, h)
    frame = rounded_box(0, 0, w, h, 30)
    c.fill(frame, linear_gradient(hex_colour("#0a1f4d"), hex_colour("#0c8a8c"), 0, 0, w, h))

    # glow behind the set
    c.fill(intersect(frame, circle(150, 175, 190)), solid(TEAL_LIGHT),
           opacity=lambda x, y: 0.28 * max(0.0, 1.0 - math.hypot(x - 150, y - 175) / 190.0) ** 2)

    # two swells along the bottom edge
    def swell(base, amp, period, phase):
        return lambda x, y: (base + amp * math.sin(x / period + phase)) - y
    c.fill(intersect(frame, swell(292, 11, 52.0, 0.0)), solid(hex_colour("#0b2c5c")), opacity=0.55)
    c.fill(intersect(frame, swell(308, 9, 41.0, 1.7)), solid(hex_colour("#061733")), opacity=0.6)

    # thin rings like a signal going out
    for r in (215, 245, 275):
        c.fill(intersect(frame, lambda x, y, r=r: abs(math.hypot(x - 150, y - 175) - r) - 1.2),
               solid(TEAL_LIGHT), opacity=0.10)

    draw_tv(c, 40, 55, 220, 215, play=True)

    cell = 7
    draw_dots(c, "SOLVANE", 280, 96, cell, WHITE, unlit=WHITE)
    c.fill(capsule(282, 166, 560, 166, 1.3), solid(TEAL_LIGHT), (280, 160, 565, 172), opacity=0.8)
    draw_dots(c, "TV", 372, 184, 9, TEAL_LIGHT, unlit=TEAL_LIGHT)
    # a play mark beside the letters
    c.fill(triangle([(490, 194), (522, 215), (490, 236)]), solid(WHITE), (485, 190, 525, 240),
           opacity=0.9)
    return c


def picture_image1():
    c = Canvas(126, 77)
    draw_tv(c, 3, 2, 72, 73, play=True)
    for n, r in enumerate((13, 24, 35)):
        c.fill(arc(80, 44, r, 5.5, math.radians(48)), solid(mix(TEAL, NAVY_LIGHT, n / 2.0)))
    return c


# ---------------------------------------------------------------------------------------
# Colour reduction: median cut over the opaque pixels' colours.

def median_cut(pixels, count):
    """Returns (palette, index of each pixel); transparent pixels get index None."""
    weights = {}
    for r, g, b, opaque in pixels:
        if opaque:
            weights[(r, g, b)] = weights.get((r, g, b), 0) + 1
    boxes = [sorted(weights)]
    while len(boxes) < count:
        # split the box with the widest channel range (ties: the first such box)
        best, best_range, best_axis = None, 0, 0
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            for axis in range(3):
                values = [colour[axis] for colour in box]
                spread = max(values) - min(values)
                if spread > best_range:
                    best, best_range, best_axis = i, spread, axis
        if best is None:
            break
        box = sorted(boxes[best], key=lambda colour: (colour[best_axis], colour))
        total = sum(weights[colour] for colour in box)
        running, cut = 0, 1
        for j, colour in enumerate(box[:-1]):
            running += weights[colour]
            cut = j + 1
            if running * 2 >= total:
                break
        boxes[best:best + 1] = [box[:cut], box[cut:]]

    palette, lookup = [], {}
    for box in boxes:
        total = sum(weights[colour] for colour in box)
        mean = tuple(int(round(sum(colour[a] * weights[colour] for colour in box) / total))
                     for a in range(3))
        palette.append(mean)
    # each colour goes to the nearest palette entry, not merely to its own box
    for colour in weights:
        lookup[colour] = min(range(len(palette)), key=lambda i: (
            sum((colour[a] - palette[i][a]) ** 2 for a in range(3)), i))
    indices = [lookup[(r, g, b)] if opaque else None for r, g, b, opaque in pixels]
    return palette, indices


# ---------------------------------------------------------------------------------------
# ICO: one image, a BITMAPINFOHEADER, the colour bits bottom-up, then the AND mask.

def ico_file(width, height, bits, palette, rows, mask_rows):
    """rows: bottom-up byte strings already padded to 4 bytes; mask_rows likewise."""
    colour_table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    image = b"".join(rows) + b"".join(mask_rows)
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, bits, 0, len(image), 0, 0,
                         len(palette), 0)
    resource = header + colour_table + image
    # the entry's byte-sized width and height say 0 for sizes that do not fit in a byte
    entry = struct.pack("<BBBBHHII", width if width < 256 else 0, height if height < 256 else 0,
                        0, 0, 1, bits, len(resource), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + entry + resource


def pad4(data):
    return data + b"\0" * (-len(data) % 4)


def mask_rows(width, height, pixels):
    rows = []
    for y in range(height - 1, -1, -1):
        bits = bytearray((width + 7) // 8)
        for x in range(width):
            if not pixels[y * width + x][3]:
                bits[x // 8] |= 0x80 >> (x % 8)
        rows.append(pad4(bytes(bits)))
    return rows


def ico_8bit(canvas):
    w, h = canvas.width, canvas.height
    pixels = canvas.rgba8()
    palette, indices = median_cut(pixels, 255)
    # entry 0 is black, the colour that masked pixels hold so that they draw nothing
    palette = [(0, 0, 0)] + palette
    palette += [(0, 0, 0)] * (256 - len(palette))
    rows = []
    for y in range(h - 1, -1, -1):
        rows.append(pad4(bytes(0 if i is None else i + 1 for i in indices[y * w:(y + 1) * w])))
    return ico_file(w, h, 8, palette, rows, mask_rows(w, h, pixels))


def ico_24bit(canvas):
    w, h = canvas.width, canvas.height
    pixels = canvas.rgba8()
    rows = []
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for r, g, b, opaque in pixels[y * w:(y + 1) * w]:
            row += bytes((b, g, r)) if opaque else b"\0\0\0"
        rows.append(pad4(bytes(row)))
    return ico_file(w, h, 24, [], rows, mask_rows(w, h, pixels))


# ---------------------------------------------------------------------------------------
# GIF89a with a variable-length LZW encoder.

def lzw_encode(indices, min_code_size=8):
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    out = bytearray()
    acc, nbits = 0, 0

    def emit(code, size):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    size = min_code_size + 1
    table = {}
    next_code = end + 1
    emit(clear, size)
    prefix = indices[0]
    for k in indices[1:]:
        key = (prefix, k)
        if key in table:
            prefix = table[key]
            continue
        emit(prefix, size)
        if next_code < 4096:
            table[key] = next_code
            next_code += 1
            # the reader's table is one entry behind ours, so it widens its codes one
            # code later than the moment our next free code passes the current width
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear, size)
            table = {}
            next_code = end + 1
            size = min_code_size + 1
        prefix = k
    emit(prefix, size)
    emit(end, size)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def gif_file(width, height, palette, indices, transparent=None):
    assert len(palette) == 256
    out = bytearray(b"GIF89a")
    # global colour table present, 8 bits of colour resolution, 2^(7+1) entries
    out += struct.pack("<HHBBB", width, height, 0x80 | 0x70 | 0x07, 0, 0)
    out += b"".join(bytes(colour) for colour in palette)
    flags = 0x01 if transparent is not None else 0x00
    out += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, flags, 0, transparent or 0, 0)
    out += struct.pack("<BHHHHB", 0x2C, 0, 0, width, height, 0)
    out += bytes((8,)) + sub_blocks(lzw_encode(indices, 8))
    out += b"\x3B"
    return bytes(out)


def gif_opaque(canvas):
    palette, indices = median_cut(canvas.rgba8(), 256)
    palette += [(0, 0, 0)] * (256 - len(palette))
    return gif_file(canvas.width, canvas.height, palette, indices)


def gif_transparent(canvas, transparent_index=255, transparent_rgb=(240, 240, 240)):
    palette, indices = median_cut(canvas.rgba8(), transparent_index)
    palette += [(0, 0, 0)] * (transparent_index - len(palette))
    palette.append(transparent_rgb)
    palette += [(0, 0, 0)] * (256 - len(palette))
    indices = [transparent_index if i is None else i for i in indices]
    return gif_file(canvas.width, canvas.height, palette, indices, transparent_index)


# ---------------------------------------------------------------------------------------

FILES = [
    ("tv.ico", lambda: ico_8bit(picture_tv_icon())),
    ("form1.ico", lambda: ico_8bit(picture_form1())),
    ("form2.gif", lambda: gif_opaque(picture_form2())),
    ("startup.ico", lambda: ico_24bit(picture_startup())),
    ("image1.gif", lambda: gif_transparent(picture_image1())),
]


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, make in FILES:
        data = make()
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        print("%-12s %7d bytes" % (name, len(data)))


if __name__ == "__main__":
    main()
