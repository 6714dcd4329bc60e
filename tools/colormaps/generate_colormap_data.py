#!/usr/bin/python3
"""Writes the colour-map data that the program carries as constants.

One-off generator, not part of the build: run it by hand with Debian's python3-matplotlib
installed, then commit what it writes.

    /usr/bin/python3 tools/colormaps/generate_colormap_data.py [project folder]

It writes two files:

- src/colormaps/colormap_data.cpp: the published colour maps that the program takes as data
  (18 maps as the byte tables that matplotlib's 256-entry lookup table gives, each byte the
  value times 255 cut toward zero; the five published 256-colour lists as their values), and
  the three maps of the program's own design (colour maps 4, 9 and 13), built below.
- tests/colormaps/matplotlib_reference.inc: matplotlib's byte tables of every map that the
  program builds from a rule of its own (and of the 256-colour lists and coolwarm), for the
  tests to compare against.

Both carry the matplotlib and NumPy versions in their header.
"""

import os
import sys

import matplotlib
import numpy as np
from matplotlib import colormaps

N = 256

# Published maps taken as byte tables (forward; the program reads some of them backwards).
BYTE_TABLES = [
    "autumn", "Blues", "BrBG", "brg", "CMRmap", "cool", "copper", "cubehelix", "flag",
    "gist_earth", "gist_ncar", "gist_rainbow", "gist_stern", "GnBu", "gnuplot", "gnuplot2",
    "Greens", "hot",
]
# Published 256-colour lists taken as their values.
COLOUR_LISTS = ["cividis", "inferno", "magma", "plasma", "viridis"]
# Maps the program builds from its own rule data; matplotlib's tables go to the tests only.
REFERENCE_ONLY = [
    "afmhot", "jet", "nipy_spectral", "ocean", "Oranges", "PiYG", "prism", "PuOr", "Purples",
    "rainbow", "RdYlGn", "Reds", "Set1", "Set2", "Set3", "Spectral", "spring", "summer",
    "tab10", "tab20", "tab20b", "tab20c", "terrain", "winter", "Wistia", "YlGn", "coolwarm",
]


def byte_table(name):
    """The forward table of a published map: 256 rows of (red, green, blue) bytes."""
    cmap = colormaps[name].resampled(N)
    cmap._init()
    lut = cmap._lut[:N, :3]
    assert lut.dtype == np.float64
    table = (lut * 255.0).astype(np.uint8).astype(int)
    assert (table == np.floor(lut * 255.0)).all()
    return table


def colour_list(name):
    cmap = colormaps[name]
    colours = [tuple(float(v) for v in c[:3]) for c in cmap.colors]
    assert len(colours) == N
    return colours


# ---------------------------------------------------------------------------------------------
# Colour map 4: dark navy to pale yellow, 128 colours each held by two neighbouring entries.
# Each channel is a straight line between anchor rows, rounded half up at the even entries; the
# odd entry repeats the even one before it. The anchors are the map's stated rows (entry 255's
# colour is placed at entry 254, which entry 255 repeats) plus the turning points of red and
# blue: red 29 at entry 36, blue 183 from entry 124 to entry 129, 182 at entry 130 and 162 from
# entry 218 to entry 223.
MAP4_ANCHORS = {
    "red": [(0, 9), (32, 28), (36, 29), (64, 27), (96, 29), (128, 57), (160, 114), (192, 190),
            (224, 234), (254, 255)],
    "green": [(0, 19), (32, 33), (64, 74), (96, 127), (128, 169), (160, 197), (192, 231),
              (224, 249), (254, 255)],
    "blue": [(0, 70), (32, 129), (64, 151), (96, 178), (124, 183), (128, 183), (130, 182),
             (160, 173), (192, 165), (218, 162), (222, 162), (224, 164), (254, 208)],
}


def interpolate(anchors, e):
    for (e0, v0), (e1, v1) in zip(anchors, anchors[1:]):
        if e0 <= e <= e1:
            # v0 + (v1 - v0) * (e - e0) / (e1 - e0), rounded half up, in exact integers.
            num = v0 * (e1 - e0) + (v1 - v0) * (e - e0)
            den = e1 - e0
            return (2 * num + den) // (2 * den)
    raise ValueError(e)


