// The integer line walk (Bresenham) shared by the vertex-list operations that visit the points
// of an edge one step along its major axis at a time.
#pragma once

namespace linesteps {

// Walks `major` steps from (x, y): each step moves along the major axis by its sign, and along the
// minor axis when the error term says so; visit(i, x, y) sees every point after step i (1..major).
template <class T, class Visit>
void Walk(T x, T y, int major, int minor, bool xMajor, T sx, T sy, Visit visit) {
    int err = 2 * minor - major;
    for (int i = 1; i <= major; ++i) {
        if (xMajor) x += sx; else y += sy;
        if (err >= 0) {
            if (xMajor) y += sy; else x += sx;
            err += 2 * (minor - major);
        } else {
            err += 2 * minor;
        }
        visit(i, x, y);
    }
}

}  // namespace linesteps
