#include "gui_support.h"

#include "test_support.h"

#include <algorithm>

#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace vptest {

void Pump(int milliseconds) {
    // There is no running main loop in the test programs, so the toolkit's Pending()/Dispatch()
    // see nothing: drive GTK directly, then wx's own queues.
    // The last round runs after the time is up, so whatever fell due within it (a timer of that
    // length or shorter) has been handled on return, however late a busy machine wakes the test.
    wxStopWatch sw;
    for (;;) {
        for (int i = 0; i < 1000 && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
        if (wxTheApp) {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
        if (sw.Time() >= milliseconds) break;
        wxMilliSleep(5);
    }
}

wxImage Capture(wxWindow* window) {
    window->Refresh();
    window->Update();
    Pump(60);
    // Read the pixels back from the X screen through GDK: on GTK 3 neither a window's device
    // context nor wxScreenDC can be read back.
    wxSize size = window->GetClientSize();
    if (size.x < 1) size.x = 1;
    if (size.y < 1) size.y = 1;
    wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
    wxImage image(size.x, size.y, true);
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* pixbuf = root ? gdk_pixbuf_get_from_window(root, origin.x, origin.y, size.x, size.y) : nullptr;
    if (!pixbuf) return image;
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int w = std::min(size.x, gdk_pixbuf_get_width(pixbuf));
    const int h = std::min(size.y, gdk_pixbuf_get_height(pixbuf));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const guchar* p = pixels + y * stride + x * channels;
            image.SetRGB(x, y, p[0], p[1], p[2]);
        }
    g_object_unref(pixbuf);
    return image;
}

std::string SaveScreenshot(wxWindow* window, const std::string& name) {
    std::string path = ArtifactDir() + "/" + name + ".png";
    Capture(window).SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

}  // namespace vptest
