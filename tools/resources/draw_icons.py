#!/usr/bin/python3
"""Draws the program's art as SVG files.

Writes one SVG per bitmap into resources/icons/, the bitmap list resources/icons/bitmaps.txt
(one "name file.png" line per bitmap, in the order of the resource document), the splash picture
resources/splash/splash.svg and the application icon resources/app/veilpix.svg.

The SVGs are committed; run this script again after changing a drawing:
    /usr/bin/python3 tools/resources/draw_icons.py

Style of the small icons: flat, drawn on a 24-unit grid, 2-pixel strokes at the output size
with round caps and joins, a light-grey line colour and one blue accent, and a faint dark halo
under every stroke so that the light lines still read on light backgrounds.
"""

import math
import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ICON_DIR = os.path.join(ROOT, "resources", "icons")
SPLASH_DIR = os.path.join(ROOT, "resources", "splash")
APP_DIR = os.path.join(ROOT, "resources", "app")

MAIN = "#aab0b8"      # line colour
ACCENT = "#3d9cf0"    # the one accent colour
HALO = "#16181c"      # under-stroke that keeps light lines readable on light themes
HALO_OPACITY = 0.5
HALO_PX = 1.0          # extra width of the halo, in output pixels
STROKE_PX = 2.0        # stroke width, in output pixels

# ---------------------------------------------------------------------------------------------
# Small-icon drawing: elements on a 24-unit grid.
# kind: "s" main stroke, "a" accent stroke, "f" main fill, "af" accent fill,
#       "w" thin main stroke (half width), "aw" thin accent stroke.
# ---------------------------------------------------------------------------------------------


def P(d, k="s", o=1.0, dash=None):
    return ("path", {"d": d}, k, o, dash)


def C(cx, cy, r, k="s", o=1.0, dash=None):
    return ("circle", {"cx": cx, "cy": cy, "r": r}, k, o, dash)


def E(cx, cy, rx, ry, k="s", o=1.0, dash=None):
    return ("ellipse", {"cx": cx, "cy": cy, "rx": rx, "ry": ry}, k, o, dash)


def R(x, y, w, h, rx=0, k="s", o=1.0, dash=None):
    return ("rect", {"x": x, "y": y, "width": w, "height": h, "rx": rx}, k, o, dash)


def L(x1, y1, x2, y2, k="s", o=1.0):
    return P("M%g %gL%g %g" % (x1, y1, x2, y2), k, o)


def fmt_attrs(attrs):
    return " ".join('%s="%s"' % (k, ("%g" % v) if isinstance(v, (int, float)) else v)
                    for k, v in attrs.items())


def element(tag, attrs, style):
    return "<%s %s %s/>" % (tag, fmt_attrs(attrs), style)


def icon_svg(size, elements, halo=True):
    """SVG text of a small icon of size (w, h) pixels drawn on the 24-unit grid."""
    w, h = size if isinstance(size, tuple) else (size, size)
    scale = 24.0 / max(w, h)             # grid units per pixel
    vbw, vbh = w * scale, h * scale
    ox, oy = (vbw - 24) / 2, (vbh - 24) / 2  # keep the drawing centred in non-square pictures
    sw = STROKE_PX * scale
    hw = HALO_PX * scale
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%g %g %g %g">'
           % (w, h, -ox if ox else 0, -oy if oy else 0, vbw, vbh)]
    out.append('<g fill="none" stroke-linecap="round" stroke-linejoin="round">')
    if halo:
        out.append('<g opacity="%g">' % HALO_OPACITY)
        for tag, attrs, k, o, dash in elements:
            width = sw / 2 if k in ("w", "aw") else sw
            if k in ("f", "af"):
                style = 'fill="%s" stroke="%s" stroke-width="%g"' % (HALO, HALO, hw)
            else:
                style = 'stroke="%s" stroke-width="%g"' % (HALO, width + hw)
            if dash:
                style += ' stroke-dasharray="%s"' % dash
            out.append(element(tag, attrs, style))
        out.append("</g>")
    for tag, attrs, k, o, dash in elements:
        colour = ACCENT if k in ("a", "af", "aw") else MAIN
        width = sw / 2 if k in ("w", "aw") else sw
        if k in ("f", "af"):
            style = 'fill="%s"' % colour
        else:
            style = 'stroke="%s" stroke-width="%g"' % (colour, width)
        if o != 1.0:
            style += ' opacity="%g"' % o
        if dash:
            style += ' stroke-dasharray="%s"' % dash
        out.append(element(tag, attrs, style))
    out.append("</g></svg>\n")
    return "\n".join(out)


# Shared parts -------------------------------------------------------------------------------

FOLDER = P("M3 7.5V18a1.5 1.5 0 0 0 1.5 1.5h15A1.5 1.5 0 0 0 21 18V9.5A1.5 1.5 0 0 0 19.5 8H12l-2-2.5H4.5A1.5 1.5 0 0 0 3 7z")


def arrow_head(x, y, direction, size=3.5, k="a"):
    """An open arrow head (chevron) with its tip at (x, y)."""
    dx, dy = {"r": (-1, 0), "l": (1, 0), "u": (0, 1), "d": (0, -1)}[direction]
    px, py = -dy, dx
    return P("M%g %gL%g %gL%g %g" % (x + size * (dx + px), y + size * (dy + py), x, y,
                                    x + size * (dx - px), y + size * (dy - py)), k)


def plus(cx, cy, r=3.5, k="a"):
    return P("M%g %gh%gM%g %gv%g" % (cx - r, cy, 2 * r, cx, cy - r, 2 * r), k)


def cross(cx, cy, r=3.5, k="a"):
    return P("M%g %gl%g %gM%g %gl%g %g" % (cx - r, cy - r, 2 * r, 2 * r, cx + r, cy - r, -2 * r, 2 * r), k)


def layer(y, k="s"):
    """A flat layer sheet seen at an angle, its centre at (12, y)."""
    return P("M12 %gl8 4-8 4-8-4z" % (y - 4), k)


def slash(k="a"):
    return L(4, 4, 20, 20, k)


def bookmark(x=12, k="s"):
    return P("M%g 3.5h9v17l-4.5-3.5-4.5 3.5z" % (x - 4.5), k)


def magnifier(cx=10.5, cy=10.5, r=6.5):
    d = r / math.sqrt(2)
    return [C(cx, cy, r), L(cx + d + 1, cy + d + 1, 20.5, 20.5)]


def face(cx, cy, r, k="s"):
    """A simple face: round head, two eyes, a smile."""
    return [C(cx, cy, r, k),
            C(cx - r * 0.38, cy - r * 0.15, r * 0.09, "f" if k == "s" else "af"),
            C(cx + r * 0.38, cy - r * 0.15, r * 0.09, "f" if k == "s" else "af"),
            P("M%g %gq%g %g %g 0" % (cx - r * 0.4, cy + r * 0.3, r * 0.4, r * 0.35, r * 0.8), k)]


def target_corners(k="s"):
    return P("M3 8V4.5A1.5 1.5 0 0 1 4.5 3H8M16 3h3.5A1.5 1.5 0 0 1 21 4.5V8M21 16v3.5a1.5 1.5 0 0 1-1.5 1.5H16M8 21H4.5A1.5 1.5 0 0 1 3 19.5V16", k)


def film(x, y, w, h, k="s"):
    """A film frame: a rectangle with perforations along the top and bottom."""
    parts = [R(x, y, w, h, 1.5, k)]
    holes = max(2, int(w / 4))
    for i in range(holes):
        hx = x + (i + 0.5) * w / holes
        parts.append(L(hx, y + 2.2, hx + 0.01, y + 2.2, "w" if k == "s" else "aw"))
        parts.append(L(hx, y + h - 2.2, hx + 0.01, y + h - 2.2, "w" if k == "s" else "aw"))
    return parts


