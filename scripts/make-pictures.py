#!/usr/bin/python3
"""Draws every window picture of ORVEK Manager into resources/pictures.

The build only embeds the PNGs that this script wrote; run it again after a
change and commit its output. Needs Debian's python3-pil, fonts-dejavu-core and
fonts-dejavu-extra (the condensed face for button captions). Same fonts and
Pillow version give the same bytes.

    /usr/bin/python3 scripts/make-pictures.py [output folder]
"""

import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "resources", "pictures")

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
BOLD = FONT_DIR + "DejaVuSans-Bold.ttf"
CONDENSED_BOLD = FONT_DIR + "DejaVuSansCondensed-Bold.ttf"
REGULAR = FONT_DIR + "DejaVuSans.ttf"

SS = 4  # shapes are drawn this many times larger, then reduced: smooth edges

# One palette for every picture: charcoal panels, light grey ink, one accent per line.
BG_DEEP = (16, 17, 20)
BG_PANEL = (27, 28, 33)
BG_RAISED = (40, 41, 48)
BG_RAISED_TOP = (50, 51, 60)
BG_SUNKEN = (20, 21, 25)
EDGE = (58, 59, 69)
EDGE_LIGHT = (78, 79, 90)
INK = (226, 226, 232)
INK_DIM = (150, 150, 160)
INK_OFF = (86, 87, 96)
WHITE = (255, 255, 255)

LINES = {
    "tarqa": {"name": "TARQATRONE", "accent": (255, 92, 20), "light": (255, 140, 80), "dark": (176, 56, 8)},
    "morda": {"name": "MORDATRONE", "accent": (0, 200, 200), "light": (90, 226, 222), "dark": (0, 120, 116)},
}

MODELS = {
    1: ("tarqa", "PRAMVALE"),
    2: ("tarqa", "BROVANE"),
    3: ("tarqa", "CORVELLE"),
    4: ("tarqa", "ZENTAR"),
    5: ("morda", "MRD27"),
    6: ("morda", "MRDB4"),
}

written = []


def rgba(colour, alpha=255):
    if len(colour) == 4:
        return tuple(colour)
    return tuple(colour) + (alpha,)


def save(image, name):
    os.makedirs(OUT, exist_ok=True)
    image.save(os.path.join(OUT, name + ".png"), optimize=True)
    written.append((name, image.size))


# ---------------------------------------------------------------- drawing kit

