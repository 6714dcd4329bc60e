/*
 * Paints a time ruler with a band on the current frame and converts between frames and pixels. A
 * paint goes through a bitmap: Draw() puts in ticks and labels, OnPaint() XORs the band over them
 * and copies the result to the window in one step. Ticks, band and conversions share one scale and
 * one scroll offset, so they line up. Set the frame count before the zoom, because a zoom of 0
 * leaves the scale alone while there are no frames. Changing the count, zoom or rate does not
 * repaint; changing the current frame or the offset does.
 */
#include "panels/time_line.h"

#include <algorithm>
#include <cmath>

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "controls/theme.h"
#include "panels/panel_commands.h"

// From a minute up, integer division turns the length into a multiple of a round step: 200 seconds
// give 30, 5400 give 2 * 540 = 1080. A result of 0, as for 4 seconds, becomes 1, since Draw()
// advances its loop by the step and would not end.
int TimeLineTickStep(int a) {
    int s;
    if (a < 60) s = a / 5;
    else if (a < 120) s = (a / 60) * 12;
    else if (a < 300) s = (a / 150) * 30;
    else if (a < 600) s = (a / 300) * 60;
    else if (a < 1200) s = (a / 600) * 120;
    else if (a < 1800) s = (a / 900) * 180;
    else if (a < 3600) s = (a / 1800) * 360;
    else s = (a / 2700) * 540;
    return s <= 0 ? 1 : s;
}

int TimeLineLabelMode(int frames) {
    if (frames / 90000 != 0) return 0;
    if (frames / 1500 != 0) return 1;
    return 2;
}

// A step of 1 at 15 pixels per second spans 15 pixels: 100 / 15 + 0.5 = 7.17 gives 7. The inner
// max keeps a span under one pixel from dividing by 0.
int TimeLineLabelEvery(int tickStep, double pixelsPerSecond) {
    const double span = std::max(1.0, std::trunc(tickStep * pixelsPerSecond));
    return static_cast<int>(std::max(1.0, 100.0 / span + 0.5));
}

// Second 3725 is 01:02:05 in mode 0, 02:05 in mode 1 and 05 in mode 2; the shorter forms drop the
// larger units.
wxString TimeLineLabel(int mode, int s) {
    const int hours = s / 3600, minutes = s / 60 - hours * 60, seconds = s % 60;
    if (mode == 0) return wxString::Format("%02d:%02d:%02d", hours, minutes, seconds);
    if (mode == 1) return wxString::Format("%02d:%02d", minutes, seconds);
    return wxString::Format("%02d", seconds);
}

wxBEGIN_EVENT_TABLE(TimeLine, wxWindow)
    EVT_SIZE(TimeLine::OnSize)
    EVT_LEFT_DOWN(TimeLine::OnLeftDown)
    EVT_LEFT_UP(TimeLine::OnLeftUp)
    EVT_MOTION(TimeLine::OnMotion)
    EVT_MOUSE_CAPTURE_LOST(TimeLine::OnMouseCaptureLost)
    EVT_PAINT(TimeLine::OnPaint)
wxEND_EVENT_TABLE()

TimeLine::TimeLine(wxWindow* parent, const wxSize& size) {
    // Set before Create() makes the window. With this style wxWidgets does not erase the
    // background, so OnPaint() has to cover the whole client area.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, ID_TIME_LINE, wxDefaultPosition, wxSize(std::max(1, size.x), std::max(1, size.y)), wxBORDER_NONE,
           "panel");
    SetCursor(wxCursor(wxCURSOR_HAND));
    SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
}

TimeLine::~TimeLine() = default;

void TimeLine::SetFrameCount(int n) {
    m_frameCount = n;
    m_labelMode = TimeLineLabelMode(n);
}

void TimeLine::SetZoom(int zoom) {
    m_zoom = zoom;
    if (zoom != 0) m_pixelsPerFrame = static_cast<float>(zoom);
    else if (m_frameCount != 0) m_pixelsPerFrame = 3.0f;
}

// The same rounding and width as the band in OnPaint(); if they differed, a moved band could leave
// pixels behind. At 3 pixels per frame the column is 4 wide.
wxRect TimeLine::FrameColumn(int frame) const {
    const float ppf = DrawPixelsPerFrame();
    return wxRect(static_cast<int>(frame * ppf + 0.5f) - m_scrollOffset, 0, static_cast<int>(ppf + 1.5f),
                  GetClientSize().y);
}

void TimeLine::SetCurrentFrame(int frame) {
    m_previousFrame = m_selectedFrame;
    m_selectedFrame = frame;
    PanelTrace("---> TimeLine::SetCurrentFrame : m_selectedFrame = %d", frame);
    // The band is up to three pixels wide around x at small zooms: widen the columns by one.
    RefreshRect(FrameColumn(m_previousFrame).Inflate(1, 0), false);
    RefreshRect(FrameColumn(frame).Inflate(1, 0), false);
    Update();
}

void TimeLine::SetScrollOffset(int pixels) {
    if (pixels == m_scrollOffset) return;
    m_scrollOffset = pixels;
    Refresh(false);
}

int TimeLine::XToFrame(int x) const {
    // Only the upper side is limited: x = 60 at offset 30 and 3 pixels per frame is frame 30,
    // while with no frames the result is -1 or less.
    return static_cast<int>(std::min((x + m_scrollOffset) / DrawPixelsPerFrame(), static_cast<float>(m_frameCount - 1)));
}