def letters(text, x, y, h, k="s", gap=None, slant=0.0):
    """Strokes for capital letters, each h tall and 0.6 h wide, starting at (x, y) top-left."""
    w = 0.6 * h
    gap = 0.35 * h if gap is None else gap
    shapes = {
        "V": "M0 0L0.5 1L1 0", "E": "M1 0H0V1H1M0 0.5H0.8", "I": "M0 0V1",
        "L": "M0 0V1H1", "P": "M0 1V0H0.65A0.27 0.27 0 0 1 0.65 0.54H0",
        "X": "M0 0L1 1M1 0L0 1", "G": "M1 0.15A0.5 0.5 0 1 0 1 0.85V0.55H0.6",
        "F": "M1 0H0V1M0 0.5H0.8",
        "B": "M0 0V1H0.62A0.25 0.25 0 0 0 0.62 0.5H0M0 0H0.55A0.25 0.25 0 0 1 0.55 0.5",
        "A": "M0 1L0.5 0L1 1M0.2 0.62H0.8", "T": "M0 0H1M0.5 0V1",
    }
    out = []
    cx = x
    for ch in text:
        d = shapes[ch]
        # scale the unit letter to w x h (the arcs need their radii scaled too, kept simple)
        tokens = d.replace("M", " M ").replace("L", " L ").replace("H", " H ").replace("V", " V ") \
                  .replace("A", " A ").split()
        res, i, cmd = [], 0, None
        while i < len(tokens):
            t = tokens[i]
            if t in "MLHVA":
                cmd = t
                res.append(t)
                i += 1
                continue
            if cmd in ("M", "L"):
                px, py = float(t), float(tokens[i + 1])
                res.append("%g %g" % (cx + px * w + slant * (1 - py) * h, y + py * h))
                i += 2
            elif cmd == "H":
                res.append("%g" % (cx + float(t) * w))
                i += 1
            elif cmd == "V":
                res.append("%g" % (y + float(t) * h))
                i += 1
            elif cmd == "A":
                rx, ry, rot, la, sw_, ex, ey = tokens[i:i + 7]
                res.append("%g %g %s %s %s %g %g" % (float(rx) * h, float(ry) * h, rot, la, sw_,
                                                     cx + float(ex) * w, y + float(ey) * h))
                i += 7
        out.append(P(" ".join(res), k))
        cx += (0.0 if ch == "I" else w) + gap
    return out


# The icons ----------------------------------------------------------------------------------

def redo():
    return [P("M19 9.5H9.5a5.5 5.5 0 0 0 0 11H14"), arrow_head(19.5, 9.5, "r", 4)]


def undo():
    return [P("M5 9.5h9.5a5.5 5.5 0 0 1 0 11H10"), arrow_head(4.5, 9.5, "l", 4)]


def open_image():
    return [FOLDER, P("M7 17l3-3.5 2 2 2.5-3 3 4.5", "a")]


def open_video():
    return [FOLDER, P("M10 11.2v5.6l4.8-2.8z", "af"), P("M10 11.2v5.6l4.8-2.8z", "a")]


def open_sequence():
    return [FOLDER, R(7.5, 12.5, 5, 4, 0.5, "a"), R(12.5, 11, 4, 5.5, 0.5, "a")]


def save():
    return [P("M4.5 3.5h12l3 3v12.5a1.5 1.5 0 0 1-1.5 1.5h-13.5a1.5 1.5 0 0 1-1.5-1.5V5a1.5 1.5 0 0 1 1.5-1.5z"),
            P("M8 3.5v4.5h7V3.5"), R(7.5, 13, 9, 7.5, 1, "a")]


def about():
    return [C(12, 12, 9), L(12, 11, 12, 17, "a"), C(12, 7.5, 1.4, "af")]


def rocket():
    return [P("M12.5 16.5l-5-5C10 6 14.5 3.5 20.5 3.5c0 6-2.5 10.5-8 13z"),
            P("M8.5 10.5l-4 .5 3 -3.5 3 -.5M13.5 15.5l-.5 4 3.5-3 .5-3"),
            C(15.5, 8.5, 1.6, "a"), P("M6 16.5l-2.5 4 4-2.5", "a")]


def check_update():
    return [P("M19.5 12a7.5 7.5 0 1 1-2.2-5.3"), arrow_head(19.5, 5, "u", 0.01, "s"),
            P("M19.5 3.5v4h-4"), P("M12 8.5v6.5M9.2 12.4l2.8 2.8 2.8-2.8", "a")]


def youtube():
    return [R(2.5, 5.5, 19, 13, 4), P("M10 9v6l5-3z", "af")]


def beta_test_video():
    return [P("M9 3.5h6M10 3.5v6l-5.5 9a1.5 1.5 0 0 0 1.3 2h12.4a1.5 1.5 0 0 0 1.3-2l-5.5-9v-6"),
            P("M10.5 14v4.5l4-2.25z", "af")]


def facebook():
    return [R(3.5, 3.5, 17, 17, 4), P("M15.5 8h-1.5a2 2 0 0 0-2 2v10.5M9.5 13h5", "a")]


def version():
    return [P("M3.5 4.5v6.2l9.8 9.8 7.2-7.2-9.8-9.8H4.5a1 1 0 0 0-1 1z"), C(8, 8, 1.4, "af")]


def feedback():
    return [P("M4.5 4.5h15a1.5 1.5 0 0 1 1.5 1.5v9a1.5 1.5 0 0 1-1.5 1.5H10l-5 4v-4H4.5A1.5 1.5 0 0 1 3 15V6a1.5 1.5 0 0 1 1.5-1.5z"),
            C(8, 10.5, 1.3, "af"), C(12, 10.5, 1.3, "af"), C(16, 10.5, 1.3, "af")]


def copy_clip():
    return [R(8.5, 8.5, 12, 12, 1.5), P("M5 15.5H4.5a1 1 0 0 1-1-1v-10a1 1 0 0 1 1-1h10a1 1 0 0 1 1 1V5"),
            plus(14.5, 14.5, 2.8)]


def paste_clip():
    return [P("M8 5H6a1.5 1.5 0 0 0-1.5 1.5v13A1.5 1.5 0 0 0 6 21h12a1.5 1.5 0 0 0 1.5-1.5v-13A1.5 1.5 0 0 0 18 5h-2"),
            R(8.5, 3, 7, 4, 1), P("M12 10.5v7M9 14.5l3 3 3-3", "a")]


def debug():
    return [E(12, 14, 5, 6.5), P("M9 7.5a3 3 0 0 1 6 0", "a"), L(12, 9.5, 12, 20, "w"),
            P("M7 11.5H3.5M7 15.5H3M7.5 19l-3 2M17 11.5h3.5M17 15.5h3.5M16.5 19l3 2"),
            P("M9.5 5l-1.5-2M14.5 5l1.5-2", "a")]


def exit_icon():
    return [P("M13.5 3.5H5.5A1.5 1.5 0 0 0 4 5v14a1.5 1.5 0 0 0 1.5 1.5h8"),
            L(9.5, 12, 20.5, 12, "a"), arrow_head(20.5, 12, "r", 3.5)]


def close_icon():
    return [R(3.5, 3.5, 17, 17, 3), cross(12, 12, 4, "a")]


def lock():
    return [R(4.5, 10.5, 15, 10, 2), P("M8 10.5V8a4 4 0 0 1 8 0v2.5"), L(12, 14.5, 12, 16.5, "a")]


def unlock():
    return [R(4.5, 10.5, 15, 10, 2), P("M8 10.5V7.5a4 4 0 0 1 7.8-1.2"), L(12, 14.5, 12, 16.5, "a")]


EYE = P("M2 12s3.6-6.5 10-6.5S22 12 22 12s-3.6 6.5-10 6.5S2 12 2 12z")


def visible():
    return [EYE, C(12, 12, 3, "af")]


def hidden():
    return [EYE, C(12, 12, 3, "s"), L(4, 4, 20, 20, "a")]


SPLINE = [P("M4 18C7 6 15 20 20 6"), R(2.5, 16.5, 3, 3, 0.5, "af"), R(18.5, 4.5, 3, 3, 0.5, "af"),
          L(7, 7, 4, 18, "aw"), C(7, 7, 1.2, "af")]


def show_spline():
    return list(SPLINE)


def hide_spline():
    return [P("M4 18C7 6 15 20 20 6"), R(2.5, 16.5, 3, 3, 0.5, "af"), R(18.5, 4.5, 3, 3, 0.5, "af"),
            L(3, 3, 21, 21, "s")]


def reset():
    return [P("M5 12a7 7 0 1 0 2.1-5"), P("M4.5 3.5V8h4.5"), C(12, 12, 1.8, "af")]


def trash():
    return [L(3.5, 6.5, 20.5, 6.5), P("M9 6.5V4h6v2.5"), P("M5.5 6.5l1 13.5a1.5 1.5 0 0 0 1.5 1.5h8a1.5 1.5 0 0 0 1.5-1.5l1-13.5"),
            P("M10 10.5v7M14 10.5v7", "a")]


def select_all():
    return [R(3.5, 3.5, 17, 17, 1, "s", dash="3.2 3.2"), R(8, 8, 8, 8, 1, "af", 0.85)]


def interpolate():
    # two key frames and the frames made between them
    return [P("M5.5 8.5l3.5 3.5-3.5 3.5L2 12z", "f"), P("M18.5 8.5l3.5 3.5-3.5 3.5L15 12z", "f"),
            L(10.5, 12, 13.5, 12, "a")]


def new_layer():
    return [layer(14), P("M4 17.5l8 4 8-4"), plus(18.5, 5.5, 3)]


def new_background_layer():
    return [P("M12 6l8 4-8 4-8-4z", "af"), P("M4 14l8 4 8-4"), P("M4 18l8 4 8-4", "w")]


def duplicate_layer():
    return [P("M12 3l8 4-8 4-8-4z"), P("M12 11l8 4-8 4-8-4z", "a")]