class Picture:
    """A picture of w x h pixels. Shapes go through a supersampled layer;
    text is drawn at the final size so the font's hinting keeps it sharp."""

    def __init__(self, w, h, background=None):
        self.w, self.h = w, h
        self.image = Image.new("RGBA", (w, h), rgba(background) if background else (0, 0, 0, 0))

    def layer(self):
        canvas = Image.new("RGBA", (self.w * SS, self.h * SS), (0, 0, 0, 0))
        return canvas, ImageDraw.Draw(canvas)

    def merge(self, canvas):
        self.image.alpha_composite(canvas.resize((self.w, self.h), Image.LANCZOS))

    def shapes(self, draw_function):
        canvas, draw = self.layer()
        draw_function(Pen(draw))
        self.merge(canvas)

    def gradient_box(self, box, radius, top, bottom, outline=None, width=1.0):
        """A rounded box filled with a vertical gradient."""
        x0, y0, x1, y1 = box
        fill = Image.new("RGBA", (self.w * SS, self.h * SS), (0, 0, 0, 0))
        column = Image.new("RGBA", (1, max(1, int((y1 - y0) * SS))))
        for y in range(column.size[1]):
            t = y / max(1, column.size[1] - 1)
            column.putpixel((0, y), tuple(int(round(a + (b - a) * t)) for a, b in zip(rgba(top), rgba(bottom))))
        fill.paste(column.resize((max(1, int((x1 - x0) * SS)), column.size[1])), (int(x0 * SS), int(y0 * SS)))
        mask = Image.new("L", fill.size, 0)
        ImageDraw.Draw(mask).rounded_rectangle([x0 * SS, y0 * SS, x1 * SS - 1, y1 * SS - 1], radius * SS, fill=255)
        shaped = Image.new("RGBA", fill.size, (0, 0, 0, 0))
        shaped.paste(fill, (0, 0), mask)
        if outline is not None:
            inset = width * SS / 2
            ImageDraw.Draw(shaped).rounded_rectangle(
                [x0 * SS + inset, y0 * SS + inset, x1 * SS - inset - 1, y1 * SS - inset - 1],
                max(0, radius * SS - inset), outline=rgba(outline) if len(outline) == 3 else outline,
                width=max(1, int(round(width * SS))))
        self.merge(shaped)

    def text(self, xy, text, size, colour, font=BOLD, anchor="lm", max_width=None, tracking=0.0):
        """Draws text at its final size; squeezes it sideways to max_width when
        it would be wider, and spreads the letters by tracking pixels."""
        face = ImageFont.truetype(font, size)
        width = text_width(text, face, tracking)
        ascent, descent = face.getmetrics()
        strip = Image.new("RGBA", (int(math.ceil(width)) + 4, ascent + descent + 4), (0, 0, 0, 0))
        draw = ImageDraw.Draw(strip)
        x = 2.0
        for ch in text:
            draw.text((x, 2), ch, font=face, fill=rgba(colour) if len(colour) == 3 else colour)
            x += face.getlength(ch) + tracking
        if max_width is not None and width > max_width:
            strip = strip.resize((int(round(max_width)) + 4, strip.size[1]), Image.LANCZOS)
            width = max_width
        px, py = xy
        if anchor[0] == "m":
            px -= width / 2
        elif anchor[0] == "r":
            px -= width
        # Vertical anchor on the capital height, so words of capitals sit centred.
        cap = face.getbbox("H")
        cap_top, cap_bottom = cap[1], cap[3]
        if anchor[1] == "m":
            py -= cap_top + (cap_bottom - cap_top) / 2
        elif anchor[1] == "b":
            py -= cap_bottom
        else:
            py -= cap_top
        self.image.alpha_composite(strip, (int(round(px - 2)), int(round(py - 2))))


def text_width(text, face, tracking=0.0):
    return sum(face.getlength(ch) for ch in text) + tracking * max(0, len(text) - 1)


class Pen:
    """ImageDraw in picture coordinates (scaled by SS)."""

    def __init__(self, draw):
        self.draw = draw

    @staticmethod
    def s(values):
        return [v * SS for v in values]

    def line(self, points, colour, width, joint="curve"):
        self.draw.line(self.s([c for p in points for c in p]), fill=rgba(colour), width=int(round(width * SS)), joint=joint)
        r = width * SS / 2
        for x, y in (points[0], points[-1]):
            self.draw.ellipse([x * SS - r, y * SS - r, x * SS + r, y * SS + r], fill=rgba(colour))

    def polygon(self, points, colour):
        self.draw.polygon(self.s([c for p in points for c in p]), fill=rgba(colour) if len(colour) == 3 else colour)

    def box(self, box, colour=None, outline=None, width=1.0, radius=0.0):
        x0, y0, x1, y1 = box
        self.draw.rounded_rectangle([x0 * SS, y0 * SS, x1 * SS - 1, y1 * SS - 1], radius * SS,
                                    fill=(rgba(colour) if len(colour) == 3 else colour) if colour else None,
                                    outline=rgba(outline) if outline else None,
                                    width=int(round(width * SS)) if outline else 0)

    def circle(self, centre, radius, colour=None, outline=None, width=1.0):
        x, y = centre
        self.draw.ellipse([(x - radius) * SS, (y - radius) * SS, (x + radius) * SS, (y + radius) * SS],
                          fill=rgba(colour) if colour else None, outline=rgba(outline) if outline else None,
                          width=int(round(width * SS)) if outline else 0)

    def arc(self, centre, radius, start, end, colour, width):
        x, y = centre
        self.draw.arc([(x - radius) * SS, (y - radius) * SS, (x + radius) * SS, (y + radius) * SS],
                      start, end, fill=rgba(colour), width=int(round(width * SS)))