def design_map4():
    rows = []
    for e in range(0, N, 2):
        colour = tuple(interpolate(MAP4_ANCHORS[c], e) for c in ("red", "green", "blue"))
        rows.append(colour)
        rows.append(colour)
    return np.array(rows, dtype=int)


# ---------------------------------------------------------------------------------------------
# Colour map 9: a cool-to-warm diverging map that lies on or just below coolwarm. Every byte is
# coolwarm's byte less a drop d: 0 or 1, except green, which drops by exactly 2 at entries 240,
# 242, 244 and 247 to 253 and by 3 at entry 254. The stated rows fix the drop where they lie;
# 22 entries (the stated ones that equal coolwarm and 17 spread over the map) keep coolwarm's
# colour; every other channel drops by 1 wherever the map's shape allows it. Per channel the
# drops are chosen by a shortest-path search over the entries that keeps the stated shape:
# rising up to its peak, the peak held over the stated entries and nowhere else, falling after.
MAP9_ROWS = {
    0: (58, 76, 192), 1: (58, 76, 192), 32: (96, 129, 233), 64: (141, 175, 253),
    66: (144, 178, 254), 81: (163, 193, 254), 96: (183, 207, 248), 125: (218, 220, 222),
    127: (220, 220, 220), 128: (220, 220, 219), 160: (244, 194, 170), 172: (247, 181, 152),
    177: (247, 173, 144), 192: (243, 151, 120), 224: (219, 93, 74), 248: (189, 33, 44),
    254: (180, 5, 38), 255: (179, 3, 38),
}
MAP9_KEPT = [8, 16, 24, 40, 48, 56, 88, 104, 112, 136, 144, 152, 184, 200, 208, 216, 232]
# Per channel: (peak value, first and last entry that hold it).
MAP9_PEAKS = [(247, 172, 177), (220, 125, 128), (254, 66, 81)]
MAP9_GREEN_DROPS = {240: 2, 242: 2, 244: 2, 247: 2, 248: 2, 249: 2, 250: 2, 251: 2, 252: 2,
                    253: 2, 254: 3}


def design_map9(coolwarm):
    kept = set(e for e, row in MAP9_ROWS.items() if tuple(coolwarm[e]) == row) | set(MAP9_KEPT)
    assert len(kept) == 22, sorted(kept)
    table = np.zeros((N, 3), dtype=int)
    for c in range(3):
        peak, first, last = MAP9_PEAKS[c]
        allowed = []
        for e in range(N):
            if e in MAP9_ROWS:
                drops = [coolwarm[e][c] - MAP9_ROWS[e][c]]
            elif c == 1 and e in MAP9_GREEN_DROPS:
                drops = [MAP9_GREEN_DROPS[e]]
            elif e in kept:
                drops = [0]
            else:
                drops = [1, 0]
            good = []
            for d in drops:
                v = coolwarm[e][c] - d
                assert d >= 0 and (e not in kept or d == 0)
                if (first <= e <= last) == (v == peak) and v <= peak:
                    good.append(d)
            allowed.append(good)
        # Cheapest path: a kept coolwarm byte away from the kept entries costs 1.
        INF = 10 ** 9
        cost = [{d: (0 if d > 0 or e in kept else 1) for d in allowed[0]} for e in [0]]
        back = [{}]
        for e in range(1, N):
            here, links = {}, {}
            for d in allowed[e]:
                v = coolwarm[e][c] - d
                best, via = INF, None
                for dp, cp in cost[-1].items():
                    vp = coolwarm[e - 1][c] - dp
                    rising = e <= last
                    if (rising and v >= vp) or (not rising and v <= vp):
                        if cp < best:
                            best, via = cp, dp
                if via is not None:
                    here[d] = best + (0 if d > 0 or e in kept else 1)
                    links[d] = via
            assert here, (c, e)
            cost.append(here)
            back.append(links)
        d = min(cost[-1], key=cost[-1].get)
        for e in range(N - 1, -1, -1):
            table[e][c] = coolwarm[e][c] - d
            if e:
                d = back[e][d]
    return table


