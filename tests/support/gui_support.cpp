#include "gui_support.h"

#include "test_support.h"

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
    wxStopWatch sw;
    do {
        if (wxTheApp) {
            while (wxTheApp->Pending()) wxTheApp->Dispatch();
            wxTheApp->ProcessIdle();
        }
        wxMilliSleep(5);
    } while (sw.Time() < milliseconds);
}

wxImage Capture(wxWindow* window) {
    window->Update();
    Pump(30);
    wxClientDC dc(window);
    wxSize size = window->GetClientSize();
    wxBitmap bmp(size.x > 0 ? size.x : 1, size.y > 0 ? size.y : 1, 24);
    wxMemoryDC mem(bmp);
    mem.Blit(0, 0, size.x, size.y, &dc, 0, 0);
    mem.SelectObject(wxNullBitmap);
    return bmp.ConvertToImage();
}

std::string SaveScreenshot(wxWindow* window, const std::string& name) {
    std::string path = ArtifactDir() + "/" + name + ".png";
    Capture(window).SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

}  // namespace vptest