# ---------------------------------------------------------------- icons
# Each icon is drawn in a 24 x 24 grid that maps onto the given square.

class Grid:
    def __init__(self, pen, x, y, size, colour, stroke):
        self.pen, self.x, self.y, self.k = pen, x, y, size / 24.0
        self.colour, self.stroke = colour, stroke

    def p(self, gx, gy):
        return (self.x + gx * self.k, self.y + gy * self.k)

    def line(self, *points, width=None):
        self.pen.line([self.p(*q) for q in points], self.colour, (width or self.stroke))

    def poly(self, *points, colour=None):
        self.pen.polygon([self.p(*q) for q in points], colour or self.colour)

    def rect(self, x0, y0, x1, y1, fill=None, radius=1.5):
        a, b = self.p(x0, y0), self.p(x1, y1)
        self.pen.box((a[0], a[1], b[0], b[1]), colour=fill, outline=self.colour if fill is None else None,
                     width=self.stroke, radius=radius * self.k)

    def solid(self, x0, y0, x1, y1, colour=None, radius=0.0):
        a, b = self.p(x0, y0), self.p(x1, y1)
        self.pen.box((a[0], a[1], b[0], b[1]), colour=colour or self.colour, radius=radius * self.k)

    def circle(self, gx, gy, r, filled=False):
        c = self.p(gx, gy)
        if filled:
            self.pen.circle(c, r * self.k, colour=self.colour)
        else:
            self.pen.circle(c, r * self.k, outline=self.colour, width=self.stroke)

    def arc(self, gx, gy, r, start, end):
        self.pen.arc(self.p(gx, gy), r * self.k, start, end, self.colour, self.stroke)

    def arrow_head(self, tip, direction, size=4.5):
        tx, ty = tip
        dx, dy = direction
        length = math.hypot(dx, dy)
        dx, dy = dx / length, dy / length
        bx, by = tx - dx * size, ty - dy * size
        nx, ny = -dy * size * 0.75, dx * size * 0.75
        self.poly((tx + dx * 0.8, ty + dy * 0.8), (bx + nx, by + ny), (bx - nx, by - ny))


def icon_document(g, ox=0.0, oy=0.0, plus=True, backdrop=None):
    outline = [(5 + ox, 2 + oy), (14 + ox, 2 + oy), (19 + ox, 7 + oy), (19 + ox, 22 + oy), (5 + ox, 22 + oy), (5 + ox, 2 + oy)]
    if backdrop is not None:
        g.poly(*outline[:-1], colour=backdrop)
    g.line(*outline)
    g.line((14 + ox, 2 + oy), (14 + ox, 7 + oy), (19 + ox, 7 + oy))
    if plus:
        g.line((12 + ox, 11 + oy), (12 + ox, 19 + oy))
        g.line((8 + ox, 15 + oy), (16 + ox, 15 + oy))


def icon_new_single(g):
    icon_document(g)


def icon_new_multi(g, backdrop):
    icon_document(g, -2.5, -1.5, plus=False)
    icon_document(g, 2.5, 1.5, plus=True, backdrop=backdrop)


def icon_tray(g):
    g.line((3, 14), (3, 21), (21, 21), (21, 14))


def icon_import(g):
    icon_tray(g)
    g.line((12, 2), (12, 13))
    g.arrow_head((12, 16), (0, 1))


def icon_export(g):
    g.rect(2, 3, 15, 21)
    g.line((2, 9), (15, 9), width=g.stroke * 0.7)
    g.line((2, 15), (15, 15), width=g.stroke * 0.7)
    g.line((8.5, 3), (8.5, 21), width=g.stroke * 0.7)
    g.line((12, 12), (19, 12))
    g.arrow_head((23, 12), (1, 0))


