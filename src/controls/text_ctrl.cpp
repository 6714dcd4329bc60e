/*
 * Colours a borderless GTK entry by focus and pointer, moves the focus along an explicit Tab
 * chain, and adds an integer editor on top. In the integer field an in-range number being typed,
 * the arrow keys, Enter and focus loss lead to ApplyValue, which clamps, stores value_ and
 * rewrites the text. MyIntegerCtrl's handlers see events first and pass on with Skip what
 * MyTextCtrl must handle too, such as Tab and the colour change on focus loss.
 */
#include "controls/text_ctrl.h"

#include "controls/kit_helpers.h"
#include "controls/theme.h"

#include <climits>

#include <gtk/gtk.h>
#include <wx/valnum.h>

void ApplyCompactEntryStyle(wxWindow* entry) {
    GtkWidget* widget = entry ? static_cast<GtkWidget*>(entry->GetHandle()) : nullptr;
    if (!widget) return;
    // One provider is built at the first call and shared by the entries styled here; its creation
    // reference is not released, so it lives as long as the program.
    static GtkCssProvider* provider = [] {
        GtkCssProvider* p = gtk_css_provider_new();
        gtk_css_provider_load_from_data(p,
                                        "entry { min-height: 0; padding: 0 2px; margin: 0; border: none; "
                                        "border-radius: 0; box-shadow: none; background-image: none; "
                                        "outline: none; }",
                                        -1, nullptr);
        return p;
    }();
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

wxBEGIN_EVENT_TABLE(MyTextCtrl, wxTextCtrl)
    EVT_SET_FOCUS(MyTextCtrl::OnSetFocus)
    EVT_KILL_FOCUS(MyTextCtrl::OnKillFocus)
    EVT_ENTER_WINDOW(MyTextCtrl::OnEnterWindow)
    EVT_LEAVE_WINDOW(MyTextCtrl::OnLeaveWindow)
    EVT_KEY_DOWN(MyTextCtrl::OnKeyDown)
wxEND_EVENT_TABLE()

MyTextCtrl::MyTextCtrl(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                       const wxSize& size, int fontSize, long style)
    : wxTextCtrl(parent, id, text, pos, size, style | wxBORDER_NONE | wxTE_PROCESS_ENTER, wxDefaultValidator,
                 "text") {
    ApplyCompactEntryStyle(this);
    if (fontSize >= 0) SetFontSize(this, fontSize);
    SetForegroundColour(GetThemeColor(TEXT_ENABLED_COLOR));
    SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
    // The entry keeps the size it was given, in a sizer too, even when its natural size differs.
    if (size.x > 0 || size.y > 0) SetMinSize(wxSize(size.x > 0 ? size.x : -1, size.y > 0 ? size.y : -1));
}

MyTextCtrl::~MyTextCtrl() {}

// The link is one-way and not owned: the other field's previous_ is left alone, and a linked field
// that is destroyed first must be unlinked by passing null.
void MyTextCtrl::SetNext(MyTextCtrl* next) {
    if (next != this) next_ = next;
}

void MyTextCtrl::SetPrevious(MyTextCtrl* previous) {
    if (previous != this) previous_ = previous;
}

// The four handlers keep one rule: the text is lit while the pointer or the focus is on the field.
// Each changes the colour only when the other condition is false, so a focused field stays lit
// when the pointer leaves.
void MyTextCtrl::OnEnterWindow(wxMouseEvent& event) {
    if (!HasFocus()) SetForegroundColour(GetThemeColor(SPECIAL_COLOR));
    event.Skip();
}

void MyTextCtrl::OnLeaveWindow(wxMouseEvent& event) {
    if (!HasFocus()) SetForegroundColour(GetThemeColor(TEXT_ENABLED_COLOR));
    event.Skip();
}

void MyTextCtrl::OnSetFocus(wxFocusEvent& event) {
    if (!kit::IsPointerOver(this)) SetForegroundColour(GetThemeColor(SPECIAL_COLOR));
    event.Skip();
}

void MyTextCtrl::OnKillFocus(wxFocusEvent& event) {
    if (!kit::IsPointerOver(this)) SetForegroundColour(GetThemeColor(TEXT_ENABLED_COLOR));
    event.Skip();
}

void MyTextCtrl::OnKeyDown(wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_TAB) {
        event.Skip();
        return;
    }
    // Shift+Tab without a previous field goes to next_. With no target the Tab is swallowed and
    // the focus stays.
    MyTextCtrl* target = (event.ShiftDown() && previous_) ? previous_ : next_;
    if (target) target->SetFocus();
}

