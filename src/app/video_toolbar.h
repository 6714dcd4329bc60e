// The transport bar under the preview: first, previous, play/pause, next and last buttons, the
// time of the current frame (its own time: hours, minutes, seconds, hundredths), the editable frame number, the
// frame count and the seek slider. Frame numbers given to it are 0-based; it shows them plus 1.
#pragma once

#include <functional>

#include <wx/panel.h>
#include <wx/textctrl.h>

class MyBitmapButton1;
class MyBitmapToggleButton1;
class MySlider;
class MyFrame;

// The four texts of the time display of frame `index` at `fps` frames per second: "0:", "00:",
// "49:", "36". Rounded to the nearest hundredth; a hundredth that rounds up to a whole second
// carries into the seconds (and on into minutes and hours).
struct FrameTimeTexts {
    wxString hours, minutes, seconds, hundredths;
};
FrameTimeTexts FormatFrameTime(int index, float fps);
// The same texts for a time in seconds (negative times show as 0).
FrameTimeTexts FormatSeconds(double seconds);

// Reads a leading decimal number as the frame field does: blanks and a sign first, 0 when there
// are no digits, 2147483647 for a larger number.
int ParseFrameNumber(const wxString& text);

// The one font of the toolbar's counters and frame field: 10 points, bold.
wxFont CounterFont();

// A painted read-only text of the toolbar, in the counter font.
class MyCounter : public wxPanel {
public:
    MyCounter(wxWindow* parent, const wxString& text, const wxPoint& pos, const wxSize& size);
    void SetText(const wxString& text);
    const wxString& GetText() const { return text_; }
    // The font the text is drawn with.
    wxFont GetDrawnFont() const { return CounterFont(); }
    // The width the text needs in that font.
    int TextWidth(const wxString& text) const;

private:
    void OnEraseBackground(wxEraseEvent&) {}
    void OnPaint(wxPaintEvent& event);

    wxString text_;
    wxDECLARE_EVENT_TABLE();
};

// The frame field: a borderless right-aligned entry that reports Enter.
class MyEditableCounter : public wxTextCtrl {
public:
    MyEditableCounter(wxWindow* parent, const wxString& text, const wxPoint& pos, const wxSize& size,
                      const wxValidator& validator);

private:
    void OnEraseBackground(wxEraseEvent&) {}
    wxDECLARE_EVENT_TABLE();
};

class VideoToolbar : public wxPanel {
public:
    static constexpr int kSeekSliderId = 182;
    static constexpr int kHeight = 27;

    VideoToolbar(wxWindow* parent, const wxSize& size, MyFrame* frame);

    // Frame n's time, number and slider position; nothing is painted at once: the window's next
    // paint shows them, in the same paint as whatever changed with them (the frame's picture).
    void UpdateCounters(int n);
    void SetFrameCount(int count);
    // No media: no frame count, and every counter empty.
    void ClearCounters();
    int GetFrameCount() const { return frameCount_; }
    void SetFps(float fps) { fps_ = fps; }
    // The time frame n shows: its own time in seconds from frame 0 (variable-rate videos); null,
    // also after ClearCounters: n / fps.
    void SetFrameTimes(std::function<double(int)> frameTime) { frameTime_ = std::move(frameTime); }
    float GetFps() const { return fps_; }
    void ShowCounters();
    void HideCounters();
    void FitSeekSlider();
    int GetTypedFrame() const;
    int GetSliderLeftEdge() const { return sliderLeftEdge_; }

    MyBitmapButton1* GetFirstButton() const { return firstButton_; }
    MyBitmapButton1* GetPreviousButton() const { return previousButton_; }
    MyBitmapToggleButton1* GetPlayButton() const { return playButton_; }
    MyBitmapButton1* GetNextButton() const { return nextButton_; }
    MyBitmapButton1* GetLastButton() const { return lastButton_; }
    MyCounter* GetHoursCounter() const { return hours_; }
    MyCounter* GetMinutesCounter() const { return minutes_; }
    MyCounter* GetSecondsCounter() const { return seconds_; }
    MyCounter* GetHundredthsCounter() const { return hundredths_; }
    MyEditableCounter* GetFrameField() const { return frameField_; }
    MyCounter* GetFrameCountDisplay() const { return frameCountDisplay_; }
    MySlider* GetSeekSlider() const { return seekSlider_; }

    void OnSeekSlider(wxCommandEvent& event);

private:
    MyFrame* frame_;
    MyBitmapButton1* firstButton_ = nullptr;
    MyBitmapButton1* previousButton_ = nullptr;
    MyBitmapToggleButton1* playButton_ = nullptr;
    MyBitmapButton1* nextButton_ = nullptr;
    MyBitmapButton1* lastButton_ = nullptr;
    MyCounter* hours_ = nullptr;
    MyCounter* minutes_ = nullptr;
    MyCounter* seconds_ = nullptr;
    MyCounter* hundredths_ = nullptr;
    MyEditableCounter* frameField_ = nullptr;
    MyCounter* frameCountDisplay_ = nullptr;
    MySlider* seekSlider_ = nullptr;
    int sliderLeftEdge_ = 0;
    int frameCount_ = 0;
    float fps_ = 1.0f;
    std::function<double(int)> frameTime_;

    wxDECLARE_EVENT_TABLE();
};
