/*
 * Builds a fixed dialog whose controls do nothing but show their colours: no event is bound and no
 * value is read back. The constructor does all the work, creating the controls on one content
 * panel and nesting sizers around them, with small helpers for the repeated kinds. Theme colours
 * are fetched once, during construction, so this code does not recolour an open dialog when the
 * theme changes.
 */
#include "controls/theme_sample_dialog.h"

#include "controls/check_box.h"
#include "controls/kit_helpers.h"
#include "controls/radio_button.h"
#include "controls/scroll_bar.h"
#include "controls/slider.h"
#include "controls/spin_ctrl.h"
#include "controls/text_button.h"
#include "controls/text_ctrl.h"
#include "controls/theme.h"

#include <wx/frame.h>
#include <wx/sizer.h>

namespace {

wxPanel* EmptyPanel(wxWindow* parent) {
    return new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
}

// Wraps one label as a one-element array, so selection is an index into it: 0 names the only
// button and -1 names none.
MyRadioButton* Radio(wxWindow* parent, const wxString& label, int selection) {
    const wxString labels[] = {label};
    auto* radio = new MyRadioButton(parent, wxID_ANY, 1, labels);
    radio->SetSelection(selection);
    return radio;
}

MyCheckBox* Check(wxWindow* parent, const wxString& label, bool value) {
    auto* check = new MyCheckBox(parent, wxID_ANY, label, wxDefaultSize, GetThemeColor(DARK_BACKGROUND_COLOR),
                                 GetThemeColor(DISABLED_WIDGET_COLOR));
    check->SetValue(value);
    // Matches the content panel behind the box, which has the same colour.
    check->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    return check;
}

}  // namespace

MyAppThemeModel::MyAppThemeModel(wxWindow* parent, wxWindowID id)
    : wxDialog(parent, id, "Theme Model", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT, "dialog") {
    // The content panel fills the dialog, so that nothing the sizers place is clipped.
    content_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(400, 400), wxTAB_TRAVERSAL | wxBORDER_NONE,
                           "panel");
    content_->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    wxPanel* p = content_;

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // There is no wxRIGHT border, so the column runs right up to the scroll area beside it.
    top->Add(column, 1, wxEXPAND | wxLEFT | wxTOP | wxBOTTOM, 7);

    // Cells fill row by row in the order of the Add calls, so each run of three calls is one row;
    // the empty panel takes the ninth cell.
    auto* grid = new wxGridSizer(3, 3, 0, 0);
    grid->Add(Radio(p, "RadioButton 1", 0), 1, wxEXPAND);
    grid->Add(Check(p, "CheckBox 1", true), 1, wxEXPAND);
    grid->Add(new MyTextCtrl(p, wxID_ANY, "Text", wxDefaultPosition, wxSize(110, 19), 9, 256), 0);
    grid->Add(Radio(p, "RadioButton 2", -1), 1, wxEXPAND);
    grid->Add(Check(p, "CheckBox 2", false), 1, wxEXPAND);
    grid->Add(new MySpinCtrl(p, wxID_ANY, 64, 0, 100, wxSize(110, 17), 9, 256), 0);
    MyRadioButton* radio3 = Radio(p, "RadioButton 3", 0);
    radio3->Disable();
    grid->Add(radio3, 1, wxEXPAND);
    MyCheckBox* check3 = Check(p, "CheckBox 3", false);
    check3->Disable();
    grid->Add(check3, 1, wxEXPAND);
    grid->Add(EmptyPanel(p), 0);
    column->Add(grid, 0, wxEXPAND);

    wxPanel* sliders = EmptyPanel(p);
    sliders->SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
    auto* sliderSizer = new wxBoxSizer(wxVERTICAL);
    auto* slider1 = new MySlider(sliders, wxID_ANY, "Slider 1", 33, 0, 100, wxDefaultPosition, wxSize(-1, 30), 1, true);
    auto* slider2 = new MySlider(sliders, wxID_ANY, "Slider 2", 66, 0, 100, wxDefaultPosition, wxSize(-1, 30), 1, true);
    slider2->Disable();
    sliderSizer->Add(slider1, 1, wxEXPAND | wxALL, 7);
    // wxTOP is left out because slider1 already has a 7-pixel border below it; with both, the gap
    // would be 14.
    sliderSizer->Add(slider2, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 7);
    sliders->SetSizer(sliderSizer);
    column->Add(sliders, 0, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* button = new MyTextButton(p, wxID_ANY, "Button", wxDefaultPosition, wxSize(150, 40), 9);
    button->SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
    buttons->Add(button);
    // The only stretching item in the row: it takes the spare width and pushes the toggles to the
    // right.
    buttons->Add(EmptyPanel(p), 1, wxEXPAND);
    const char* pictures[] = {"bitmapButtonTrack", "bitmapNewLayer", "bitmapButtonExportGIF"};
    MyBitmapToggleButton2* toggles[3];
    for (int i = 0; i < 3; ++i) {
        toggles[i] = new MyBitmapToggleButton2(p, kit::LoadResourceBitmap(pictures[i]), wxDefaultPosition,
                                               wxSize(40, 40), &toggles_);
        buttons->Add(toggles[i]);
    }
    toggles[0]->SetValue(true);
    toggles[2]->Disable();
    // Proportion 1 gives this row the height that the grid and the sliders, both 0, leave over.
    column->Add(buttons, 1, wxEXPAND | wxTOP, 7);

    auto* scrolled = new wxScrolled<wxPanel>(p, wxID_ANY, wxDefaultPosition, wxSize(0, -1), wxHSCROLL | wxVSCROLL);
    // 100 vertical units of 10 pixels make a virtual height of 1000, more than the 400-pixel
    // dialog, so there is a range to scroll. The area itself is asked for with zero width.
    scrolled->SetScrollbars(10, 10, 0, 100);
    scrolled->ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER);
    top->Add(scrolled, 0, wxEXPAND);
    // Created after the scrolled window because it takes a pointer to it; it stands in for the
    // native bars hidden above.
    auto* bar = new MyScrollBar<wxPanel>(p, scrolled, wxDefaultPosition, wxSize(20, -1));
    bar->SetBackgroundColour(GetThemeColor(SCROLLBAR_MARGIN_COLOR));
    bar->SetThumbColour(GetThemeColor(SCROLLBAR_COLOR));
    top->Add(bar, 0, wxEXPAND);
    p->SetSizer(top);

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(content_, 1, wxEXPAND);
    SetSizer(outer);
    SetClientSize(400, 400);
    SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    // Applies the outer sizer at once, stretching the content panel over the client area just set.
    Layout();
}

// content_ needs no delete here: wxWidgets destroys child windows together with their parent.
MyAppThemeModel::~MyAppThemeModel() = default;
