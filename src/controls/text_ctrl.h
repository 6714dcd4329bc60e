// The kit's single-line text field (MyTextCtrl): a borderless native entry in the theme's colours
// whose text lights up under the pointer or with the focus, with an explicit Tab chain; and
// MyIntegerCtrl, a field that edits an integer within a range.
#pragma once

#include "controls/mixins.h"

#include <wx/textctrl.h>

class MyTextCtrl : public wxTextCtrl, public MyTextBase {
public:
    // A negative font size keeps the toolkit's font.
    MyTextCtrl(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, int fontSize = -1, long style = 0);
    ~MyTextCtrl() override;

    // The fields Tab and Shift+Tab move the focus to; a field given itself is ignored.
    void SetNext(MyTextCtrl* next);
    void SetPrevious(MyTextCtrl* previous);
    MyTextCtrl* GetNext() const { return next_; }
    MyTextCtrl* GetPrevious() const { return previous_; }

private:
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    MyTextCtrl* next_ = nullptr;
    MyTextCtrl* previous_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

class MyIntegerCtrl : public MyTextCtrl, public MyNumberBase {
public:
    // Window id 0 (the spin control relies on it).
    MyIntegerCtrl(wxWindow* parent, int value, int a, int b, const wxSize& size = wxDefaultSize,
                  int fontSize = -1, long style = 0);
    ~MyIntegerCtrl() override;

    // The value (named apart from wxTextCtrl::GetValue, which returns the text).
    int GetIntValue() const { return value_; }
    int GetMin() const { return min_; }
    int GetMax() const { return max_; }
    // Clamps; rewrites the text without a wxEVT_TEXT; nothing when the value is unchanged.
    void SetValue(int value);
    using MyTextCtrl::SetValue;
    // New range ends in either order; the value is clamped and shown without an event.
    void SetRange(int a, int b);
    // Clamps; an unchanged value only rewrites the text (no event), a new one is shown with a
    // wxEVT_TEXT.
    void ApplyValue(int value);
    // The text as a decimal number within the int range; the current value when the text is not
    // a number (empty, a lone minus sign, pasted text, beyond the long range).
    int ParseText() const;

private:
    void ShowValue(bool sendEvent);
    void OnText(wxCommandEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKillFocus(wxFocusEvent& event);

    int min_, max_;
    int value_;

    wxDECLARE_EVENT_TABLE();
};

// Makes a GTK entry fit heights of 14 pixels and up: no minimum height, no frame, little padding.
void ApplyCompactEntryStyle(wxWindow* entry);
