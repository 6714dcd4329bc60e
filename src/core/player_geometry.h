// The view geometry of the player canvas: zoom, view size, scroll offset and margins for a frame
// shown fitted to the window or at one frame pixel per screen pixel.
#pragma once

#include <opencv2/core.hpp>

struct ViewGeometry {
    double zoom = 2.0;
    int clientWidth = 0, clientHeight = 0;
    int scaledWidth = 0, scaledHeight = 0;
    int viewWidth = 0, viewHeight = 0;
    int marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    int scrollX = 0, scrollY = 0;
    int visibleStart = 0, visibleEnd = 0;
};

// Recomputes the geometry for a width x height frame in a client of the given size (raised to
// minClientSize). zoomMode 0 fits the frame with a 15-pixel border, 1 shows it at 1:1, any other
// mode keeps `zoom`. The anchors keep the frame point anchorFrame under the window point
// anchorWindow before the scroll offset is clamped.
ViewGeometry ComputeViewGeometry(int clientWidth, int clientHeight, int width, int height, int zoomMode,
                                 double zoom, int minClientSize, cv::Point anchorWindow, cv::Point anchorFrame);

// The scroll offset of a pan, lowered to whole zoomed pixels and clamped like the geometry's.
void ClampScroll(const ViewGeometry& g, int* scrollX, int* scrollY);

// The frame rectangle that a view of the geometry shows when the scaled frame is larger than the
// window (the zoom raised to 0.05 when below), shortened to end inside the frame.
cv::Rect VisibleFrameRect(const ViewGeometry& g, int width, int height);