def layer_up():
    return [P("M12 12l8 4-8 4-8-4z"), L(12, 3, 12, 10, "a"), arrow_head(12, 3, "u", 3.2)]


def layer_down():
    return [P("M12 12l8 4-8 4-8-4z"), L(12, 2.5, 12, 9.5, "a"), arrow_head(12, 9.5, "d", 3.2)]


def bookmark_icon():
    return [P("M7.5 3.5h9v17l-4.5-3.5-4.5 3.5z", "af"), P("M7.5 3.5h9v17l-4.5-3.5-4.5 3.5z", "a")]


def bookmark_next():
    return [bookmark(9), L(15.5, 12, 21.5, 12, "a"), arrow_head(21.5, 12, "r", 3)]


def bookmark_previous():
    return [bookmark(15), L(2.5, 12, 8.5, 12, "a"), arrow_head(2.5, 12, "l", 3)]


def bookmark_delete():
    return [bookmark(9), cross(18, 12, 3)]


def button_detect():
    return [target_corners("a")] + face(12, 12, 5.5)


def zoom_fit():
    return [P("M3.5 8.5v-5h5M15.5 3.5h5v5M20.5 15.5v5h-5M8.5 20.5h-5v-5"), R(8, 8, 8, 8, 1, "a")]


def center_cursor():
    return [C(12, 12, 6.5), P("M12 2.5v4M12 17.5v4M2.5 12h4M17.5 12h4"), C(12, 12, 1.6, "af")]


def delete_mask():
    return [E(10.5, 12, 7.5, 6, "af", 0.55), E(10.5, 12, 7.5, 6, "a"), cross(18.5, 17.5, 2.8, "s")]


def layer_info():
    return [layer(9), P("M4 13l8 4 8-4"), C(18.5, 18.5, 3.5, "af"), L(18.5, 17.7, 18.5, 20, "s")]


def help_icon():
    return [C(12, 12, 9), P("M9.3 9.3a2.8 2.8 0 1 1 3.9 2.6c-.8.3-1.2 1-1.2 1.8v.5", "a"), C(12, 17, 1.3, "af")]


def shortcuts():
    return [R(2.5, 6, 19, 12, 2), P("M6.5 10h0M10 10h0M14 10h0M17.5 10h0"), L(8, 14.3, 16, 14.3, "a")]


def cite():
    # two opening quotation marks: a round head with a tail
    return [C(7.5, 9.5, 2.8, "f"), P("M10.3 9.5c0 4-2 6.5-5 8", "s"),
            C(16.5, 9.5, 2.8, "af"), P("M19.3 9.5c0 4-2 6.5-5 8", "a")]


def view_masks():
    return [E(12, 12, 6.5, 8.5, "af", 0.6), E(12, 12, 6.5, 8.5, "a"), R(2.5, 2.5, 19, 19, 2)]


def mosaic(x, y, n, cell, k="af"):
    out = []
    shades = [1.0, 0.55, 0.8, 0.4, 0.7, 0.95, 0.5, 0.85, 0.6]
    for j in range(n):
        for i in range(n):
            out.append(R(x + i * cell, y + j * cell, cell - 0.6, cell - 0.6, 0.4, k, shades[(i + j * n) % 9]))
    return out


def view_effects():
    return [R(2.5, 2.5, 19, 19, 2)] + mosaic(6, 6, 3, 4)


def view_effects_and_masks():
    return [R(2.5, 2.5, 19, 19, 2), E(12, 12, 6, 7.5, "a")] + mosaic(8, 8, 2, 4)


def screen_size():
    return [R(2.5, 4, 19, 13, 1.5), L(8, 21, 16, 21), L(12, 17, 12, 21),
            P("M6.5 10V7.5H9M15 7.5h2.5V10M17.5 11v2.5H15M9 13.5H6.5V11", "a")]


def brush():
    return [L(20.5, 3.5, 12, 12), P("M11.5 12.5c-3.2-.4-5 1.6-5.2 4.1-.1 1.7-1.1 2.9-2.8 3.4 4.2 1.6 9.6.4 9.6-4.2z", "af")]


def track(kind):
    parts = [target_corners("s")]
    if kind == "forward":
        parts += [P("M8 8.5v7l6-3.5z", "af"), L(16.5, 8.5, 16.5, 15.5, "a")]
        parts = [target_corners("s"), P("M9 8v8l6.5-4z", "af")]
    elif kind == "backward":
        parts = [target_corners("s"), P("M15 8v8l-6.5-4z", "af")]
    elif kind == "stop":
        parts = [target_corners("s"), R(8.5, 8.5, 7, 7, 1, "af")]
    elif kind == "one":
        parts = [target_corners("s"), P("M8 8.5v7l5.5-3.5z", "af"), L(16, 8.5, 16, 15.5, "a")]
    elif kind == "track":
        parts = [target_corners("s"), C(12, 12, 3.5, "af"), C(12, 12, 6, "a")]
    return parts


def pen():
    return [P("M15.5 4.5l4 4L9 19l-5 1 1-5z"), L(13, 7, 17, 11, "a")]


def move_resize():
    return [P("M12 3v18M3 12h18"), arrow_head(12, 3, "u", 3, "a"), arrow_head(12, 21, "d", 3, "a"),
            arrow_head(3, 12, "l", 3, "a"), arrow_head(21, 12, "r", 3, "a")]


