// "Theme Model": one sample of the kit's controls in their normal, selected and disabled states,
// so that a colour theme can be judged at a glance.
#pragma once

#include "controls/bitmap_toggle_buttons.h"

#include <wx/dialog.h>

class MyAppThemeModel : public wxDialog {
public:
    MyAppThemeModel(wxWindow* parent, wxWindowID id = wxID_ANY);
    ~MyAppThemeModel() override;

    wxPanel* GetContent() const { return content_; }

private:
    wxPanel* content_ = nullptr;
    MyBitmapToggleButton2Group toggles_;
};
