/*
 * Builds the playback bar and keeps its time, frame number and seek slider in step. UpdateCounters
 * takes a 0-based frame, gets its time from frameTime_ or the frame rate, and fills the counters
 * and the slider. Input goes the other way: OnSeekSlider turns the slider's 1-based value into a
 * frame and dispatches a command to the main frame. SetFrameCount has to come before
 * UpdateCounters, since it sets the range the slider position is clamped to, and a count of 0
 * blanks the counters.
 */
#include "app/video_toolbar.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/sizer.h>
#include <wx/valtext.h>
#include <wx/xrc/xmlres.h>

#include "core/command_dispatcher.h"
#include "app/main_frame.h"
#include "controls/bitmap_buttons.h"
#include "controls/bitmap_toggle_buttons.h"
#include "controls/slider.h"
#include "controls/text_ctrl.h"
#include "controls/theme.h"

FrameTimeTexts FormatFrameTime(int index, float fps) {
    // Written as a negation so that NaN is caught along with zero and negative rates; the four
    // texts are then empty.
    if (!(fps > 0.0f)) return FrameTimeTexts();
    return FormatSeconds(static_cast<double>(index) / static_cast<double>(fps));
}

FrameTimeTexts FormatSeconds(double seconds) {
    FrameTimeTexts texts;
    // Converting NaN or an infinity to an integer is undefined, so such times show as 0.
    if (!std::isfinite(seconds)) seconds = 0.0;
    // Whole hundredths of the frame's time, rounded to the nearest; the carry goes up through
    // seconds, minutes and hours.
    long long total = static_cast<long long>(std::floor(seconds * 100.0 + 0.5));
    // Rounding comes before the split, so a carry needs no special case: 59.996 s becomes 6000
    // hundredths, which gives "0:", "01:", "00:" and "00".
    if (total < 0) total = 0;
    const long long hh = total % 100;
    total /= 100;
    const long long s = total % 60;
    total /= 60;
    const long long m = total % 60;
    // Hours are what is left and do not wrap at 24; their text grows past one digit from 10 hours
    // on.
    const long long h = total / 60;
    texts.hours = wxString::Format("%01lld:", h);
    texts.minutes = wxString::Format("%02lld:", m);
    texts.seconds = wxString::Format("%02lld:", s);
    texts.hundredths = wxString::Format("%02lld", hh);
    return texts;
}

int ParseFrameNumber(const wxString& text) {
    // Holds the UTF-8 bytes that p walks through, so it must live until the parsing ends.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const char* p = utf8.data();
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p++ - '0');
        // Stops at the first digit that passes the limit, before value itself can overflow. Digits
        // beyond it are not read.
        if (value > INT_MAX) return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

// ----------------------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(MyCounter, wxPanel)
    EVT_ERASE_BACKGROUND(MyCounter::OnEraseBackground)
    EVT_PAINT(MyCounter::OnPaint)
wxEND_EVENT_TABLE()

wxFont CounterFont() { return wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false); }

MyCounter::MyCounter(wxWindow* parent, const wxString& text, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, wxID_ANY, pos, size, wxBORDER_NONE | wxTAB_TRAVERSAL, "panel"), text_(text) {
    // Tells wxWidgets that OnPaint draws the background too. Together with the empty erase handler
    // this avoids flicker, but OnPaint must then clear the whole area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

void MyCounter::SetText(const wxString& text) {
    text_ = text;
    // Only marks the counter for repainting; the new text appears with the next paint event.
    Refresh(true);
}

int MyCounter::TextWidth(const wxString& text) const {
    // A memory DC needs a bitmap selected before it can measure text. One pixel is enough, as
    // nothing is drawn.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(GetDrawnFont());
    return dc.GetTextExtent(text).x;
}

void MyCounter::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // One font for every part of the counter: the widths are made for it (see VideoToolbar).
    dc.SetFont(GetDrawnFont());
    dc.SetBackground(wxBrush(GetThemeColor(WINDOW_BACKGROUND_COLOR)));
    dc.Clear();
    dc.SetTextForeground(IsEnabled() ? GetThemeColor(SPECIAL_COLOR) : GetThemeColor(TEXT_DISABLED_COLOR));
    dc.DrawText(text_, 0, 0);
}

// ----------------------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(MyEditableCounter, wxTextCtrl)
    EVT_ERASE_BACKGROUND(MyEditableCounter::OnEraseBackground)
wxEND_EVENT_TABLE()

MyEditableCounter::MyEditableCounter(wxWindow* parent, const wxString& text, const wxPoint& pos,
                                     const wxSize& size, const wxValidator& validator)
    : wxTextCtrl(parent, wxID_ANY, text, pos, size,
                 wxBORDER_NONE | wxTE_RIGHT | wxTE_PROCESS_ENTER | wxTE_NOHIDESEL, validator, "text") {
    // The GTK entry would not fit 16 pixels otherwise.
    ApplyCompactEntryStyle(this);
    SetFont(CounterFont());
    SetForegroundColour(GetThemeColor(SPECIAL_COLOR));
    SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
    // Comes after the style and the font, so the size asked for is the last one applied.
    SetSize(size);
}