def star(cx, cy, r, k="af"):
    pts = []
    for i in range(8):
        rr = r if i % 2 == 0 else r * 0.35
        a = math.pi / 4 * i - math.pi / 2
        pts.append("%g %g" % (cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return P("M" + "L".join(pts) + "z", k)


def magic_wand():
    return [L(3.5, 20.5, 14, 10), star(17, 7, 4.5), star(8, 5, 2.4), star(19.5, 16, 2.4)]


def new_square():
    return [R(3.5, 6.5, 12, 12, 1.5), plus(18, 6, 3)]


def new_circle():
    return [C(10, 13, 6.5), plus(18, 6, 3)]


def new_face_roi():
    return [R(3, 6, 13, 14, 1.5)] + face(9.5, 13, 4) + [plus(19, 5, 3)]


def new_face_mask():
    return [E(10, 13.5, 6, 7.5, "af", 0.6), E(10, 13.5, 6, 7.5, "a"), plus(19, 5, 3, "s")]


def simplify_light():
    return [P("M3 17l2.5-5 2 2.5 2-6 2.5 4 2-5 2.5 5 2-3 2.5 5", "w"), P("M3 17l4.5-6.5 5.5 1 4.5-4 4.5 7", "a")]


def simplify_strong():
    return [P("M3 17l2.5-5 2 2.5 2-6 2.5 4 2-5 2.5 5 2-3 2.5 5", "w"), P("M3 17L12 7l9 9", "a")]


def rotation():
    return [R(8, 8, 8, 8, 1, "a"), P("M20 12a8 8 0 1 1-2.3-5.7"), P("M18 2.5v4.3h-4.3")]


def dilation():
    return [C(12, 12, 3.5, "af"), P("M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3"),
            arrow_head(12, 2.5, "u", 2.2, "s"), arrow_head(12, 21.5, "d", 2.2, "s"),
            arrow_head(2.5, 12, "l", 2.2, "s"), arrow_head(21.5, 12, "r", 2.2, "s")]


def erosion():
    return [C(12, 12, 3, "af"), P("M12 2.5v4.5M12 17v4.5M2.5 12H7M17 12h4.5"),
            arrow_head(12, 7, "d", 2.2, "s"), arrow_head(12, 17, "u", 2.2, "s"),
            arrow_head(7, 12, "r", 2.2, "s"), arrow_head(17, 12, "l", 2.2, "s")]


def first_frame():
    return [L(5, 6, 5, 18), P("M12 6v12l-6-6z", "f"), P("M19 6v12l-6-6z", "af")]


def last_frame():
    return [L(19, 6, 19, 18), P("M12 6v12l6-6z", "f"), P("M5 6v12l6-6z", "af")]


def previous_frame():
    return [L(7, 6, 7, 18), P("M17.5 6v12L9 12z", "af")]


def next_frame():
    return [L(17, 6, 17, 18), P("M6.5 6v12L15 12z", "af")]


def play():
    return [P("M7 4.5v15l12-7.5z", "af"), P("M7 4.5v15l12-7.5z", "a")]


def pause():
    return [R(6, 5, 4, 14, 1, "af"), R(14, 5, 4, 14, 1, "af")]


def magnetic_pen():
    return [P("M15.5 4.5l4 4L9 19l-5 1 1-5z"), P("M2.5 3.5v3a3 3 0 0 0 6 0v-3", "a")]


def show_spline_panel():
    return [R(2.5, 3.5, 19, 17, 2), L(8.5, 3.5, 8.5, 20.5), P("M11.5 16.5c1.5-6 4-1 7-8", "a")]


def chevron_right(k):
    return [P("M5 5l7 7-7 7", k)]


def selected_background():
    return [R(1.5, 1.5, 21, 21, 3.5, "af", 0.3), R(1.5, 1.5, 21, 21, 3.5, "aw")]


def picture(x, y, w, h, k="s"):
    return [R(x, y, w, h, 1.5, k), P("M%g %gl%g %g %g %g %g %g %g %g" % (x + 2, y + h - 2, w * 0.25, -h * 0.35, w * 0.12, h * 0.15,
                                                                        w * 0.18, -h * 0.25, w * 0.3 - 2, h * 0.45), "a"),
            C(x + w * 0.72, y + h * 0.3, 1.2, "af")]


def export_arrow():
    return [L(17.5, 6.5, 22, 2, "a"), P("M17.5 2H22v4.5", "a")]


def export_image():
    return picture(2.5, 6, 15, 14) + export_arrow()


def export_gif():
    return [R(2.5, 5, 19, 14, 2)] + letters("GIF", 5.5, 9, 6, "a", gap=1.6)


def export_gif_small():
    # a frame with a looping arrow: an animation that plays round
    return [R(2.5, 4.5, 19, 15, 2), P("M15.5 12a3.5 3.5 0 1 1-1-2.5", "a"), P("M15.5 7.5v2.5H13", "a")]


def export_video():
    return film(2.5, 7, 14, 12) + [P("M7.5 10.5v5l4-2.5z", "af")] + export_arrow()


def export_instagram():
    return [R(3.5, 3.5, 17, 17, 5), C(12, 12, 4, "a"), C(16.8, 7.2, 1, "af")]


def export_facebook():
    return [C(12, 12, 9), P("M15 7.5h-1.5a2 2 0 0 0-2 2V21M9 12.5h5", "a")]


def export_tiktok():
    return [P("M13 3.5v11.5a3.8 3.8 0 1 1-3.8-3.8"), P("M13 3.5c.5 2.8 2.4 4.6 5 5", "a")]


def export_snapchat():
    return [P("M12 3.5c-3.3 0-5.2 2.4-5.2 5.6v2.4l-2 .6 2 1.4c-.8 2.3-2.3 3.6-4.3 4.3 1 .8 2.3.9 3 1.2.4 1.4 1.6 1.4 3 1.1 1.2.9 2.4 1.4 3.5 1.4s2.3-.5 3.5-1.4c1.4.3 2.6.3 3-1.1.7-.3 2-.4 3-1.2-2-.7-3.5-2-4.3-4.3l2-1.4-2-.6V9.1c0-3.2-1.9-5.6-5.2-5.6z"),
            C(10, 9, 0.9, "af"), C(14, 9, 0.9, "af")]


def bold():
    return letters("B", 7.5, 5, 14, "s")


def italic():
    return [P("M10 5h8M6 19h8M14.5 5l-5 14"), L(6, 21.5, 18, 21.5, "aw")]


def eye_dropper():
    return [P("M13.5 6.5l4 4-9 9H4.5V15.5z"), P("M12 5l7 7M15.5 8.5l2.5-2.5a2.1 2.1 0 0 0-3-3l-2.5 2.5", "a")]


def resize_grip():
    return [L(20, 8, 8, 20), L(20, 14, 14, 20), L(20, 20, 20, 20.01, "a")]


def copy_paste_effects():
    return [R(3.5, 8.5, 12, 12, 1.5), star(17, 7, 5)]


def reset_layer():
    return [P("M12 8.5l5.5 3-5.5 3-5.5-3z", "af"), P("M4.5 12a7.5 7.5 0 1 0 2.2-5.3"), P("M4.5 3v4.5H9")]


def software_mode():
    return [R(6.5, 6.5, 11, 11, 1.5), R(9.5, 9.5, 5, 5, 0.5, "af"),
            P("M9.5 3v3.5M14.5 3v3.5M9.5 17.5V21M14.5 17.5V21M3 9.5h3.5M3 14.5h3.5M17.5 9.5H21M17.5 14.5H21")]


def fold():
    return [P("M6 13l6-6 6 6"), P("M6 19l6-6 6 6", "a")]


def unfold():
    return [P("M6 5l6 6 6-6"), P("M6 11l6 6 6-6", "a")]


def previous():
    return [P("M15 4.5L7.5 12l7.5 7.5")]


def next_icon():
    return [P("M9 4.5l7.5 7.5L9 19.5")]


def load_file():
    return [P("M3 7.5V18a1.5 1.5 0 0 0 1.5 1.5h15A1.5 1.5 0 0 0 21 18V9.5A1.5 1.5 0 0 0 19.5 8H12l-2-2.5H4.5A1.5 1.5 0 0 0 3 7z"),
            P("M12 10.5v6.5M9.2 14.2l2.8 2.8 2.8-2.8", "a")]


def process_file():
    out = []
    teeth = 8
    pts = []
    for i in range(teeth * 2):
        a = math.pi * i / teeth
        r1 = 8.5 if i % 2 == 0 else 6.8
        pts.append("%.2f %.2f" % (12 + r1 * math.cos(a - 0.18), 12 + r1 * math.sin(a - 0.18)))
        pts.append("%.2f %.2f" % (12 + r1 * math.cos(a + 0.18), 12 + r1 * math.sin(a + 0.18)))
    out.append(P("M" + "L".join(pts) + "z"))
    out += face(12, 12, 3.6, "a")[:1]
    out.append(C(12, 12, 1.2, "af"))
    return out


def export_file():
    return [P("M13.5 3.5H6.5A1.5 1.5 0 0 0 5 5v14a1.5 1.5 0 0 0 1.5 1.5h11A1.5 1.5 0 0 0 19 19V9z"), P("M13.5 3.5V9H19"),
            P("M12 18v-6.5M9.2 14.3l2.8-2.8 2.8 2.8", "a")]


def icon_close():
    # drawn without the halo in a mid grey: it sits on the title bar of every theme and on the
    # accent colour while hovered
    return [cross(12, 12, 7.5, "s")]


def font_dialog_1():
    return letters("A", 4, 4, 13, "s") + [L(4, 20.5, 20, 20.5, "a")]


def font_dialog_2():
    return letters("T", 3, 5, 13, "s") + [P("M18 4.5v15", "a"), arrow_head(18, 4.5, "u", 2.5), arrow_head(18, 19.5, "d", 2.5)]


def align(which):
    lines = [(4, 20), (4, 14), (4, 20), (4, 12)]
    out = []
    for i, (a, b) in enumerate(lines):
        w = b - a
        if which == "left":
            x1 = 4
        elif which == "center":
            x1 = 12 - w / 2
        else:
            x1 = 20 - w
        out.append(L(x1, 5 + i * 4.6, x1 + w, 5 + i * 4.6, "a" if i % 2 else "s"))
    return out


def submenu_popup():
    return [P("M8 5l8 7-8 7z", "f")]


def zoom(sign):
    parts = magnifier()
    parts.append(L(7.5, 10.5, 13.5, 10.5, "a"))
    if sign > 0:
        parts.append(L(10.5, 7.5, 10.5, 13.5, "a"))
    return parts


# Pictures with their own canvas ---------------------------------------------------------------

def logo_svg(size, face_col=MAIN, veil_col=ACCENT, background=None):
    """The Veilpix mark: a face whose right half hides behind a veil of pixels."""
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 64 64">' % (size, size)]
    sw = max(2.0 * 64 / size, 3.2) if size < 40 else 3.6
    if background:
        out.append('<rect x="2" y="2" width="60" height="60" rx="14" fill="%s"/>' % background)
    out.append('<defs><clipPath id="half"><rect x="32" y="0" width="32" height="64"/></clipPath>'
               '<clipPath id="head"><ellipse cx="32" cy="32" rx="19" ry="23"/></clipPath></defs>')
    # the veiled half: a mosaic clipped to the head
    shades = [1.0, 0.55, 0.85, 0.4, 0.7, 0.95, 0.5, 0.8, 0.62, 0.9, 0.45, 0.75]
    cells = []
    cell = 7.0 if size >= 40 else 9.0
    n = 0
    y = 7.0
    while y < 57:
        x = 32.0
        while x < 52:
            cells.append('<rect x="%g" y="%g" width="%g" height="%g" fill="%s" opacity="%g"/>'
                         % (x + 0.6, y + 0.6, cell - 1.2, cell - 1.2, veil_col, shades[n % len(shades)]))
            n += 1
            x += cell
        y += cell
    out.append('<g clip-path="url(#head)">' + "".join(cells) + "</g>")
    out.append('<g fill="none" stroke="%s" stroke-width="%g" stroke-linecap="round" stroke-linejoin="round">' % (face_col, sw))
    # left half of the head outline, the eye, half a smile, the eyebrow
    out.append('<path d="M32 9A19 23 0 0 0 32 55"/>')
    out.append('<path d="M23 40q4 4.5 9 4.5"/>')
    out.append('<path d="M20.5 24.5q3.5-3 7.5-1"/>')
    out.append('</g>')
    out.append('<circle cx="24.5" cy="30.5" r="%g" fill="%s"/>' % (sw * 0.75, face_col))
    # the veil edge
    out.append('<path d="M32 7v50" stroke="%s" stroke-width="%g" stroke-linecap="round" fill="none"/>' % (veil_col, sw * 0.8))
    out.append("</svg>\n")
    return "\n".join(out)


def title_bar_svg():
    # The same mark, reduced to what reads at 13 pixels.
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="13" height="13" viewBox="0 0 13 13">\n'
            '<defs><clipPath id="h"><ellipse cx="6.5" cy="6.5" rx="5" ry="5.8"/></clipPath></defs>\n'
            '<g clip-path="url(#h)">'
            '<rect x="6.5" y="0.5" width="2.6" height="3" fill="%s"/>'
            '<rect x="9.3" y="0.5" width="2.6" height="3" fill="%s" opacity="0.55"/>'
            '<rect x="6.5" y="3.7" width="2.6" height="3" fill="%s" opacity="0.6"/>'
            '<rect x="9.3" y="3.7" width="2.6" height="3" fill="%s"/>'
            '<rect x="6.5" y="6.9" width="2.6" height="3" fill="%s"/>'
            '<rect x="9.3" y="6.9" width="2.6" height="3" fill="%s" opacity="0.5"/>'
            '<rect x="6.5" y="10.1" width="2.6" height="3" fill="%s" opacity="0.7"/>'
            '<rect x="9.3" y="10.1" width="2.6" height="3" fill="%s"/>'
            '</g>\n'
            '<path d="M6.5 0.9A5 5.8 0 0 0 6.5 12.1" fill="none" stroke="%s" stroke-width="1.4" stroke-linecap="round"/>\n'
            '<circle cx="4.4" cy="5.6" r="0.9" fill="%s"/>\n'
            '</svg>\n') % ((ACCENT,) * 8 + (MAIN, MAIN))


def drag_file_svg():
    # Drawn in one colour: the player recolours every pixel, keeping only the alpha.
    c = "#ffffff"
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">\n'
            '<g fill="none" stroke="%s" stroke-linecap="round" stroke-linejoin="round">\n'
            '<rect x="6" y="6" width="116" height="116" rx="14" stroke-width="3" stroke-dasharray="10 8" opacity="0.55"/>\n'
            '<path d="M44 22h28l16 16v44a4 4 0 0 1-4 4H44a4 4 0 0 1-4-4V26a4 4 0 0 1 4-4z" stroke-width="4"/>\n'
            '<path d="M72 22v16h16" stroke-width="4"/>\n'
            '<path d="M56 48v20l16-10z" fill="%s" stroke-width="3"/>\n'
            '<path d="M64 92v18M55 101l9 9 9-9" stroke-width="5"/>\n'
            '</g>\n</svg>\n') % (c, c)