// ---------------------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(MyIntegerCtrl, MyTextCtrl)
    EVT_TEXT(wxID_ANY, MyIntegerCtrl::OnText)
    EVT_KEY_DOWN(MyIntegerCtrl::OnKeyDown)
    EVT_KILL_FOCUS(MyIntegerCtrl::OnKillFocus)
wxEND_EVENT_TABLE()

MyIntegerCtrl::MyIntegerCtrl(wxWindow* parent, int value, int a, int b, const wxSize& size, int fontSize,
                             long style)
    : MyTextCtrl(parent, 0, wxString::Format("%i", kit::ClampInt(value, std::min(a, b), std::max(a, b))),
                 wxDefaultPosition, size, fontSize, style),
      min_(std::min(a, b)),
      max_(std::max(a, b)),
      value_(kit::ClampInt(value, min_, max_)) {
    // The validator covers all of int, not min_..max_, so that a number can pass through
    // out-of-range stages while it is typed; ApplyValue does the clamping.
    wxIntegerValidator<int> validator;
    validator.SetRange(INT_MIN, INT_MAX);
    SetValidator(validator);
}

MyIntegerCtrl::~MyIntegerCtrl() {}

int MyIntegerCtrl::ParseText() const {
    long v = 0;
    if (!wxTextCtrl::GetValue().ToLong(&v, 10)) return value_;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

void MyIntegerCtrl::ShowValue(bool sendEvent) {
    wxString text = wxString::Format("%i", value_);
    if (sendEvent)
        wxTextCtrl::SetValue(text);
    else
        ChangeValue(text);
    // Keeps the caret behind a single digit, so that typing 5 after 1 gives 15 and not 51.
    if (value_ >= 0 && value_ <= 9) SetInsertionPointEnd();
    Refresh();
    Update();
}

void MyIntegerCtrl::SetValue(int value) {
    value = kit::ClampInt(value, min_, max_);
    if (value == value_) return;
    value_ = value;
    ShowValue(false);
}

void MyIntegerCtrl::SetRange(int a, int b) {
    min_ = std::min(a, b);
    max_ = std::max(a, b);
    value_ = kit::ClampInt(value_, min_, max_);
    ShowValue(false);
}

void MyIntegerCtrl::ApplyValue(int value) {
    value = kit::ClampInt(value, min_, max_);
    if (value == value_) {
        ChangeValue(wxString::Format("%i", value_));
        return;
    }
    // Stored before ShowValue, because its wxEVT_TEXT re-enters OnText; there the parsed number
    // now equals value_, and the ChangeValue branch ends the recursion.
    value_ = value;
    ShowValue(true);
}

void MyIntegerCtrl::OnText(wxCommandEvent& event) {
    // While the text is no number (emptied, a lone sign) the last good value stays and the text is
    // left as typed; Enter or focus loss settles it.
    long typed = 0;
    if (wxTextCtrl::GetValue().ToLong(&typed, 10)) {
        const int v = ParseText();
        // With the range 10..200, a typed 1 is left alone and 15 is applied; clamping at once
        // would turn the 1 into 10.
        if (v >= min_ && v <= max_) ApplyValue(v);
    }
    event.Skip();
}

void MyIntegerCtrl::OnKeyDown(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
        // The step starts from the text, not from value_: with the range 10..200 and 5 typed, Up
        // gives 6, clamped to 10. The ends of int are tested first, since adding 1 to INT_MAX
        // would overflow.
        case WXK_UP: ApplyValue(ParseText() == INT_MAX ? INT_MAX : ParseText() + 1); break;
        case WXK_DOWN: ApplyValue(ParseText() == INT_MIN ? INT_MIN : ParseText() - 1); break;
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER: ApplyValue(ParseText()); break;
        default: event.Skip(); return;
    }
    SetInsertionPointEnd();
}

void MyIntegerCtrl::OnKillFocus(wxFocusEvent& event) {
    ApplyValue(ParseText());
    event.Skip();
}