// ----------------------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(VideoToolbar, wxPanel)
    EVT_SLIDER(VideoToolbar::kSeekSliderId, VideoToolbar::OnSeekSlider)
wxEND_EVENT_TABLE()

VideoToolbar::VideoToolbar(wxWindow* parent, const wxSize& size, MyFrame* frame)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxBORDER_NONE | wxTAB_TRAVERSAL, "panel"),
      frame_(frame) {
    SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    wxXmlResource* resources = wxXmlResource::Get();
    const wxColour special = GetThemeColor(SPECIAL_COLOR);
    // The buttons are created 27 pixels apart, 25 for the button and 2 for the gap; the last one
    // ends at 138, short of the counters.
    const wxSize button(25, 25);

    firstButton_ = new MyBitmapButton1(this, ID_FIRST_FRAME, resources->LoadBitmap("bitmapButtonFirstFrame"), wxPoint(5, 0),
                                       button, special);
    firstButton_->SetToolTip(_("First frame"));
    previousButton_ = new MyBitmapButton1(this, ID_PREVIOUS_FRAME, resources->LoadBitmap("bitmapButtonPreviousFrame"),
                                          wxPoint(32, 0), button, special);
    previousButton_->SetToolTip(_("Previous frame"));
    playButton_ = new MyBitmapToggleButton1(this, ID_PLAY_PAUSE, resources->LoadBitmap("bitmapButtonPause"),
                                            resources->LoadBitmap("bitmapButtonPlay"), wxPoint(59, 0), button, false);
    playButton_->SetToolTip(_("Play / Pause"));
    nextButton_ = new MyBitmapButton1(this, ID_NEXT_FRAME, resources->LoadBitmap("bitmapButtonNextFrame"), wxPoint(86, 0),
                                      button, special);
    nextButton_->SetToolTip(_("Next frame"));
    lastButton_ = new MyBitmapButton1(this, ID_LAST_FRAME, resources->LoadBitmap("bitmapButtonLastFrame"), wxPoint(113, 0),
                                      button, special);
    lastButton_->SetToolTip(_("Last frame"));

    // The counters sit side by side from x = 152, each at least as wide as the original layout
    // made it and as wide as its widest text needs in the one counter font.
    hours_ = new MyCounter(this, wxEmptyString, wxPoint(152, 6), wxSize(11, 16));
    hours_->SetToolTip(_("Hours"));
    int x = 152;
    // Sizes a counter at the current x and moves x past it, so the calls must run from left to
    // right. If "00:" measures 20 pixels against a minimum of 18, the counter gets 21 and the next
    // one starts 21 further on.
    auto place = [&](MyCounter* counter, const wxString& widest, int minimum, int gapAfter) {
        const int width = std::max(minimum, counter->TextWidth(widest) + 1);
        counter->SetSize(x, 6, width, 16);
        x += width + gapAfter;
    };
    place(hours_, "0:", 11, 0);
    minutes_ = new MyCounter(this, wxEmptyString, wxPoint(x, 6), wxSize(18, 16));
    minutes_->SetToolTip(_("Minutes"));
    place(minutes_, "00:", 18, 0);
    seconds_ = new MyCounter(this, wxEmptyString, wxPoint(x, 6), wxSize(18, 16));
    seconds_->SetToolTip(_("Seconds"));
    place(seconds_, "00:", 18, 0);
    hundredths_ = new MyCounter(this, wxEmptyString, wxPoint(x, 6), wxSize(16, 16));
    hundredths_->SetToolTip(_("Hundredths of second"));
    place(hundredths_, "00", 16, 8);
    frameField_ = new MyEditableCounter(this, wxEmptyString, wxPoint(x, 6),
                                        wxSize(std::max(45, hours_->TextWidth("00000") + 6), 16),
                                        wxTextValidator(wxFILTER_DIGITS));
    frameField_->SetToolTip(_("Current frame (enter a frame number here)"));
    x += frameField_->GetSize().x + 2;
    frameCountDisplay_ = new MyCounter(this, wxEmptyString, wxPoint(x, 6), wxSize(45, 16));
    frameCountDisplay_->SetToolTip(_("Frame count"));
    place(frameCountDisplay_, "/00000", 45, 5);

    // The sizer manages the buttons alone. The counters and the field keep the positions set
    // above, and the slider gets its width from FitSeekSlider.
    wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->AddSpacer(5);
    sizer->Add(firstButton_, 0, wxALIGN_CENTER_VERTICAL, 1);
    sizer->Add(previousButton_, 0, wxEXPAND | wxALL, 1);
    sizer->Add(playButton_, 0, wxEXPAND | wxALL, 1);
    sizer->Add(nextButton_, 0, wxEXPAND | wxALL, 1);
    sizer->Add(lastButton_, 0, wxEXPAND | wxALL, 1);
    SetSizer(sizer);

    // GetRight is the last pixel inside the display, so 1 more is the first free one, and 5 is the
    // gap. A display at x = 290 and 45 wide ends at 334 and puts the slider at 340.
    sliderLeftEdge_ = frameCountDisplay_->GetRect().GetRight() + 1 + 5;
    seekSlider_ = new MySlider(this, kSeekSliderId, wxEmptyString, 1, 1, 1, wxPoint(sliderLeftEdge_, 0),
                               wxDefaultSize, 2, true);

    frameField_->SetCursor(*wxSTANDARD_CURSOR);
    frameField_->SetEditable(true);

    // The counters stay hidden until ShowCounters is called.
    HideCounters();
    frameCount_ = 0;
    fps_ = 1.0f;
    frameTime_ = nullptr;
}