def icon_rename(g):
    g.line((3, 21.5), (21, 21.5))
    g.poly((8.2, 13.2), (16.5, 4.9), (20.1, 8.5), (11.8, 16.8))
    g.poly((5.2, 19.8), (6.9, 14.5), (10.5, 18.1))


def icon_cut(g):
    g.circle(7, 18, 3.2)
    g.circle(17, 18, 3.2)
    g.line((9, 15.5), (17.5, 2.5))
    g.line((15, 15.5), (6.5, 2.5))


def icon_copy(g, backdrop):
    g.rect(3, 3, 15, 16)
    g.solid(8.2, 7.2, 21.8, 21.8, colour=backdrop, radius=1.5)
    g.rect(9, 8, 21, 21)


def icon_paste(g):
    g.rect(4, 4, 20, 22)
    g.solid(8.5, 2, 15.5, 6.5, radius=1)
    g.line((8, 11), (16, 11), width=g.stroke * 0.8)
    g.line((8, 15), (16, 15), width=g.stroke * 0.8)
    g.line((8, 19), (13, 19), width=g.stroke * 0.8)


def icon_delete(g):
    g.line((3, 6), (21, 6))
    g.line((9, 6), (9.5, 3), (14.5, 3), (15, 6))
    g.line((5.5, 6), (7, 22), (17, 22), (18.5, 6))
    g.line((10, 10), (10.3, 18.5), width=g.stroke * 0.8)
    g.line((14, 10), (13.7, 18.5), width=g.stroke * 0.8)


def icon_unit(g):
    g.rect(2, 14, 22, 22, radius=1.5)
    for x in (6, 9.5, 13, 16.5):
        g.solid(x, 17, x + 1.6, 22, radius=0)


def icon_backup(g):
    icon_unit(g)
    g.line((12, 1.5), (12, 8))
    g.arrow_head((12, 11.5), (0, 1))


def icon_restore(g):
    icon_unit(g)
    g.line((12, 11), (12, 4.5))
    g.arrow_head((12, 1), (0, -1))


def icon_refresh(g):
    g.arc(12, 12, 8, 200, 340)
    g.arc(12, 12, 8, 20, 160)
    g.arrow_head((19.8, 9.2), (0.3, 1), size=4)
    g.arrow_head((4.2, 14.8), (-0.3, -1), size=4)


def icon_update(g):
    g.rect(6, 6, 18, 18, radius=1.5)
    for t in (9, 12, 15):
        g.line((t, 2.5), (t, 5), width=g.stroke * 0.8)
        g.line((t, 19), (t, 21.5), width=g.stroke * 0.8)
        g.line((2.5, t), (5, t), width=g.stroke * 0.8)
        g.line((19, t), (21.5, t), width=g.stroke * 0.8)
    g.line((12, 15), (12, 11.5))
    g.arrow_head((12, 8.5), (0, -1), size=3.6)


def icon_computer(g):
    g.rect(3, 4, 21, 16, radius=1.5)
    g.line((12, 16), (12, 19.5))
    g.line((7, 20.5), (17, 20.5))


def icon_instrument(g):
    g.rect(1.5, 6, 22.5, 19, radius=1.5)
    for x in (6.5, 11.5, 16.5):
        g.line((x, 12), (x, 19), width=g.stroke * 0.7)
    for x in (5.3, 10.3, 15.3):
        g.solid(x, 12, x + 2.4, 16, radius=0)
    g.line((4, 9), (20, 9), width=g.stroke * 0.7)


TOOLBAR = [
    # name, caption, icon, width in the small set
    ("newsingle", "NEW SINGLE", icon_new_single, 76),
    ("newmulti", "NEW MULTI", icon_new_multi, 76),
    ("import", "IMPORT", icon_import, 76),
    ("export", "EXPORT", icon_export, 76),
    ("rename", "RENAME", icon_rename, 56),
    ("cut", "CUT", icon_cut, 56),
    ("copy", "COPY", icon_copy, 56),
    ("paste", "PASTE", icon_paste, 56),
    ("delete", "DELETE", icon_delete, 56),
    ("backup", "BACKUP", icon_backup, 56),
    ("restore", "RESTORE", icon_restore, 56),
    ("refresh", "REFRESH", icon_refresh, 56),
    ("update", "UPDATE", icon_update, 56),
]


