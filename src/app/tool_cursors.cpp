/*
 * Draws the tool cursors in code instead of loading pictures. A table gives each tool's size and
 * hot spot; MakeToolCursorImage records the tool's strokes in a Glyph, whose Finish paints them
 * and attaches the hot spot, and MakeToolCursor turns the image into a cursor. A table size of 0
 * means that nothing is drawn: the image, and then the cursor, come back invalid, which the caller
 * has to expect.
 */
#include "app/tool_cursors.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Indexed directly by tool id, so the order of the entries must follow the ids. The hot spot is
// also the origin of most strokes below, so changing it moves the drawing as well; the fixed
// coordinates stay where they are.
const ToolCursorInfo kCursors[TOOL_CURSOR_COUNT] = {
    {"WXCURSOR_PAINT_BRUSH", 31, {15, 15}}, {"WXCURSOR_ADD_VERTEX", 32, {13, 13}},
    {"WXCURSOR_ERASER", 0, {0, 0}},         {"WXCURSOR_MOVE_VERTEX", 32, {13, 13}},
    {"WXCURSOR_UPDATE_BRUSH", 0, {0, 0}},   {"WXCURSOR_ROTATE", 32, {16, 16}},
    {"WXCURSOR_CROSS", 31, {14, 15}},       {"WXCURSOR_MOVE_MASK", 32, {15, 16}},
    {"WXCURSOR_MAGIC_WAND", 32, {10, 10}},  {"WXCURSOR_DETECT", 32, {10, 5}},
    {"WXCURSOR_RECTANGLE", 32, {0, 0}},     {"WXCURSOR_ELLIPSE", 32, {0, 0}},
    {"WXCURSOR_HAND", 32, {16, 16}},        {"WXCURSOR_SHOW_FACE", 32, {10, 5}},
};

// A tiny painter: every stroke is drawn twice, a wide black pass and a narrow white pass on top.
class Glyph {
public:
    // The alpha channel must exist before SetAlpha can be used, and every pixel starts fully
    // transparent, so only painted dots show.
    explicit Glyph(int size) : image_(size, size) {
        image_.SetRGB(wxRect(0, 0, size, size), 0, 0, 0);
        image_.InitAlpha();
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) image_.SetAlpha(x, y, 0);
    }

    // Strokes are only recorded here; nothing is painted before Finish, which needs the full list
    // for its two passes.
    void Line(int x0, int y0, int x1, int y1) { strokes_.push_back({0, x0, y0, x1, y1}); }
    void Circle(int cx, int cy, int r) { strokes_.push_back({1, cx, cy, r, 0}); }
    void Rect(int x0, int y0, int x1, int y1) {
        Line(x0, y0, x1, y0);
        Line(x1, y0, x1, y1);
        Line(x1, y1, x0, y1);
        Line(x0, y1, x0, y0);
    }
    void Ellipse(int cx, int cy, int rx, int ry) { strokes_.push_back({2, cx, cy, rx, ry}); }
    void Pointer(int x, int y) {  // an arrow pointer with its tip at (x, y)
        Line(x, y, x, y + 14);
        Line(x, y, x + 10, y + 10);
        Line(x + 10, y + 10, x + 5, y + 10);
        Line(x, y + 14, x + 4, y + 11);
        Line(x + 4, y + 11, x + 7, y + 17);
    }

    // All black strokes are painted before the first white one. If each stroke were finished in
    // turn, the black border of a later stroke would cut through the white of an earlier one where
    // they cross.
    wxImage Finish(wxPoint hotSpot) {
        for (int pass = 0; pass < 2; ++pass)
            for (const Stroke& s : strokes_) Draw(s, pass == 0);
        image_.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, hotSpot.x);
        image_.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, hotSpot.y);
        return image_;
    }

private:
    struct Stroke {
        // Kind 0 is a line from (a, b) to (c, d), kind 1 a circle around (a, b) with radius c and
        // d unused, kind 2 an ellipse around (a, b) with radii c and d.
        int kind, a, b, c, d;
    };

    // The outline is a 3 by 3 block and the core a single pixel, which leaves a black border one
    // pixel wide around each white line. Pixels outside the image are skipped: at (0, 0), the tip
    // of some pointers, four of the nine remain.
    void Dot(int x, int y, bool outline) {
        const int r = outline ? 1 : 0;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px < 0 || py < 0 || px >= image_.GetWidth() || py >= image_.GetHeight()) continue;
                if (outline) {
                    if (image_.GetAlpha(px, py) == 0) image_.SetRGB(px, py, 0, 0, 0);
                } else {
                    image_.SetRGB(px, py, 255, 255, 255);
                }
                image_.SetAlpha(px, py, 255);
            }
    }

    void Draw(const Stroke& s, bool outline) {
        if (s.kind == 0) {
            int x = s.a, y = s.b;
            // Bresenham's line for all directions, with dy kept negative so that one error term
            // serves both axes. From (0, 0) to (4, 2) the error starts at 4 - 2 = 2 and the dots
            // are (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
            const int dx = std::abs(s.c - s.a), dy = -std::abs(s.d - s.b);
            const int sx = s.a < s.c ? 1 : -1, sy = s.b < s.d ? 1 : -1;
            int err = dx + dy;
            for (;;) {
                Dot(x, y, outline);
                // Tested after the dot, so a line whose ends coincide still paints one dot.
                if (x == s.c && y == s.d) break;
                const int e2 = 2 * err;
                if (e2 >= dy) { err += dy; x += sx; }
                if (e2 <= dx) { err += dx; y += sy; }
            }
        } else {
            const int rx = s.c, ry = s.kind == 1 ? s.c : s.d;
            // The curve is about 6.3 times the larger radius long at most, so 8 steps per pixel of
            // radius put neighbouring points less than a pixel apart and leave no gaps. Radius 12
            // gives 104 points for some 75 pixels.
            const int steps = 8 * std::max(rx, ry) + 8;
            for (int i = 0; i < steps; ++i) {
                const double t = 2 * M_PI * i / steps;
                Dot(static_cast<int>(std::lround(s.a + rx * std::cos(t))), static_cast<int>(std::lround(s.b + ry * std::sin(t))),
                    outline);
            }
        }
    }

    wxImage image_;
    std::vector<Stroke> strokes_;
};

}  // namespace

