/*
 * Changes one attribute, size or face, of the font a window or DC already has: each function reads
 * the current font, alters that copy and sets it back, so the other attributes stay as they were.
 */
#include "controls/mixins.h"

#include <wx/dc.h>
#include <wx/font.h>
#include <wx/window.h>

void MyTextBase::SetFontSize(wxWindow* window, int pointSize) {
    // A null window is ignored too; a size of zero still reaches the font.
    if (!window || pointSize < 0) return;
    wxFont font = window->GetFont();
    font.SetPointSize(pointSize);
    window->SetFont(font);
}

void MyTextBase::SetFontSize(wxDC& dc, int pointSize) {
    if (pointSize < 0) return;
    wxFont font = dc.GetFont();
    font.SetPointSize(pointSize);
    dc.SetFont(font);
}

void MyTextBase::SetFontFace(wxWindow* window, const wxString& faceName) {
    if (!window || faceName.empty()) return;
    wxFont font = window->GetFont();
    // An unknown face would leave the font invalid: keep the old one then.
    if (font.SetFaceName(faceName) && font.IsOk()) window->SetFont(font);
}

void MyTextBase::SetFontFace(wxDC& dc, const wxString& faceName) {
    if (faceName.empty()) return;
    wxFont font = dc.GetFont();
    if (font.SetFaceName(faceName) && font.IsOk()) dc.SetFont(font);
}
