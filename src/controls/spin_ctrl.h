// MySpinButton: two vertical arrows drawn by the program (the arrow under the pointer lit) that
// step a value within a range, with auto-repeat while held. MySpinCtrl: a MyIntegerCtrl and a
// MySpinButton side by side, kept in step; every change is posted to the parent as wxEVT_SPIN.
#pragma once

#include "controls/mixins.h"

#include <wx/control.h>
#include <wx/spinbutt.h>
#include <wx/timer.h>

class MyIntegerCtrl;

class MySpinButton : public wxControl, public MyNumberBase {
public:
    // Window id 1 (the spin control relies on it).
    MySpinButton(wxWindow* parent, int value, int a, int b, const wxSize& size = wxSize(19, 16));
    ~MySpinButton() override;

    int GetValue() const { return value_; }
    int GetMin() const { return min_; }
    int GetMax() const { return max_; }
    void SetValue(int value);
    void SetRange(int a, int b);
    void SetMin(int min) { SetRange(min, max_ < min ? min : max_); }
    void SetMax(int max) { SetRange(min_ > max ? max : min_, max); }
    bool IsUpperHovered() const { return upperHovered_; }

    // One step of the arrow: +1 up, -1 down, within the range (no wrapping). Sends
    // wxEVT_SPIN_UP or wxEVT_SPIN_DOWN and then wxEVT_SPIN when the value changed.
    void Step(int direction);

    // Milliseconds before the held arrow repeats, and between repeats.
    static constexpr int kRepeatDelay = 400;
    static constexpr int kRepeatInterval = 60;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnRepeat(wxTimerEvent& event);
    void StopRepeat();

    int value_ = 0, min_ = 0, max_ = 0;
    bool upperHovered_ = false;
    int heldDirection_ = 0;
    wxTimer repeat_;

    wxDECLARE_EVENT_TABLE();
};

class MySpinCtrl : public wxControl {
public:
    MySpinCtrl(wxWindow* parent, wxWindowID id, int value, int a, int b, const wxSize& size = wxSize(60, 16),
               int fontSize = -1, long style = 0);
    // The position is accepted and not used (the owner's sizer places the control).
    MySpinCtrl(wxWindow* parent, wxWindowID id, int value, int a, int b, const wxPoint&, const wxSize& size,
               int fontSize = -1, long style = 0)
        : MySpinCtrl(parent, id, value, a, b, size, fontSize, style) {}
    ~MySpinCtrl() override;

    void SetValue(int value);
    int GetValue() const;
    int GetMin() const;
    int GetMax() const;
    void SetRange(int a, int b);

    MyIntegerCtrl* GetTextCtrl() const { return text_; }
    MySpinButton* GetSpinButton() const { return spin_; }

private:
    void PostSpinEvent();
    void OnText(wxCommandEvent& event);
    void OnSpin(wxSpinEvent& event);
    void OnSpinStep(wxSpinEvent& event);

    MyIntegerCtrl* text_ = nullptr;
    MySpinButton* spin_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