void VideoToolbar::UpdateCounters(int n) {
    const int count = frameCount_;
    // ChangeValue sends no text event, unlike SetValue, so filling the field is not taken for
    // typing.
    frameField_->ChangeValue(count == 0 ? wxString() : wxString::Format("%d", n + 1));
    frameCountDisplay_->SetText(count == 0 ? wxString() : wxString::Format("/%d", count));
    // Without media or a frame rate there is no time to show, and the slider is left where it was.
    // With a rate of 0 but frames present, the frame field keeps its number while the other texts
    // are emptied.
    if (count == 0 || fps_ == 0.0f) {
        hours_->SetText(wxEmptyString);
        minutes_->SetText(wxEmptyString);
        seconds_->SetText(wxEmptyString);
        hundredths_->SetText(wxEmptyString);
        frameCountDisplay_->SetText(wxEmptyString);
        return;
    }
    // A frame time function takes precedence over the constant rate.
    const FrameTimeTexts texts = frameTime_ ? FormatSeconds(frameTime_(n)) : FormatFrameTime(n, fps_);
    hours_->SetText(texts.hours);
    minutes_->SetText(texts.minutes);
    seconds_->SetText(texts.seconds);
    hundredths_->SetText(texts.hundredths);
    // The slider counts from 1. With a range of 1 to 250, frame 0 gives 1 and frame 300 gives 301,
    // which is held at 250.
    int value = n + 1;
    if (value < seekSlider_->GetMin()) value = seekSlider_->GetMin();
    if (value > seekSlider_->GetMax()) value = seekSlider_->GetMax();
    seekSlider_->SetValueForNextPaint(value);
    Refresh(true);
}

void VideoToolbar::SetFrameCount(int count) {
    frameCount_ = count;
    // Counts of 0 and 1 both give the range 1 to 1, so the maximum never falls below the minimum.
    seekSlider_->SetRange(1, count > 1 ? count : 1);
    seekSlider_->Refresh(true);
    // Paints the slider at once, whereas UpdateCounters waits for the next paint.
    seekSlider_->Update();
}

void VideoToolbar::ClearCounters() {
    frameTime_ = nullptr;
    // The count must be 0 before UpdateCounters runs, as that is what makes it blank the texts.
    // The frame rate is kept.
    SetFrameCount(0);
    UpdateCounters(0);
}

void VideoToolbar::ShowCounters() {
    hours_->Show();
    minutes_->Show();
    seconds_->Show();
    hundredths_->Show();
    frameField_->Show();
    frameCountDisplay_->Show();
}

// Hides the texts and the field; the buttons and the slider stay as they are.
void VideoToolbar::HideCounters() {
    hours_->Hide();
    minutes_->Hide();
    seconds_->Hide();
    hundredths_->Hide();
    frameField_->Hide();
    frameCountDisplay_->Hide();
}

void VideoToolbar::FitSeekSlider() {
    const wxPoint position = seekSlider_->GetPosition();
    // The slider fills the bar from its left edge to the right end: a bar 900 wide with the edge
    // at 340 gives 560. A bar narrower than the edge would give a negative width, hence the
    // minimum of 1. Needed again whenever the bar changes width.
    int width = GetSize().x - sliderLeftEdge_;
    if (width < 1) width = 1;
    seekSlider_->SetSize(position.x, position.y, width, 25);
}

// Turns the 1-based number typed into a 0-based frame. An empty field gives -1, and the frame
// count is not consulted, so the caller has to check the range.
int VideoToolbar::GetTypedFrame() const { return ParseFrameNumber(frameField_->GetValue()) - 1; }

void VideoToolbar::OnSeekSlider(wxCommandEvent&) {
    if (!frame_) return;
    // Lives on the stack, so the pointer handed to Dispatch is good only until this handler
    // returns.
    CommandData data;
    // Slider value 1 is frame 0. The counters are not touched here; they change when
    // UpdateCounters is next called.
    data.frame = seekSlider_->GetValue() - 1;
    frame_->Dispatch(EVT_GET_RANDOM_FRAME_WITH_AI_UPDATE, &data);
}