def draw_icon(pen, function, x, y, size, colour, stroke, backdrop):
    grid = Grid(pen, x, y, size, colour, stroke)
    if function in (icon_new_multi, icon_copy):
        function(grid, backdrop)
    else:
        function(grid)


# ---------------------------------------------------------------- toolbar

def toolbar_button(function, caption, width, pressed, k):
    w, h = width * k, 70 * k
    pic = Picture(w, h)
    inset = 2 * k
    if pressed:
        top, bottom, edge, ink, shift = (18, 19, 23), (30, 31, 37), (120, 121, 134), WHITE, 1 * k
    else:
        top, bottom, edge, ink, shift = BG_RAISED_TOP, BG_RAISED, EDGE, INK, 0
    pic.gradient_box((inset, inset, w - inset, h - inset), 6 * k, top, bottom, outline=edge, width=1.0 * k)
    if not pressed:
        # A faint light edge along the top: the button stands out of the panel.
        pic.shapes(lambda pen: pen.line([(inset + 6 * k, inset + 1.2 * k), (w - inset - 6 * k, inset + 1.2 * k)],
                                        (92, 93, 106), 0.9 * k))
    icon_size = 28 * k
    backdrop = bottom if pressed else (46, 47, 55)
    pic.shapes(lambda pen: draw_icon(pen, function, (w - icon_size) / 2, 9 * k + shift, icon_size, ink,
                                     2.1 * k, backdrop))
    pic.text((w / 2, 53 * k + shift), caption, 12 * k, ink, font=CONDENSED_BOLD, anchor="mm",
             max_width=w - 10 * k, tracking=0.3 * k)
    return pic.image


def make_toolbar():
    for name, caption, function, width in TOOLBAR:
        for k, set_name in ((1, "small"), (2, "large")):
            for pressed in (False, True):
                state = "pressed" if pressed else "normal"
                save(toolbar_button(function, caption, width, pressed, k), "toolbar_%s_%s_%s" % (name, state, set_name))


# ---------------------------------------------------------------- main window and cover

def logo(pic, x, y, line, scale=1.0):
    """The wordmark: ORVEK, the line's name under an accent rule, MANAGER."""
    colours = LINES[line]
    pic.text((x, y), "ORVEK", int(round(28 * scale)), WHITE, font=BOLD, anchor="lt", tracking=1.5 * scale,
             max_width=118 * scale)
    rule_y = y + 30 * scale
    pic.shapes(lambda pen: pen.box((x, rule_y, x + 118 * scale, rule_y + 3 * scale), colour=colours["accent"],
                                   radius=1.5 * scale))
    pic.text((x, rule_y + 9 * scale), colours["name"], int(round(12 * scale)), colours["light"], font=BOLD,
             anchor="lt", tracking=1.6 * scale, max_width=118 * scale)
    pic.text((x, rule_y + 25 * scale), "MANAGER", int(round(10 * scale)), INK_DIM, font=BOLD, anchor="lt",
             tracking=3.2 * scale)


def well(pic, box, radius=7):
    """A recess in the panel that a control sits in."""
    pic.gradient_box(box, radius, (13, 14, 17), (20, 21, 25), outline=(44, 45, 53), width=1.0)


