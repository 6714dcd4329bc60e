/*
 * Copies a rectangle of the X11 root window into a packed RGB buffer. The rectangle is clipped to
 * the screen, GDK reads the clipped part into a pixbuf, and its rows are copied to their place in
 * a buffer that starts out black.
 */
#include "platform/screen_capture.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <algorithm>

namespace platform {

bool ScreenCaptureAvailable() {
#ifdef GDK_WINDOWING_X11
    GdkDisplay* display = gdk_display_get_default();
    return display && GDK_IS_X11_DISPLAY(display) && gdk_get_default_root_window();
#else
    return false;
#endif
}

bool CaptureScreenRGB(int x, int y, int w, int h, std::vector<unsigned char>& rgb) {
    rgb.clear();
    if (w <= 0 || h <= 0 || !ScreenCaptureAvailable()) return false;
    GdkWindow* root = gdk_get_default_root_window();
    int rootW = gdk_window_get_width(root), rootH = gdk_window_get_height(root);
    rgb.assign(static_cast<size_t>(w) * h * 3, 0);
    // Only the part that lies on the screen is read; the rest stays black.
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + w, rootW), y1 = std::min(y + h, rootH);
    // A rectangle wholly off the screen is a success with an all-black picture.
    if (x0 >= x1 || y0 >= y1) return true;
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(root, x0, y0, x1 - x0, y1 - y0);
    if (!pixbuf) {
        rgb.clear();
        return false;
    }
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    // The pixbuf's own size also bounds the copy, so neither buffer is overrun if it differs from
    // the size requested.
    const int pw = std::min(gdk_pixbuf_get_width(pixbuf), x1 - x0);
    const int ph = std::min(gdk_pixbuf_get_height(pixbuf), y1 - y0);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    for (int row = 0; row < ph; ++row) {
        // Source rows are stride bytes apart, which may include padding; the target has none.
        const guchar* src = pixels + static_cast<size_t>(row) * stride;
        // With x = -10 the clipped part starts at x0 = 0, so each row is written from column 10.
        unsigned char* dst = rgb.data() + (static_cast<size_t>(y0 - y + row) * w + (x0 - x)) * 3;
        for (int col = 0; col < pw; ++col, src += channels, dst += 3) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    }
    g_object_unref(pixbuf);
    return true;
}

}  // namespace platform
