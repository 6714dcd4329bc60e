// Rows that several dialogs build the same way inside the dialog frame's panel: a labelled number
// field, the OK / Cancel row, and the Tab cycle through number fields. Every function creates
// children of the given panel and adds them to the given column; the windows belong to the panel.
#pragma once

#include <vector>

#include <wx/font.h>
#include <wx/string.h>
#include <wx/window.h>

class MySpinCtrl;
class MyTextButton;
class wxSizer;
class wxStaticText;

// The dialogs' small font: 7 points, sans-serif, normal style and weight.
wxFont DialogSmallFont();

// A right-aligned row: the label, a 6-pixel gap, a 60 x 14 number field (8-point centred text on
// the dark background) and a 50-pixel gap, with a 2-pixel border. The field accepts typed values
// from min to max; `label` receives the label when not null.
MySpinCtrl* AddNumberRow(wxWindow* panel, wxSizer* column, const wxString& text, wxWindowID id, int value, int min,
                         int max, wxStaticText** label = nullptr);

// The width a labelled slider needs so that its label (at the left) and its widest value text (at
// the right for alignment 1, centred for 0) do not overlap; at least `minimum`.
int SliderWidthForTexts(const wxString& label, const wxString& widestValue, int alignment, int minimum);

// The width a text button needs for its label; at least `minimum`.
int ButtonWidthForText(wxWindow* button, const wxString& label, int minimum);

// The OK and Cancel buttons (50 x 29, wider where a translation needs it, dark background) 30 pixels apart, centred with a 20-pixel
// border, then a 20-pixel gap.
struct OkCancelRow {
    MyTextButton* ok = nullptr;
    MyTextButton* cancel = nullptr;
};
OkCancelRow AddOkCancelRow(wxWindow* panel, wxSizer* column, wxWindowID okId, wxWindowID cancelId);

// Tab (to the next) and Shift+Tab (to the previous) move the focus through the fields' text parts
// in a cycle: the fields' own links, and a key hook on the dialog that does the same before the
// toolkit's own Tab navigation sees the key. A cycle bound later takes precedence.
void BindTabCycle(wxWindow* dialog, const std::vector<MySpinCtrl*>& fields);