def main_window(line):
    colours = LINES[line]
    pic = Picture(1440, 900)
    pic.gradient_box((0, 0, 1440, 900), 0, (24, 25, 30), (14, 15, 18))
    # Header band with the controls and an accent rule under it.
    pic.gradient_box((0, 0, 1440, 100), 0, (38, 39, 46), (26, 27, 32))
    pic.shapes(lambda pen: (pen.box((0, 100, 1440, 101), colour=(8, 8, 10)),
                            pen.box((0, 101, 1440, 103), colour=colours["accent"] + (210,))))
    logo(pic, 31, 17, line)
    for box in ((163, 8, 323, 90), (343, 8, 417, 90), (431, 8, 747, 90), (751, 8, 1043, 90),
                (1047, 8, 1283, 90), (1301, 4, 1427, 90)):
        well(pic, box)
    # Two browser panes and the status line.
    for x in (42, 726):
        pic.gradient_box((x - 4, 110, x + 676, 830), 8, (32, 33, 39), (22, 23, 27), outline=EDGE, width=1.0)
        pic.shapes(lambda pen, x=x: pen.box((x + 2, 111, x + 670, 113), colour=colours["accent"] + (150,), radius=1))
        pic.gradient_box((x - 1, 199, x + 673, 831), 3, BG_DEEP, BG_DEEP, outline=(46, 47, 55), width=1.0)
    pic.gradient_box((44, 832, 1398, 869), 6, (13, 14, 17), (18, 19, 22), outline=(46, 47, 55), width=1.0)
    pic.text((1398, 884), "ORVEK MANAGER", 9, INK_OFF, font=BOLD, anchor="rm", tracking=2.5)
    return pic.image


def cover(line, window):
    pic = Picture(480, 300)
    pic.image.alpha_composite(window.resize((480, 300), Image.LANCZOS))
    pic.shapes(lambda pen: pen.box((0, 0, 480, 300), colour=(10, 10, 12, 200)))
    logo(pic, 240 - 59 * 1.4, 150 - 48, line, scale=1.4)
    # Four corner marks: the window is being resized.
    colour = LINES[line]["accent"]
    pic.shapes(lambda pen: [pen.line(points, colour, 3) for points in (
        [(14, 40), (14, 14), (40, 14)], [(440, 14), (466, 14), (466, 40)],
        [(14, 260), (14, 286), (40, 286)], [(440, 286), (466, 286), (466, 260)])])
    return pic.image


# ---------------------------------------------------------------- connect panel

def connect_pictures():
    lower = Picture(296, 88)
    lower.gradient_box((0, -12, 296, 88), 10, (12, 13, 16), (22, 23, 28), outline=EDGE, width=2)
    save(lower.image, "connect_lower")

    strip = Picture(148, 26)
    strip.gradient_box((0, 0, 148, 32), 5, BG_RAISED_TOP, (34, 35, 41), outline=EDGE, width=1)
    save(strip.image, "connect_strip")

    end = Picture(20, 26)
    end.gradient_box((-8, 0, 20, 32), 5, BG_RAISED_TOP, (34, 35, 41), outline=EDGE, width=1)
    end.shapes(lambda pen: (pen.box((0, 5, 1, 21), colour=EDGE_LIGHT),
                            pen.polygon([(5.5, 10.5), (14.5, 10.5), (10, 16)], INK)))
    save(end.image, "connect_strip_end")

    for line, colours in LINES.items():
        pic = Picture(148, 26)
        pic.shapes(lambda pen: pen.box((5, 8, 8, 18), colour=colours["accent"], radius=1))
        pic.text((13, 13), colours["name"], 12, colours["light"], font=BOLD, anchor="lm", tracking=0.6,
                 max_width=110)
        save(pic.image, "connect_line_" + line)


