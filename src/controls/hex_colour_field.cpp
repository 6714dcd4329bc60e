/*
 * Keeps two states side by side: the text on the screen, which may be incomplete, and value_, its
 * completed form. Each edit passes through OnText, which updates value_ alone; Enter, loss of
 * focus and the setters go through Store, which also rewrites the screen. NormalizeHex does the
 * completing for all of them.
 */
#include "controls/hex_colour_field.h"

#include <wx/valtext.h>

namespace {
const char kHexDigits[] = "0123456789ABCDEFabcdef";

const wxTextValidator& HexValidator() {
    // Created on first use and kept for the life of the program; SetValidator gives the control
    // its own clone.
    static wxTextValidator* validator = [] {
        auto* v = new wxTextValidator(wxFILTER_INCLUDE_CHAR_LIST);
        v->SetCharIncludes(kHexDigits);
        return v;
    }();
    return *validator;
}
}  // namespace

wxBEGIN_EVENT_TABLE(myColorPickerHexCtrl, MyTextCtrl)
    EVT_TEXT(wxID_ANY, myColorPickerHexCtrl::OnText)
    EVT_KEY_DOWN(myColorPickerHexCtrl::OnKeyDown)
    EVT_KILL_FOCUS(myColorPickerHexCtrl::OnKillFocus)
wxEND_EVENT_TABLE()

myColorPickerHexCtrl::myColorPickerHexCtrl(wxWindow* parent, const wxString& text, const wxSize& size)
    : MyTextCtrl(parent, kWindowId, text, wxDefaultPosition, size, 8, wxTE_CENTRE) {
    SetValidator(HexValidator());
    SetMaxLength(6);
    if (text != value_) {
        value_ = text;
        // An initial text that is not a colour gives black.
        if (!NormalizeHex(value_)) value_ = "000000";
        // The qualified call goes past this class's override, and so past Store, and sends no
        // event.
        wxTextCtrl::ChangeValue(value_);
        Refresh();
        Update();
    }
}

myColorPickerHexCtrl::~myColorPickerHexCtrl() {}

bool myColorPickerHexCtrl::NormalizeHex(wxString& text) {
    // Tested before anything is changed, so a refused text comes back as it was.
    if (text.find_first_not_of(kHexDigits) != wxString::npos) return false;
    const size_t n = text.length();
    switch (n) {
        case 1: text = wxString(text[0], 6); break;
        case 2: text = text + text + text; break;
        case 3: {
            wxString doubled;
            for (wxUniChar c : text) doubled << c << c;
            text = doubled;
            break;
        }
        case 4: text += "00"; break;
        case 5: text += "0"; break;
        case 6: break;
        default: text = "000000"; break;
    }
    // n is the length before completion. Empty and seven digits both turn into 000000 above, but 0
    // gives true and 7 gives false.
    return n <= 6;
}

void myColorPickerHexCtrl::Store(const wxString& text, bool sendEvent) {
    if (text == value_) return;
    wxString completed = text;
    // Text that is not hexadecimal never becomes the value: the last valid colour stays.
    if (!NormalizeHex(completed)) completed = value_;
    value_ = completed;
    // SetValue's event comes back to OnText, which finds six digits and leaves them alone, so the
    // round ends there.
    if (sendEvent)
        wxTextCtrl::SetValue(value_);
    else
        wxTextCtrl::ChangeValue(value_);
    Refresh();
    Update();
}

void myColorPickerHexCtrl::SetValue(const wxString& text) { Store(text, true); }

void myColorPickerHexCtrl::ChangeValue(const wxString& text) { Store(text, false); }

void myColorPickerHexCtrl::OnText(wxCommandEvent& event) {
    wxString text = wxTextCtrl::GetValue();
    // The screen is left alone so that typing can go on: f, f0, f0a give ffffff, f0f0f0, ff00aa in
    // value_.
    if (NormalizeHex(text)) value_ = text;
    event.Skip();
}

void myColorPickerHexCtrl::OnKeyDown(wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    if (code != WXK_RETURN && code != WXK_NUMPAD_ENTER) {
        event.Skip();
        return;
    }
    SetValue(wxTextCtrl::GetValue());
    // Replacing the text moves the caret, so it is put back at the end.
    SetInsertionPointEnd();
}

void myColorPickerHexCtrl::OnKillFocus(wxFocusEvent& event) {
    SetValue(wxTextCtrl::GetValue());
    // The native control needs to see the focus event too.
    event.Skip();
}