const ToolCursorInfo& GetToolCursorInfo(int id) {
    // An id outside the table, negative ones included, gets the eraser's entry, so the index below
    // stays in range.
    if (id < 0 || id >= TOOL_CURSOR_COUNT) id = CURSOR_ERASER;
    return kCursors[id];
}

wxImage MakeToolCursorImage(int id) {
    const ToolCursorInfo& info = GetToolCursorInfo(id);
    if (info.size == 0) return wxImage();
    Glyph g(info.size);
    const int hx = info.hotSpot.x, hy = info.hotSpot.y;
    switch (id) {
    case CURSOR_PAINT_BRUSH:
        g.Circle(hx, hy, 12);
        g.Line(hx - 2, hy, hx + 2, hy);
        g.Line(hx, hy - 2, hx, hy + 2);
        break;
    case CURSOR_ADD_VERTEX:
        g.Line(hx - 8, hy, hx + 8, hy);
        g.Line(hx, hy - 8, hx, hy + 8);
        // A small plus at the lower right, clear of the main cross; the move cursor has a square
        // in the same corner.
        g.Line(24, 20, 24, 28);
        g.Line(20, 24, 28, 24);
        break;
    case CURSOR_MOVE_VERTEX:
        g.Line(hx - 8, hy, hx + 8, hy);
        g.Line(hx, hy - 8, hx, hy + 8);
        g.Rect(20, 20, 27, 27);
        break;
    case CURSOR_ROTATE:
        g.Ellipse(hx, hy, 10, 10);
        // The two short lines form an arrow head on the ring's right edge: the tip is at (26, 16),
        // the wings end at (22, 12) and (30, 12).
        g.Line(hx + 10, hy, hx + 6, hy - 4);
        g.Line(hx + 10, hy, hx + 14, hy - 4);
        break;
    case CURSOR_CROSS:
        g.Line(hx - 12, hy, hx + 12, hy);
        g.Line(hx, hy - 12, hx, hy + 12);
        break;
    case CURSOR_MOVE_MASK:
        g.Line(hx - 12, hy, hx + 12, hy);
        g.Line(hx, hy - 12, hx, hy + 12);
        g.Line(hx - 12, hy, hx - 8, hy - 4);
        g.Line(hx - 12, hy, hx - 8, hy + 4);
        g.Line(hx + 12, hy, hx + 8, hy - 4);
        g.Line(hx + 12, hy, hx + 8, hy + 4);
        g.Line(hx, hy - 12, hx - 4, hy - 8);
        g.Line(hx, hy - 12, hx + 4, hy - 8);
        g.Line(hx, hy + 12, hx - 4, hy + 8);
        g.Line(hx, hy + 12, hx + 4, hy + 8);
        break;
    case CURSOR_MAGIC_WAND:
        g.Line(hx, hy, 28, 28);
        // The sparks stop three pixels short of the hot spot, so the wand's tip stays readable.
        g.Line(hx - 6, hy, hx - 3, hy);
        g.Line(hx, hy - 6, hx, hy - 3);
        g.Line(hx - 5, hy - 5, hx - 3, hy - 3);
        g.Line(hx + 3, hy - 5, hx + 5, hy - 7);
        break;
    case CURSOR_DETECT:
    case CURSOR_SHOW_FACE:
        g.Pointer(hx, hy);
        g.Ellipse(23, 22, 6, 7);
        // Both tools share the pointer and the face outline; the zero-length lines are single-dot
        // eyes, the other face gets a mouth instead.
        if (id == CURSOR_DETECT) {
            g.Line(21, 20, 21, 20);
            g.Line(25, 20, 25, 20);
        } else {
            g.Line(20, 25, 26, 25);
        }
        break;
    case CURSOR_RECTANGLE:
        g.Pointer(0, 0);
        g.Rect(16, 18, 29, 28);
        break;
    case CURSOR_ELLIPSE:
        g.Pointer(0, 0);
        g.Ellipse(23, 23, 7, 5);
        break;
    case CURSOR_HAND:
        // The palm is centred three pixels below the hot spot, and the four fingers rise from it
        // to different heights.
        g.Ellipse(hx, hy + 3, 8, 9);
        g.Line(hx - 6, hy, hx - 6, hy - 8);
        g.Line(hx - 2, hy - 2, hx - 2, hy - 12);
        g.Line(hx + 2, hy - 2, hx + 2, hy - 12);
        g.Line(hx + 6, hy, hx + 6, hy - 9);
        break;
    default:
        break;
    }
    return g.Finish(info.hotSpot);
}

wxCursor MakeToolCursor(int id) {
    const wxImage image = MakeToolCursorImage(id);
    if (!image.IsOk()) return wxCursor();
    // wxCursor takes the hot spot from the options that Finish set on the image.
    return wxCursor(image);
}