def model_picture(number, k):
    line, name = MODELS[number]
    colours = LINES[line]
    pic = Picture(148 * k, 44 * k)

    def unit(pen):
        x, y, w, h = 7 * k, 9 * k, 40 * k, 26 * k
        pen.box((x, y, x + w, y + h), colour=(44, 45, 53), outline=EDGE_LIGHT, width=1 * k, radius=3 * k)
        pen.box((x + 3 * k, y + 3 * k, x + w - 3 * k, y + 9 * k), colour=(20, 21, 25), radius=1 * k)
        for i in range(4):
            pen.circle((x + 7 * k + i * 8 * k, y + 6 * k), 1.6 * k, colour=colours["accent"] if i == 0 else INK_DIM)
        keys_top = y + 13 * k
        pen.box((x + 3 * k, keys_top, x + w - 3 * k, y + h - 3 * k), colour=(236, 236, 240), radius=0.6 * k)
        for i in range(1, 8):
            kx = x + 3 * k + i * (w - 6 * k) / 8
            pen.box((kx - 0.3 * k, keys_top, kx + 0.3 * k, y + h - 3 * k), colour=(120, 120, 128))
        for i in (1, 2, 4, 5, 6):
            kx = x + 3 * k + i * (w - 6 * k) / 8
            pen.box((kx - 1.4 * k, keys_top, kx + 1.4 * k, keys_top + 5 * k), colour=(24, 24, 28))

    pic.shapes(unit)
    pic.text((55 * k, 17 * k), name, 15 * k, WHITE, font=BOLD, anchor="lm", max_width=88 * k, tracking=0.4 * k)
    pic.shapes(lambda pen: pen.circle((57 * k, 31 * k), 2.2 * k, colour=(60, 200, 110)))
    pic.text((62 * k, 31 * k), "CONNECTED", 8 * k, INK_DIM, font=BOLD, anchor="lm", tracking=0.8 * k)
    return pic.image


def make_models():
    for number in MODELS:
        save(model_picture(number, 2), "model_%d_large" % number)
        save(model_picture(number, 1), "model_%d_small" % number)


# ---------------------------------------------------------------- switches

def indicator(colour, glow):
    pic = Picture(12, 16)
    pic.shapes(lambda pen: (pen.circle((5, 8), 5.5, colour=glow + (70,)) if glow else None,
                            pen.polygon([(2, 3), (10.5, 8), (2, 13)], colour)))
    return pic.image


def make_indicators():
    save(indicator(INK_OFF, None), "indicator_disabled")
    for line, colours in LINES.items():
        save(indicator(colours["light"], colours["accent"]), "indicator_" + line)


def mode_switch(k):
    pic = Picture(56 * k, 51 * k)
    pic.text((14 * k, 8 * k), "SINGLE", 11 * k, INK, font=CONDENSED_BOLD, anchor="lm", max_width=41 * k)
    pic.text((14 * k, 22 * k), "MULTI", 11 * k, INK, font=CONDENSED_BOLD, anchor="lm", max_width=41 * k)
    pic.shapes(lambda pen: pen.box((2 * k, 34 * k, 54 * k, 35 * k), colour=EDGE_LIGHT))
    pic.text((28 * k, 43 * k), "MODE", 9 * k, INK_DIM, font=BOLD, anchor="mm", tracking=1.5 * k)
    return pic.image


def view_switch(k):
    pic = Picture(84 * k, 30 * k)
    pic.text((15 * k, 8 * k), "TILES", 11 * k, INK, font=CONDENSED_BOLD, anchor="lm")
    pic.text((15 * k, 23 * k), "LIST", 11 * k, INK, font=CONDENSED_BOLD, anchor="lm")

    def glyphs(pen):
        for row in range(2):
            for col in range(3):
                x, y = (58 + col * 5) * k, (3.5 + row * 5) * k
                pen.box((x, y, x + 4 * k, y + 4 * k), colour=INK_DIM, radius=0.6 * k)
        for row in range(3):
            y = (18.5 + row * 3.2) * k
            pen.box((58 * k, y, 72 * k, y + 1.8 * k), colour=INK_DIM, radius=0.5 * k)

    pic.shapes(glyphs)
    return pic.image


def source_half(fill_top, fill_bottom, edge):
    pic = Picture(46, 28)
    pic.gradient_box((1, 1, 45, 27), 5, fill_top, fill_bottom, outline=edge, width=1)
    return pic.image