def empty_svg():
    return '<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100"/>\n'


# Theme colours: window background, dark background, special colour, text, disabled background,
# sash, slider bar, slider thumb.
THEMES = {
    "Dark": dict(win=(53, 53, 53), dark=(30, 30, 30), special=(102, 185, 255), text=(220, 220, 220),
                 disabled=(73, 73, 73), sash=(79, 79, 79), bar=(130, 130, 130), thumb=(180, 180, 180),
                 grid=(60, 60, 60), canvas=(0, 0, 0)),
    "Light": dict(win=(230, 230, 230), dark=(190, 190, 190), special=(98, 40, 12), text=(0, 0, 0),
                  disabled=(220, 220, 220), sash=(176, 176, 176), bar=(125, 125, 125), thumb=(75, 75, 75),
                  grid=(160, 160, 160), canvas=(255, 255, 255)),
    "Red": dict(win=(103, 38, 48), dark=(61, 20, 20), special=(255, 162, 145), text=(220, 220, 220),
                disabled=(123, 58, 68), sash=(150, 40, 60), bar=(150, 120, 120), thumb=(238, 221, 192),
                grid=(80, 40, 40), canvas=(0, 0, 0)),
    "Cocoa": dict(win=(83, 53, 53), dark=(60, 30, 30), special=(186, 128, 119), text=(250, 220, 220),
                  disabled=(103, 73, 73), sash=(109, 79, 79), bar=(160, 130, 130), thumb=(210, 180, 180),
                  grid=(90, 60, 60), canvas=(30, 0, 0)),
}


def rgb(c, a=None):
    return "rgb(%d,%d,%d)" % c


