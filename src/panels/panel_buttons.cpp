/*
 * Builds the panels' bitmaps and buttons, replacing a picture that is missing or fails to load
 * with a 16 x 16 bitmap, so that callers always get a usable size.
 */
#include "panels/panel_buttons.h"

#include <wx/xrc/xmlres.h>

#include "controls/bitmap_buttons.h"
#include "controls/theme.h"

wxBitmap PanelBitmap(const char* name) {
    wxXmlResource* resources = wxXmlResource::Get();
    // The node is looked up first so that no load is tried for an unknown name.
    if (resources->GetResourceNode(name) == nullptr) return wxBitmap(16, 16, 32);
    wxBitmap bitmap = resources->LoadBitmap(name);
    return bitmap.IsOk() ? bitmap : wxBitmap(16, 16, 32);
}

MyBitmapButton1* NewPanelButton(wxWindow* parent, int id, const wxBitmap& bitmap, const wxPoint& pos,
                                const wxSize& size, const wxString& tip) {
    auto* button = new MyBitmapButton1(parent, id, bitmap, pos, size, GetThemeColor(SPECIAL_COLOR));
    button->SetToolTip(tip);
    return button;
}