# ---------------------------------------------------------------------------------------------
# Colour map 13: blue, cyan, green, yellow, red, pink, pale magenta in seven stretches. In each
# stretch the held bytes keep their value and each changing byte is a straight line between
# anchor rows, rounded half up (the stated rows are the anchors; byte 1 follows the stated
# uneven steps over entries 0 to 8).
MAP13_STRETCHES = [
    # (first entry, last entry, {byte: value held or anchors})
    (0, 40, {0: 0, 1: [(0, 0), (1, 3), (2, 12), (3, 17), (4, 25), (5, 34), (6, 51), (7, 63),
                       (8, 81), (32, 230), (40, 253)], 2: 255}),
    (41, 74, {0: 0, 1: [(41, 254), (42, 255), (74, 255)], 2: [(41, 240), (64, 44), (74, 2)]}),
    (75, 118, {0: [(75, 7), (96, 132), (118, 252)], 1: 255, 2: 0}),
    (119, 195, {0: 255, 1: [(119, 251), (128, 213), (160, 133), (192, 8), (195, 0)], 2: 0}),
    (196, 214, {0: 255, 1: 0, 2: [(196, 3), (214, 93)]}),
    (215, 234, {0: 255, 1: [(215, 1), (224, 44), (234, 94)],
                2: [(215, 103), (224, 173), (234, 249)]}),
    (235, 255, {0: 255, 1: [(235, 98), (255, 193)], 2: 255}),
]


def design_map13():
    table = np.zeros((N, 3), dtype=int)
    for first, last, bytes_ in MAP13_STRETCHES:
        for e in range(first, last + 1):
            for c, rule in bytes_.items():
                table[e][c] = rule if isinstance(rule, int) else interpolate(rule, e)
    return table


# ---------------------------------------------------------------------------------------------
def c_name(name):
    return name.upper()


def write_bytes(out, symbol, table, note):
    out.append("// %s" % note)
    out.append("const unsigned char %s[768] = {" % symbol)
    for e0 in range(0, N, 8):
        out.append("    " + " ".join("%d, %d, %d," % tuple(table[e]) for e in range(e0, e0 + 8)))
    out.append("};")
    out.append("")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    versions = "matplotlib %s and NumPy %s" % (matplotlib.__version__, np.__version__)
    header = [
        "// Generated by tools/colormaps/generate_colormap_data.py with %s." % versions,
        "// Do not edit: change the script and run it again.",
    ]

    coolwarm = byte_table("coolwarm")
    out = header + ["", '#include "colormaps/colormap_data.h"', ""]
    for name in BYTE_TABLES:
        write_bytes(out, c_name(name) + "_BYTES", byte_table(name),
                    "%s, as matplotlib's 256-entry lookup table gives it." % name)
    for name in COLOUR_LISTS:
        out.append("// The published %s list of 256 colours." % name)
        out.append("const ColourValues %s_LIST[256] = {" % c_name(name))
        for r, g, b in colour_list(name):
            out.append("    {%r, %r, %r}," % (r, g, b))
        out.append("};")
        out.append("")
    write_bytes(out, "COLORMAP_004_BYTES", design_map4(),
                "Colour map 4, the program's own: dark navy to pale yellow, 128 colours in pairs.")
    write_bytes(out, "COLORMAP_009_BYTES", design_map9(coolwarm),
                "Colour map 9, the program's own: on or just below coolwarm.")
    write_bytes(out, "COLORMAP_013_BYTES", design_map13(),
                "Colour map 13, the program's own: blue to pale magenta in seven stretches.")
    with open(os.path.join(root, "src", "colormaps", "colormap_data.cpp"), "w") as f:
        f.write("\n".join(out).rstrip("\n") + "\n")

    ref = header + [
        "// matplotlib's byte tables (forward, 256 entries of red, green, blue as hexadecimal).",
        "",
    ]
    for name in REFERENCE_ONLY + COLOUR_LISTS:
        table = byte_table(name)
        hex_ = "".join("%02x%02x%02x" % tuple(table[e]) for e in range(N))
        ref.append('{"%s",' % name)
        for i in range(0, len(hex_), 96):
            ref.append(' "%s"' % hex_[i:i + 96])
        ref.append("},")
    with open(os.path.join(root, "tests", "colormaps", "matplotlib_reference.inc"), "w") as f:
        f.write("\n".join(ref) + "\n")


if __name__ == "__main__":
    main()