def theme_svg(name):
    t = THEMES[name]
    W, H = 400, 270
    s = []
    s.append('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % (W, H, W, H))
    # window frame
    s.append('<rect x="0" y="0" width="%d" height="%d" fill="%s"/>' % (W, H, rgb(t["win"])))
    # title bar with the mark and title strokes, and a close box
    s.append('<rect x="0" y="0" width="%d" height="18" fill="%s"/>' % (W, rgb(t["dark"])))
    s.append('<circle cx="10" cy="9" r="4.5" fill="none" stroke="%s" stroke-width="1.5"/>' % rgb(t["text"]))
    s.append('<rect x="10" y="4.5" width="4.5" height="9" fill="%s"/>' % rgb(t["special"]))
    s.append('<rect x="22" y="7" width="70" height="4" rx="2" fill="%s"/>' % rgb(t["text"]))
    s.append('<path d="M386 5l8 8M394 5l-8 8" stroke="%s" stroke-width="1.6" stroke-linecap="round"/>' % rgb(t["text"]))
    # menu bar
    s.append('<rect x="0" y="18" width="%d" height="16" fill="%s"/>' % (W, rgb(t["win"])))
    for i, w in enumerate((22, 34, 14)):
        s.append('<rect x="%d" y="24" width="%d" height="4" rx="2" fill="%s"/>' % (10 + i * 48, w, rgb(t["text"])))
    # tool panel on the left
    s.append('<rect x="0" y="34" width="96" height="%d" fill="%s"/>' % (H - 34, rgb(t["win"])))
    s.append('<rect x="96" y="34" width="3" height="%d" fill="%s"/>' % (H - 34, rgb(t["sash"])))
    s.append('<rect x="13" y="44" width="70" height="40" rx="4" fill="%s" stroke="%s" stroke-width="1.5"/>'
             % (rgb(t["dark"]), rgb(t["special"])))
    s.append('<path d="M34 58v12M28 64l6 6 6-6" fill="none" stroke="%s" stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round"/>'
             % rgb(t["special"]))
    s.append('<rect x="46" y="60" width="26" height="4" rx="2" fill="%s"/>' % rgb(t["text"]))
    # radio buttons
    for i in range(3):
        y = 100 + i * 16
        s.append('<circle cx="20" cy="%d" r="5" fill="none" stroke="%s" stroke-width="1.5"/>' % (y, rgb(t["thumb"])))
        if i == 1:
            s.append('<circle cx="20" cy="%d" r="2.5" fill="%s"/>' % (y, rgb(t["special"])))
        s.append('<rect x="31" y="%d" width="%d" height="4" rx="2" fill="%s"/>' % (y - 2, (36, 26, 44)[i], rgb(t["text"])))
    # sliders
    for i, v in enumerate((0.4, 0.6, 0.3)):
        y = 162 + i * 30
        s.append('<rect x="12" y="%d" width="40" height="3" rx="1.5" fill="%s"/>' % (y - 10, rgb(t["text"])))
        s.append('<rect x="12" y="%d" width="72" height="3" rx="1.5" fill="%s"/>' % (y, rgb(t["bar"])))
        s.append('<rect x="12" y="%d" width="%g" height="3" rx="1.5" fill="%s"/>' % (y, 72 * v, rgb(t["special"])))
        s.append('<circle cx="%g" cy="%g" r="4.5" fill="%s"/>' % (12 + 72 * v, y + 1.5, rgb(t["thumb"])))
    s.append('<rect x="13" y="240" width="70" height="20" rx="4" fill="%s"/>' % rgb(t["disabled"]))
    # player canvas with a face hidden behind a pixel veil
    s.append('<rect x="99" y="34" width="%d" height="186" fill="%s"/>' % (W - 99, rgb(t["dark"])))
    s.append('<rect x="140" y="44" width="220" height="166" fill="%s"/>' % rgb(t["canvas"]))
    s.append('<rect x="140" y="44" width="220" height="166" fill="%s" opacity="0.18"/>' % rgb(t["special"]))
    s.append('<path d="M140 210l60-70 40 40 35-50 85 80z" fill="%s" opacity="0.35"/>' % rgb(t["text"]))
    s.append('<ellipse cx="250" cy="110" rx="30" ry="38" fill="none" stroke="%s" stroke-width="2" stroke-dasharray="6 4"/>'
             % rgb(t["special"]))
    shades = [0.9, 0.55, 0.75, 0.4, 0.65, 0.85, 0.5, 0.7, 0.6]
    n = 0
    for j in range(6):
        for i in range(5):
            cx, cy = 225 + i * 10 + 5, 80 + j * 10 + 5
            if ((cx - 250) / 28.0) ** 2 + ((cy - 110) / 36.0) ** 2 <= 1.0:
                s.append('<rect x="%d" y="%d" width="10" height="10" fill="%s" opacity="%g"/>'
                         % (cx - 5, cy - 5, rgb(t["thumb"]), shades[n % 9]))
            n += 1
    # video toolbar
    s.append('<rect x="99" y="220" width="%d" height="22" fill="%s"/>' % (W - 99, rgb(t["win"])))
    for i, d in enumerate(("M108 226v10M118 226v10l-8-5z", "M128 226l8 5-8 5z", "M146 226v10M140 226v10l-0 0")):
        pass
    s.append('<path d="M108 226v10M117 226v10l-7-5z" fill="%s" stroke="%s" stroke-width="1.5" stroke-linejoin="round"/>'
             % (rgb(t["text"]), rgb(t["text"])))
    s.append('<path d="M126 226v10l8-5z" fill="%s"/>' % rgb(t["special"]))
    s.append('<path d="M143 226v10l7-5zM152 226v10" fill="%s" stroke="%s" stroke-width="1.5" stroke-linejoin="round"/>'
             % (rgb(t["text"]), rgb(t["text"])))
    s.append('<rect x="165" y="229" width="40" height="4" rx="2" fill="%s"/>' % rgb(t["text"]))
    s.append('<rect x="215" y="230" width="175" height="3" rx="1.5" fill="%s"/>' % rgb(t["bar"]))
    s.append('<rect x="215" y="230" width="60" height="3" rx="1.5" fill="%s"/>' % rgb(t["special"]))
    s.append('<circle cx="275" cy="231.5" r="5" fill="%s"/>' % rgb(t["thumb"]))
    # layer strip at the bottom
    s.append('<rect x="99" y="242" width="%d" height="28" fill="%s"/>' % (W - 99, rgb(t["dark"])))
    s.append('<rect x="104" y="248" width="110" height="16" fill="%s"/>' % rgb(t["win"]))
    s.append('<rect x="108" y="252" width="8" height="8" rx="1" fill="%s"/>' % rgb(t["special"]))
    s.append('<rect x="122" y="254" width="50" height="4" rx="2" fill="%s"/>' % rgb(t["text"]))
    s.append('<rect x="218" y="248" width="170" height="16" fill="%s"/>' % rgb(t["grid"]))
    s.append('<rect x="240" y="251" width="100" height="10" rx="2" fill="%s" opacity="0.8"/>' % rgb(t["special"]))
    s.append("</svg>\n")
    return "\n".join(s)


TEAL = "#44b9aa"       # the onboarding background (68, 185, 170)
TEAL_ACCENT = "#00fcc8"
INK = "#17383a"


def onboarding_svg(page):
    W, H = 400, 250
    s = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % (W, H, W, H),
         '<rect width="%d" height="%d" rx="10" fill="%s"/>' % (W, H, TEAL)]
    wht = "#ffffff"
    st = 'fill="none" stroke="%s" stroke-width="%g" stroke-linecap="round" stroke-linejoin="round"'

    def window(x, y, w, h):
        return ('<rect x="%g" y="%g" width="%g" height="%g" rx="8" fill="%s" opacity="0.9"/>' % (x, y, w, h, INK) +
                '<rect x="%g" y="%g" width="%g" height="%g" rx="8" %s/>' % (x, y, w, h, st % (wht, 3)) +
                '<path d="M%g %gh%g" %s/>' % (x, y + 18, w, st % (wht, 2)) +
                '<circle cx="%g" cy="%g" r="3" fill="%s"/><circle cx="%g" cy="%g" r="3" fill="%s"/>'
                % (x + 12, y + 9, TEAL_ACCENT, x + 22, y + 9, wht))

    def head(cx, cy, r, col=wht):
        return ('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" %s/>' % (cx, cy, r, r * 1.2, st % (col, 3)) +
                '<circle cx="%g" cy="%g" r="3" fill="%s"/><circle cx="%g" cy="%g" r="3" fill="%s"/>'
                % (cx - r * 0.38, cy - r * 0.2, col, cx + r * 0.38, cy - r * 0.2, col) +
                '<path d="M%g %gq%g %g %g 0" %s/>' % (cx - r * 0.4, cy + r * 0.35, r * 0.4, r * 0.35, r * 0.8, st % (col, 3)))

    def pixels(cx, cy, rx, ry, cell=9, col=wht):
        out = []
        shades = [0.95, 0.55, 0.8, 0.4, 0.7, 0.9, 0.5, 0.75, 0.6, 0.85]
        n = 0
        y = cy - ry
        while y < cy + ry:
            x = cx - rx
            while x < cx + rx:
                mx, my = x + cell / 2, y + cell / 2
                if ((mx - cx) / rx) ** 2 + ((my - cy) / ry) ** 2 <= 1.0:
                    out.append('<rect x="%g" y="%g" width="%g" height="%g" fill="%s" opacity="%g"/>'
                               % (x, y, cell - 1, cell - 1, col, shades[n % len(shades)]))
                n += 1
                x += cell
            y += cell
        return "".join(out)

    if page == 1:   # open a video or an image: a file goes into the window
        s.append(window(150, 40, 220, 170))
        s.append('<path d="M40 70h40l18 18v62a4 4 0 0 1-4 4H40a4 4 0 0 1-4-4V74a4 4 0 0 1 4-4z" fill="%s" %s/>' % (INK, st % (wht, 3)))
        s.append('<path d="M80 70v18h18" %s/>' % (st % (wht, 3)))
        s.append('<path d="M57 100v26l20-13z" fill="%s"/>' % TEAL_ACCENT)
        s.append('<path d="M108 125h60M156 113l12 12-12 12" %s/>' % (st % (TEAL_ACCENT, 5)))
        s.append('<path d="M230 110v40M215 135l15 15 15-15" %s/>' % (st % (wht, 4)))
        s.append('<path d="M200 175h60" %s/>' % (st % (wht, 3)))
    elif page == 2:  # the detector finds the faces
        s.append(window(60, 30, 280, 190))
        s.append(head(150, 130, 32))
        s.append(head(260, 125, 26))
        s.append('<rect x="108" y="80" width="84" height="100" rx="4" %s/>' % (st % (TEAL_ACCENT, 3)))
        s.append('<rect x="225" y="83" width="70" height="84" rx="4" %s/>' % (st % (TEAL_ACCENT, 3)))
        s.append('<path d="M108 70h30" %s/><path d="M225 73h24" %s/>' % (st % (TEAL_ACCENT, 6), st % (TEAL_ACCENT, 6)))
    elif page == 3:  # every face becomes an ellipse in the mask
        s.append(window(60, 30, 280, 190))
        s.append(head(200, 128, 36))
        s.append('<ellipse cx="200" cy="128" rx="52" ry="62" transform="rotate(-12 200 128)" fill="%s" opacity="0.25" %s/>'
                 % (TEAL_ACCENT, st % (TEAL_ACCENT, 3)))
        s.append('<ellipse cx="200" cy="128" rx="62" ry="72" transform="rotate(-12 200 128)" %s stroke-dasharray="8 7"/>'
                 % (st % (wht, 2)))
    elif page == 4:  # blur, pixelate or tint the face
        for i, x in enumerate((70, 200, 330)):
            s.append('<rect x="%g" y="70" width="110" height="120" rx="8" fill="%s" opacity="0.9"/>' % (x - 55, INK))
            s.append('<rect x="%g" y="70" width="110" height="120" rx="8" %s/>' % (x - 55, st % (wht, 3)))
        s.append('<ellipse cx="70" cy="130" rx="32" ry="40" fill="%s" opacity="0.55"/>' % wht)
        s.append('<ellipse cx="70" cy="130" rx="24" ry="31" fill="%s" opacity="0.6"/>' % wht)
        s.append('<ellipse cx="70" cy="130" rx="14" ry="19" fill="%s" opacity="0.7"/>' % wht)
        s.append(pixels(200, 130, 32, 40, 10))
        s.append('<ellipse cx="330" cy="130" rx="32" ry="40" fill="#3ad65a" opacity="0.9"/>')
        s.append(head(330, 130, 22, INK))
    elif page == 5:  # strength, feather and padding sliders
        s.append(window(70, 30, 260, 190))
        for i, v in enumerate((0.65, 0.35, 0.5)):
            y = 85 + i * 45
            s.append('<path d="M100 %gh200" %s/>' % (y, st % (wht, 5)))
            s.append('<path d="M100 %gh%g" %s/>' % (y, 200 * v, st % (TEAL_ACCENT, 5)))
            s.append('<circle cx="%g" cy="%g" r="10" fill="%s" %s/>' % (100 + 200 * v, y, wht, 'stroke="%s" stroke-width="3"' % INK))
    elif page == 6:  # watch the result in the player
        s.append(window(60, 30, 280, 190))
        s.append(pixels(200, 110, 34, 42, 10))
        s.append('<path d="M80 190h240" %s/>' % (st % (wht, 4)))
        s.append('<path d="M80 190h110" %s/>' % (st % (TEAL_ACCENT, 4)))
        s.append('<circle cx="190" cy="190" r="8" fill="%s"/>' % wht)
        s.append('<path d="M88 164v14l12-7z" fill="%s"/>' % TEAL_ACCENT)
        s.append('<path d="M112 164v14M120 164v14" %s/>' % (st % (wht, 4)))
    elif page == 7:  # export the hidden faces
        s.append(window(40, 50, 170, 140))
        s.append(pixels(125, 125, 26, 32, 8))
        s.append('<path d="M225 120h50M262 107l13 13-13 13" %s/>' % (st % (TEAL_ACCENT, 5)))
        s.append('<path d="M300 70h44l18 18v86a4 4 0 0 1-4 4h-58a4 4 0 0 1-4-4V74a4 4 0 0 1 4-4z" fill="%s" %s/>' % (INK, st % (wht, 3)))
        s.append('<path d="M344 70v18h18" %s/>' % (st % (wht, 3)))
        s.append('<path d="M312 130l12 12 24-26" %s/>' % (st % (TEAL_ACCENT, 6)))
    s.append("</svg>\n")
    return drop_double_fill("\n".join(s))


