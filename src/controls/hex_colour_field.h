// The colour picker's hexadecimal field: a MyTextCtrl that takes only hexadecimal digits, at most
// six, and completes a shorter entry to six digits (f -> ffffff, a0 -> a0a0a0, f0a -> ff00aa,
// f0a1 -> f0a100, f0a12 -> f0a120, empty -> 000000). `value` is the last valid completed text,
// which the dialog reads; the text on the screen is completed only by Enter (either Enter key),
// the loss of focus or a setter. A user change posts wxEVT_TEXT (id 11) on to the parent.
#pragma once

#include "controls/text_ctrl.h"

class myColorPickerHexCtrl : public MyTextCtrl {
public:
    static constexpr int kWindowId = 11;

    myColorPickerHexCtrl(wxWindow* parent, const wxString& text, const wxSize& size);
    ~myColorPickerHexCtrl() override;

    // Completes the text in place by the rules above. False, with the text unchanged, when a
    // character is not a hexadecimal digit; false too for more than six digits (the text then
    // becomes 000000); true otherwise.
    static bool NormalizeHex(wxString& text);

    // The last valid completed text: always six hexadecimal digits.
    const wxString& GetHexValue() const { return value_; }

    // Nothing when the text equals the value; otherwise the value becomes the completed text
    // and the field shows it, with a wxEVT_TEXT (SetValue) or without (ChangeValue). A text that
    // cannot be completed (not hexadecimal, or longer than six) keeps the value as it was.
    void SetValue(const wxString& text) override;
    void ChangeValue(const wxString& text) override;

private:
    void Store(const wxString& text, bool sendEvent);
    void OnText(wxCommandEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKillFocus(wxFocusEvent& event);

    wxString value_;

    wxDECLARE_EVENT_TABLE();
};