def source_symbol(function, colour):
    pic = Picture(46, 28)
    pic.shapes(lambda pen: draw_icon(pen, function, 12, 3, 22, colour, 1.9, None))
    return pic.image


def make_switches():
    save(mode_switch(1), "mode_switch_small")
    save(mode_switch(2), "mode_switch_large")
    save(view_switch(1), "view_switch_small")
    save(view_switch(2), "view_switch_large")
    save(source_half(BG_RAISED_TOP, BG_RAISED, EDGE), "source_plain")
    for line, colours in LINES.items():
        save(source_half(colours["accent"], colours["dark"], colours["light"]), "source_highlight_" + line)
    save(source_symbol(icon_computer, INK_DIM), "source_computer")
    save(source_symbol(icon_computer, WHITE), "source_computer_highlight")
    save(source_symbol(icon_instrument, INK_DIM), "source_instrument")
    save(source_symbol(icon_instrument, WHITE), "source_instrument_highlight")


# ---------------------------------------------------------------- small parts

def make_small_parts():
    close = Picture(20, 20)
    close.shapes(lambda pen: (pen.line([(5, 5), (15, 15)], (144, 144, 144), 2),
                              pen.line([(15, 5), (5, 15)], (144, 144, 144), 2)))
    save(close.image, "dialog_close")

    # Pane buttons carry black captions, so they are light. Twice the button size.
    for state, top, bottom, edge in (("normal", (218, 218, 222), (170, 170, 178), (110, 110, 118)),
                                     ("pressed", (150, 150, 158), (186, 186, 192), (90, 90, 98))):
        pic = Picture(136, 56)
        pic.gradient_box((2, 2, 134, 54), 8, top, bottom, outline=edge, width=2)
        save(pic.image, "pane_button_" + state)

    bar = Picture(290, 28)
    bar.gradient_box((0, 0, 290, 28), 3, (0, 0, 0), (8, 8, 10), outline=(74, 75, 84), width=1)
    save(bar.image, "colour_bar")

    # The tiles view's cells are one colour each.
    for name, size, colour in (("tile_number", (48, 72), (0x52, 0x52, 0x58)),
                               ("tile_name_editable", (116, 72), (0x36, 0x36, 0x3a)),
                               ("tile_name_readonly", (116, 72), (0xbe, 0xbe, 0xbe))):
        save(Image.new("RGBA", size, rgba(colour)), name)


def updater_background(line):
    colours = LINES[line]
    pic = Picture(1000, 500)
    pic.gradient_box((0, 0, 1000, 500), 0, (30, 31, 37), (15, 16, 19))
    pic.shapes(lambda pen: pen.box((0, 0, 1000, 4), colour=colours["accent"]))
    centres = [74 + 90 * n for n in range(5)]
    pic.shapes(lambda pen: pen.box((103, centres[0], 107, centres[-1]), colour=(48, 49, 58)))
    for n, y in enumerate(centres):
        pic.shapes(lambda pen, y=y: (pen.circle((105, y), 15, colour=(22, 23, 27), outline=colours["accent"], width=2.5)))
        pic.text((105, y), str(n + 1), 14, colours["light"], font=BOLD, anchor="mm")
    pic.gradient_box((215, 225, 910, 380), 8, (22, 23, 28, 160), (18, 19, 23, 160), outline=(48, 49, 58), width=1)
    pic.text((960, 476), "ORVEK " + colours["name"] + " UPDATER", 10, INK_OFF, font=BOLD, anchor="rm", tracking=2.5)
    return pic.image


# ---------------------------------------------------------------- all of it

def main():
    make_toolbar()
    for line in LINES:
        window = main_window(line)
        save(window, "window_" + line)
        save(cover(line, window), "cover_" + line)
        save(updater_background(line), "updater_" + line)
    connect_pictures()
    make_models()
    make_indicators()
    make_switches()
    make_small_parts()
    print("%d pictures written to %s" % (len(written), os.path.normpath(OUT)))


if __name__ == "__main__":
    main()