def drop_double_fill(text):
    """Removes fill="none" from the tags that also name a fill of their own."""
    import re

    def fix(m):
        tag = m.group(0)
        if tag.count(" fill=") > 1:
            tag = tag.replace(' fill="none"', "", 1)
        return tag
    return re.sub(r"<[^<>]+>", fix, text)


def splash_svg():
    W, H = 513, 274
    s = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % (W, H, W, H),
         '<defs><linearGradient id="bg" x1="0" y1="0" x2="1" y2="1">'
         '<stop offset="0" stop-color="#23272e"/><stop offset="1" stop-color="#14161a"/></linearGradient>'
         '<clipPath id="card"><rect x="0" y="0" width="%d" height="%d" rx="12"/></clipPath></defs>' % (W, H),
         '<rect x="0" y="0" width="%d" height="%d" rx="12" fill="url(#bg)"/>' % (W, H)]
    # a veil of pixels drifting across the right side
    shades = [0.5, 0.22, 0.36, 0.14, 0.3, 0.44, 0.18, 0.4, 0.26]
    cells = []
    n = 0
    for j in range(0, 274, 22):
        for i in range(300, 513, 22):
            fade = (i - 300) / 213.0
            cells.append('<rect x="%d" y="%d" width="20" height="20" rx="2" fill="%s" opacity="%.2f"/>'
                         % (i, j, ACCENT, shades[n % 9] * fade))
            n += 1
    s.append('<g clip-path="url(#card)">' + "".join(cells) + "</g>")
    # the mark
    logo = logo_svg(120).split("\n", 1)[1].rsplit("</svg>", 1)[0]
    s.append('<g transform="translate(30 30) scale(1.6)">%s</g>' % logo)
    # the word mark, stroked
    word = letters("VEILPIX", 150, 62, 44, "s", gap=12)
    s.append('<g fill="none" stroke="%s" stroke-width="6" stroke-linecap="round" stroke-linejoin="round">' % MAIN)
    for tag, attrs, k, o, dash in word:
        s.append('<path d="%s"/>' % attrs["d"])
    s.append("</g>")
    s.append('<path d="M152 130h300" stroke="%s" stroke-width="3" stroke-linecap="round" opacity="0.9"/>' % ACCENT)
    # the subtitle as small strokes: "hide the faces" is left to the picture; keep a quiet band
    # where the splash writes its version (y 216) and status (y 240) lines in grey.
    s.append('<rect x="24" y="206" width="300" height="56" rx="6" fill="#000000" opacity="0.18"/>')
    s.append("</svg>\n")
    return "\n".join(s)


def app_icon_svg():
    return logo_svg(256, MAIN, ACCENT, background="#1f2329")


# The bitmap list, in the order of the resource document ------------------------------------

S16, S14, S24 = 16, 14, 24