int TimeLine::FrameToX(int frame) const { return static_cast<int>(frame * DrawPixelsPerFrame() + 0.5f) - m_scrollOffset; }

void TimeLine::SetWidth(int width) {
    if (width >= 0) SetSize(-1, -1, width, kHeight, wxSIZE_USE_EXISTING);
}

void TimeLine::Draw(wxDC& dc, const wxSize& size) {
    const int w = size.x, h = size.y;
    const wxColour background = GetThemeColor(WINDOW_BACKGROUND_COLOR);
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    if (m_frameCount < 2) {
        dc.SetBrush(wxNullBrush);
        return;
    }
    const wxColour text = GetThemeColor(TEXT_ENABLED_COLOR);
    dc.SetPen(wxPen(text, 1, wxPENSTYLE_SOLID));
    dc.SetTextForeground(text);
    dc.SetFont(wxFont(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    const float ppf = DrawPixelsPerFrame(), rate = DrawFrameRate();
    // Truncated, so the loop runs one second further to reach into a partial last second: 110
    // frames at 25 per second give 4, and ticks go up to 5.
    const int seconds = static_cast<int>(m_frameCount / rate);
    m_tickStep = TimeLineTickStep(seconds);
    const double perSecond = static_cast<double>(ppf) * rate;
    const int labelEvery = TimeLineLabelEvery(m_tickStep, perSecond);
    int halfLabel = -1;
    for (long t = 0; t <= seconds + 1; t += m_tickStep) {
        const double xt = t * perSecond - m_scrollOffset;
        // The margin of 100 pixels, here and on the left, keeps labels whose tick is outside but
        // whose text reaches into view.
        if (xt > w + 100) break;
        const int s = static_cast<int>(t);
        const wxString label = TimeLineLabel(m_labelMode, s);
        if (halfLabel < 0) halfLabel = dc.GetTextExtent(label).x / 2;
        if (xt < -100) continue;
        const int x = static_cast<int>(std::lround(xt));
        // Counting restarts each minute, so a tick on a whole minute has a label: with 7, labels
        // may fall on 49, 56 and 60.
        if ((s % 60) % labelEvery == 0) {
            dc.DrawLine(x, h - 4, x, h);
            dc.DrawText(label, static_cast<int>(std::lround(xt - halfLabel)), m_labelY);
        } else {
            dc.DrawLine(x, h - 2, x, h);
        }
    }
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
}

void TimeLine::OnPaint(wxPaintEvent&) {
    ++m_paintCount;
    wxPaintDC paint(this);
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0) return;
    wxBitmap bitmap(size.x, size.y, 24);
    {
        // The inner scope frees the bitmap from this DC, as it can be selected into only one at a
        // time and is read and drawn on again below.
        wxMemoryDC dc(bitmap);
        Draw(dc, size);
    }
    if (m_frameCount >= 2 && !m_hideCursor) {
        // The current frame: its band is XORed with the background colour XOR the special colour,
        // which inverts the ticks and labels under it.
        const float ppf = DrawPixelsPerFrame();
        const int x = static_cast<int>(m_selectedFrame * ppf + 0.5f) - m_scrollOffset;
        wxRect band = (m_zoom == 0 && ppf < 3.0f) ? wxRect(x - 1, 7, 3, size.y - 7)
                                                  : wxRect(x, 7, static_cast<int>(ppf + 1.5f), size.y - 7);
        // GetSubBitmap() needs a rectangle inside the bitmap, and the band may be scrolled partly
        // or wholly out.
        band.Intersect(wxRect(size));
        if (!band.IsEmpty()) {
            const wxColour a = GetThemeColor(WINDOW_BACKGROUND_COLOR), b = GetThemeColor(SPECIAL_COLOR);
            // Background pixels come out exactly in the special colour: with 0x20 and 0xF0 the
            // mask is 0xD0, and 0x20 ^ 0xD0 = 0xF0.
            const unsigned char xr = a.Red() ^ b.Red(), xg = a.Green() ^ b.Green(), xb = a.Blue() ^ b.Blue();
            wxImage image = bitmap.GetSubBitmap(band).ConvertToImage();
            unsigned char* p = image.GetData();
            for (int i = 0, n = image.GetWidth() * image.GetHeight(); i < n; ++i, p += 3) {
                p[0] ^= xr;
                p[1] ^= xg;
                p[2] ^= xb;
            }
            wxMemoryDC dc(bitmap);
            dc.DrawBitmap(wxBitmap(image), band.x, band.y);
        }
    }
    paint.DrawBitmap(bitmap, 0, 0);
}

void TimeLine::OnSize(wxSizeEvent&) {
    if (m_zoom == 0 && m_frameCount != 0) m_pixelsPerFrame = 3.0f;
    Refresh(false);
}

void TimeLine::OnLeftDown(wxMouseEvent&) {
    if (m_frameCount != 0 && !HasCapture()) CaptureMouse();
}

void TimeLine::OnLeftUp(wxMouseEvent&) {
    if (HasCapture()) ReleaseMouse();
}

// Has to exist even though empty: wxWidgets asserts when a window that captures the mouse leaves
// this event unhandled.
void TimeLine::OnMouseCaptureLost(wxMouseCaptureLostEvent&) {}
