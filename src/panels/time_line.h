// The timeline ruler above the shape grid: ticks every few seconds with time labels, and the
// current frame as an inverted band. It follows the grid's horizontal scrolling through a pixel
// offset its owner sets.
#pragma once

#include <wx/string.h>
#include <wx/window.h>

// Seconds between two ticks for a video of `seconds` whole seconds; at least 1.
int TimeLineTickStep(int seconds);
// Label format for a video of `frames` frames: 0 hours, minutes and seconds (90000 frames and
// more), 1 minutes and seconds (1500 and more), 2 seconds. The thresholds are frame counts.
int TimeLineLabelMode(int frames);
// A label is drawn on the seconds that are multiples of this (about one every 100 pixels).
int TimeLineLabelEvery(int tickStep, double pixelsPerSecond);
// The label of second `seconds` in the format of `mode`.
wxString TimeLineLabel(int mode, int seconds);

class TimeLine : public wxWindow {
public:
    enum { ID_TIME_LINE = 9 };
    static constexpr int kHeight = 26;

    TimeLine(wxWindow* parent, const wxSize& size);
    ~TimeLine() override;

    void SetFrameCount(int n);
    void SetZoom(int zoom);
    void SetFrameCountAndZoom(int n, int zoom) { SetFrameCount(n); SetZoom(zoom); }
    void SetFrameRate(float rate) { m_frameRate = rate; }
    void SetTickStep(int step) { m_tickStep = step; }
    void SetPixelsPerFrame(float ppf) { m_pixelsPerFrame = ppf; }
    // Repaints the columns of the previous and the new frame at once.
    void SetCurrentFrame(int frame);
    // The ruler's contents start this many pixels left of its edge (the grid's scroll position).
    void SetScrollOffset(int pixels);
    int GetScrollOffset() const { return m_scrollOffset; }
    int XToFrame(int x) const;
    int FrameToX(int frame) const;
    void ResetZoom() { m_pixelsPerFrame = 3.0f; }
    void SetWidth(int width);
    void Repaint(bool skip) { if (!skip) Refresh(false); }

    int GetTickStep() const { return m_tickStep; }
    int GetLabelMode() const { return m_labelMode; }
    float GetFrameRate() const { return m_frameRate; }
    float GetPixelsPerFrame() const { return m_pixelsPerFrame; }
    int GetZoom() const { return m_zoom; }
    int GetFrameCount() const { return m_frameCount; }
    int GetCurrentFrame() const { return m_selectedFrame; }
    int GetPreviousFrame() const { return m_previousFrame; }
    int GetPaintCount() const { return m_paintCount; }
    // Draws the ruler into `dc` of the given size (what a paint shows).
    void Draw(wxDC& dc, const wxSize& size);

private:
    // Pixels per frame and frames per second as the drawing uses them: never 0.
    float DrawPixelsPerFrame() const { return m_pixelsPerFrame > 0.0f ? m_pixelsPerFrame : 3.0f; }
    float DrawFrameRate() const { return m_frameRate > 0.0f ? m_frameRate : 25.0f; }
    wxRect FrameColumn(int frame) const;
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent&) {}
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);

    int m_scrollOffset = 0;
    int m_tickStep = 25;
    int m_labelY = 7;
    int m_labelMode = 2;
    float m_frameRate = 25.0f;
    float m_pixelsPerFrame = 0.0f;
    int m_zoom = 0;
    int m_frameCount = 0;
    int m_previousFrame = 0;
    int m_selectedFrame = 0;
    bool m_hideCursor = false;
    int m_paintCount = 0;

    wxDECLARE_EVENT_TABLE();
};