BITMAPS = [
    ("bitmapLogo", "000-logo_plovex", None),
    ("bitmapPlovexTitleBar", "000-plovex_title_bar", None),
    ("bitmapRedo", "000-redo", (S16, redo)),
    ("bitmapUndo", "000-undo", (S16, undo)),
    ("bitmapOpenImage", "000-open_image", (S16, open_image)),
    ("bitmapOpenVideo", "000-open_video", (S16, open_video)),
    ("bitmapOpenSequence", "000-open_sequence", (S16, open_sequence)),
    ("bitmapSave", "000-save", (S16, save)),
    ("bitmapAbout", "000-about", (S16, about)),
    ("bitmapRocket", "000-rocket", (S16, rocket)),
    ("bitmapCheckUpdate", "000-check_update", (S16, check_update)),
    ("bitmapYoutube", "000-youtube", (S16, youtube)),
    ("bitmapBetaTestVideo", "000-beta_test_video", (S16, beta_test_video)),
    ("bitmapFacebook", "000-facebook", (S16, facebook)),
    ("bitmapVersion", "000-version", (S16, version)),
    ("bitmapFeedback", "000-feedback", (S16, feedback)),
    ("bitmapCopyToClipboard", "000-copy_to_clipboard", (S16, copy_clip)),
    ("bitmapPasteFromClipboard", "000-paste_from_clipboard", (S16, paste_clip)),
    ("bitmapDebug", "000-debug", (S16, debug)),
    ("bitmapExit", "000-exit", (S16, exit_icon)),
    ("bitmapClose", "000-close", (S16, close_icon)),
    ("bitmapLock", "000-lock", (S14, lock)),
    ("bitmapUnlock", "000-unlock", (S14, unlock)),
    ("bitmapVisible", "000-visible", (S14, visible)),
    ("bitmapHidden", "000-hidden", (S14, hidden)),
    ("bitmapShowSpline", "000-show_spline", (S16, show_spline)),
    ("bitmapHideSpline", "000-hide_spline", (S16, hide_spline)),
    ("bitmapReset", "000-reset", (S16, reset)),
    ("bitmapTrash", "000-trash", (S16, trash)),
    ("bitmapSelectAll", "000-select_all", (S16, select_all)),
    ("bitmapInterpolate", "000-interpolate", (S16, interpolate)),
    ("bitmapNewLayer", "000-new_layer", (S16, new_layer)),
    ("bitmapNewBackgroundLayer", "000-new_background_layer", (S16, new_background_layer)),
    ("bitmapDuplicateLayer", "000-duplicate_layer", (S16, duplicate_layer)),
    ("bitmapLayerUp", "000-layer_up", (S16, layer_up)),
    ("bitmapLayerDown", "000-layer_down", (S16, layer_down)),
    ("bitmapBookmark", "000-bookmark", (S16, bookmark_icon)),
    ("bitmapBookmarkNext", "000-bookmark_next", (S16, bookmark_next)),
    ("bitmapBookmarkPrevious", "000-bookmark_previous", (S16, bookmark_previous)),
    ("bitmapBookmarkDelete", "000-bookmark_delete", (S16, bookmark_delete)),
    ("bitmapButtonDetect", "000-button_detect", (S16, button_detect)),
    ("bitmapZoomFit", "000-zoom_fit", (S16, zoom_fit)),
    ("bitmapCenterCursor", "000-center_cursor", (S16, center_cursor)),
    ("bitmapDeleteMask", "000-delete_mask", (S16, delete_mask)),
    ("bitmapLayerInfo", "000-layer_info", (S16, layer_info)),
    ("bitmapHelp", "000-help", (S16, help_icon)),
    ("bitmapShortcuts", "000-shortcuts", (S16, shortcuts)),
    ("bitmapCite", "000-cite", (S16, cite)),
    ("bitmapReportABug", "000-debug", "shared"),
    ("onboardingLogo68", "onboarding_logo_68", None),
    ("onboardingLogo32", "onboarding_logo_32", None),
    ("onboardingLogo24", "onboarding_logo_24", None),
    ("bitmapButtonViewMasks", "000-button_view_masks", (S24, view_masks)),
    ("bitmapButtonViewEffects", "000-button_view_effects", (S24, view_effects)),
    ("bitmapButtonViewEffectsAndMasks", "000-button_view_effects_and_masks", (S24, view_effects_and_masks)),
    ("bitmapButtonScreenSize", "000-button_screen_size", (S24, screen_size)),
    ("bitmapButtonBrush", "000-button_brush", (S24, brush)),
    ("bitmapButtonTrackForward", "000-button_track_forward", (S24, lambda: track("forward"))),
    ("bitmapButtonTrackBackward", "000-button_track_backward", (S24, lambda: track("backward"))),
    ("bitmapButtonTrackStop", "000-button_track_stop", (S24, lambda: track("stop"))),
    ("bitmapButtonTrackOneFrame", "000-button_track_one_frame", (S24, lambda: track("one"))),
    ("bitmapButtonPen", "000-button_pen", (S24, pen)),
    ("bitmapButtonMoveResize", "000-button_move_resize", (S24, move_resize)),
    ("bitmapButtonMagicWand", "000-button_magic_wand", (S24, magic_wand)),
    ("bitmapButtonNewSquare", "000-button_new_square", (S24, new_square)),
    ("bitmapButtonNewCircle", "000-button_new_circle", (S24, new_circle)),
    ("bitmapButtonNewFaceRoi", "000-button_new_face_roi", (S24, new_face_roi)),
    ("bitmapButtonNewFaceMask", "000-button_new_face_mask", (S24, new_face_mask)),
    ("bitmapButtonSimplifyLight", "000-button_simplify_light", (S24, simplify_light)),
    ("bitmapButtonSimplifyStrong", "000-button_simplify_strong", (S24, simplify_strong)),
    ("bitmapButtonRotation", "000-button_rotation", (S24, rotation)),
    ("bitmapButtonDilation", "000-button_dilation", (S24, dilation)),
    ("bitmapButtonErosion", "000-button_erosion", (S24, erosion)),
    ("bitmapButtonFirstFrame", "000-button_first_frame", (S16, first_frame)),
    ("bitmapButtonLastFrame", "000-button_last_frame", (S16, last_frame)),
    ("bitmapButtonPreviousFrame", "000-button_previous_frame", (S16, previous_frame)),
    ("bitmapButtonNextFrame", "000-button_next_frame", (S16, next_frame)),
    ("bitmapButtonPlay", "000-button_play", (S16, play)),
    ("bitmapButtonPause", "000-button_pause", (S16, pause)),
    ("bitmapButtonMagneticPen", "000-button_magnetic_pen", (S24, magnetic_pen)),
    ("bitmapButtonShowSplinePanel", "000-button_show_spline_panel", (S24, show_spline_panel)),
    ("bitmapChoiceSliderRight", "000-choice_slider_right", ((10, 16), lambda: chevron_right("s"))),
    ("bitmapChoiceSliderRightFocus", "000-choice_slider_right_focus", ((10, 16), lambda: chevron_right("a"))),
    ("bitmapChoiceSliderRightDisabled", "000-choice_slider_right_disabled", ((10, 16), lambda: chevron_right("s"))),
    ("bitmapButtonSelectedBackgound", "000-button_selected_background", (40, selected_background)),
    ("bitmapButtonExportImage", "000-button_export_image", (32, export_image)),
    ("bitmapButtonExportGIF", "000-button_export_gif", (32, export_gif)),
    ("bitmapButtonExportGIFSmall", "000-button_export_gif_small", (S16, export_gif_small)),
    ("bitmapButtonExportVideo", "000-button_export_video", (32, export_video)),
    ("bitmapButtonExportInstagram", "000-button_export_instagram", (32, export_instagram)),
    ("bitmapButtonExportFacebook", "000-button_export_facebook", (32, export_facebook)),
    ("bitmapButtonExportTiktok", "000-button_export_tiktok", (32, export_tiktok)),
    ("bitmapButtonExportSnapchat", "000-button_export_snapchat", (32, export_snapchat)),
    ("bitmapButtonBold", "000-button_bold", (S16, bold)),
    ("bitmapButtonItalic", "000-button_italic", (S16, italic)),
    ("bitmapButtonEyeDropper", "000-button_eye_dropper", (20, eye_dropper)),
    ("bitmapResizeGrip", "000-resize_grip", (12, resize_grip)),
    ("bitmapCopyPasteEffects", "000-copy_paste_effects", (S14, copy_paste_effects)),
    ("bitmapResetLayer", "000-reset_layer", (S14, reset_layer)),
    ("bitmapButtonSoftwareMode", "000-button_software_mode", (S24, software_mode)),
    ("bitmapButtonFold", "000-button_fold", (S16, fold)),
    ("bitmapButtonUnfold", "000-button_unfold", (S16, unfold)),
    ("bitmapButtonPrevious", "000-button_previous", (S24, previous)),
    ("bitmapButtonNext", "000-button_next", (S24, next_icon)),
    ("bitmapButtonLoadFile", "000-button_load_file", (36, load_file)),
    ("bitmapButtonProcessFile", "000-button_process_file", (36, process_file)),
    ("bitmapButtonExportFile", "000-button_export_file", (36, export_file)),
    ("bitmapIconClose", "000-icon_close", (9, icon_close)),
    ("bitmapIconFontDialog1", "000-icon_font_dialog_1", (S16, font_dialog_1)),
    ("bitmapIconFontDialog2", "000-icon_font_dialog_2", (S16, font_dialog_2)),
    ("bitmapTextAlignLeft", "000-text_align_left", (20, lambda: align("left"))),
    ("bitmapTextAlignCenter", "000-text_align_center", (20, lambda: align("center"))),
    ("bitmapTextAlignRight", "000-text_align_right", (20, lambda: align("right"))),
    ("bitmapDragAFileHere", "000-drag_a_file_here", None),
    ("bitmapSubmenuPopup", "000-submenu_popup", (12, submenu_popup)),
    ("bitmapEmpty", "000-empty", None),
    ("bitmapZoomOut", "000-zoom_out", (S16, lambda: zoom(-1))),
    ("bitmapZoomIn", "000-zoom_in", (S16, lambda: zoom(+1))),
    ("theme_Dark", "000-theme_dark", None),
    ("theme_Light", "000-theme_light", None),
    ("theme_Red", "000-theme_red", None),
    ("theme_Cocoa", "000-theme_cocoa", None),
] + [("gui_onboarding_%02d" % i, "onboarding_gui_onboarding_%02d" % i, None) for i in range(1, 8)] + [
    ("bitmapButtonTrack", "000-button_track", (S24, lambda: track("track"))),
]

SPECIAL = {
    "bitmapLogo": lambda: logo_svg(64, MAIN, ACCENT, background="#1f2329"),
    "bitmapPlovexTitleBar": title_bar_svg,
    "onboardingLogo68": lambda: logo_svg(68, "#ffffff", INK),
    "onboardingLogo32": lambda: logo_svg(32, "#ffffff", INK),
    "onboardingLogo24": lambda: logo_svg(24, "#ffffff", INK),
    "bitmapDragAFileHere": drag_file_svg,
    "bitmapEmpty": empty_svg,
    "theme_Dark": lambda: theme_svg("Dark"),
    "theme_Light": lambda: theme_svg("Light"),
    "theme_Red": lambda: theme_svg("Red"),
    "theme_Cocoa": lambda: theme_svg("Cocoa"),
}
for _i in range(1, 8):
    SPECIAL["gui_onboarding_%02d" % _i] = (lambda p: (lambda: onboarding_svg(p)))(_i)


def disabled_variant(svg):
    # The disabled slider arrow: the same drawing in a dim grey without the halo.
    return svg.replace(MAIN, "#7b8088")


def main():
    os.makedirs(ICON_DIR, exist_ok=True)
    os.makedirs(SPLASH_DIR, exist_ok=True)
    os.makedirs(APP_DIR, exist_ok=True)
    for old in os.listdir(ICON_DIR):
        if old.endswith(".svg"):
            os.remove(os.path.join(ICON_DIR, old))
    lines = []
    for name, file, how in BITMAPS:
        lines.append("%s %s.png" % (name, file))
        if how == "shared":
            continue
        if name in SPECIAL:
            svg = SPECIAL[name]()
        else:
            size, draw = how
            plain = name.endswith("Disabled") or name == "bitmapIconClose"
            svg = icon_svg(size, draw(), halo=not plain)
            if name == "bitmapIconClose":
                svg = svg.replace(MAIN, "#7d838b").replace('stroke-width="5.33333"', 'stroke-width="4"')
            if name.endswith("Disabled"):
                svg = disabled_variant(svg)
        with open(os.path.join(ICON_DIR, file + ".svg"), "w") as f:
            f.write(svg)
    with open(os.path.join(ICON_DIR, "bitmaps.txt"), "w") as f:
        f.write("# Bitmap name and picture file, in the order of the resource document.\n")
        f.write("# Written by tools/resources/draw_icons.py.\n")
        f.write("\n".join(lines) + "\n")
    with open(os.path.join(SPLASH_DIR, "splash.svg"), "w") as f:
        f.write(splash_svg())
    with open(os.path.join(APP_DIR, "veilpix.svg"), "w") as f:
        f.write(app_icon_svg())
    print("%d bitmap names, %d pictures" % (len(BITMAPS), len(set(b[1] for b in BITMAPS))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
