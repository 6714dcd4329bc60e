/*
 * Works out how a frame lies in the player's window. The zoom is settled first, then the scaled
 * size, the view, the scroll offset, the visible pixel range and last the margins, each from the
 * values before it, so the order of the steps matters. ClampScroll and VisibleFrameRect work on a
 * geometry that is already computed.
 */
#include "core/player_geometry.h"

#include <algorithm>

namespace {

int ViewExtent(int scaled, int client, double zoom) {
    if (scaled <= client) return scaled;
    if (zoom > 1.0) {
        const int step = static_cast<int>(zoom + 0.5);
        // Widens the view to the next whole step, so that no zoomed pixel is cut: a client of 100
        // at zoom 3 gives 100 - 1 + 3 = 102. A client of 99 also gains a step and gives 102.
        return static_cast<int>(client - (client % step) + zoom + 0.5);
    }
    return client;
}

void Clamp(int* scroll, int view, int scaled) {
    if (*scroll < 0)
        *scroll = 0;
    else if (*scroll + view > scaled)
        *scroll = scaled - view;
}

}  // namespace

ViewGeometry ComputeViewGeometry(int clientWidth, int clientHeight, int width, int height, int zoomMode,
                                 double zoom, int minClientSize, cv::Point anchorWindow, cv::Point anchorFrame) {
    ViewGeometry g;
    g.clientWidth = std::max(clientWidth, minClientSize);
    g.clientHeight = std::max(clientHeight, minClientSize);
    g.zoom = zoom;
    if (width <= 0 || height <= 0) return g;
    if (zoomMode == 0) {
        const float zx = static_cast<float>(g.clientWidth - 30) / static_cast<float>(width);
        const float zy = static_cast<float>(g.clientHeight - 30) / static_cast<float>(height);
        g.zoom = static_cast<double>(std::min(zx, zy));
    } else if (zoomMode == 1) {
        g.zoom = 1.0;
    }
    // A client of 30 pixels or less fits to a zoom of zero or below, and the steps that follow
    // divide by the zoom.
    if (g.zoom <= 0.0) g.zoom = 0.05;
    g.scaledWidth = static_cast<int>(g.zoom * width + 0.5);
    g.scaledHeight = static_cast<int>(g.zoom * height + 0.5);
    g.viewWidth = ViewExtent(g.scaledWidth, g.clientWidth, g.zoom);
    g.viewHeight = ViewExtent(g.scaledHeight, g.clientHeight, g.zoom);

    // Scaled anchor position minus its place in the window: frame x 200 at zoom 2 under window x
    // 150 gives 400 - 150 = 250.
    g.scrollX = static_cast<int>(anchorFrame.x * g.zoom + 0.5 - anchorWindow.x);
    g.scrollY = static_cast<int>(anchorFrame.y * g.zoom + 0.5 - anchorWindow.y);
    if (g.zoom > 1.0) {
        const int step = static_cast<int>(g.zoom + 0.5);
        g.scrollX -= g.scrollX % step;
        g.scrollY -= g.scrollY % step;
    }
    Clamp(&g.scrollX, g.viewWidth, g.scaledWidth);
    Clamp(&g.scrollY, g.viewHeight, g.scaledHeight);

    // The visible range is in row-order pixel indices and begins half a row above the scroll
    // position; at scrollY 0 that is negative and is raised to 0.
    const int start = static_cast<int>((g.scrollY / g.zoom - 1 + 0.5) * width);
    g.visibleStart = std::max(0, start);
    const long long end = static_cast<long long>((g.clientHeight / g.zoom + 2 + 0.5) * width + start);
    g.visibleEnd = static_cast<int>(std::min<long long>(end, static_cast<long long>(width) * height - 1));

    if (g.clientWidth >= g.viewWidth) {
        g.marginLeft = (g.clientWidth - g.viewWidth) / 2;
        g.marginRight = g.clientWidth - g.viewWidth - g.marginLeft;
    } else {
        g.marginLeft = 0;
        // The view was widened to a whole step, so this margin is negative: 100 - 102 = -2.
        g.marginRight = g.clientWidth - g.viewWidth;
    }
    if (g.clientHeight >= g.viewHeight) {
        g.marginTop = (g.clientHeight - g.viewHeight) / 2;
        g.marginBottom = g.clientHeight - g.viewHeight - g.marginTop;
    } else {
        g.marginTop = 0;
        g.marginBottom = g.clientHeight - g.viewHeight;
    }
    return g;
}

void ClampScroll(const ViewGeometry& g, int* scrollX, int* scrollY) {
    if (g.zoom > 1.0) {
        const int step = static_cast<int>(g.zoom + 0.5);
        *scrollX -= *scrollX % step;
        *scrollY -= *scrollY % step;
    }
    Clamp(scrollX, g.viewWidth, g.scaledWidth);
    Clamp(scrollY, g.viewHeight, g.scaledHeight);
}

cv::Rect VisibleFrameRect(const ViewGeometry& g, int width, int height) {
    const double zoom = std::max(g.zoom, 0.05);
    int x0 = static_cast<int>(g.scrollX / zoom + 0.5);
    int y0 = static_cast<int>(g.scrollY / zoom + 0.5);
    // The origin is held inside the frame first, so that at least one column and one row remain
    // for the size below.
    x0 = std::max(0, std::min(x0, width - 1));
    y0 = std::max(0, std::min(y0, height - 1));
    int w = static_cast<int>(g.viewWidth / zoom + 0.5);
    int h = static_cast<int>(g.viewHeight / zoom + 0.5);
    w = std::max(1, std::min(w, width - x0));
    h = std::max(1, std::min(h, height - y0));
    return cv::Rect(x0, y0, w, h);
}
