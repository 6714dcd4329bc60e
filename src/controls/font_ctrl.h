// A button-like control that holds a font and shows it as one centred line: the face name in that
// face, then " | <size>". A click opens the shared font dialog near the pointer; every change the
// user makes there is adopted and announced to the parent with a wxEVT_FONTPICKER_CHANGED (a real
// wxFontPickerEvent carrying the font), and once more when the dialog closes. After Cancel the
// control returns to the font it had.
#pragma once

#include "controls/button_base.h"

#include <wx/font.h>
#include <wx/fontpicker.h>

class myFontDialog;

class MyFontCtrl : public MyButtonBase {
public:
    MyFontCtrl(wxWindow* parent, wxWindowID id, const wxFont& font, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, int displayPointSize = 0, bool faceOnly = false);
    ~MyFontCtrl() override;

    wxFont GetSelectedFont() const { return font_; }
    void SetSelectedFont(const wxFont& font);
    bool IsDialogShown() const { return dialogShown_; }
    bool IsFaceOnly() const { return faceOnly_; }
    // The line the control shows: face text and size text (empty in face-only mode).
    wxString GetFaceText() const { return font_.IsOk() ? font_.GetFaceName() : wxString(); }
    wxString GetSizeText() const;

    // The shared dialog, created at that position on first use. The owner of the program's main
    // window destroys it with DestroyFontDialog.
    static myFontDialog* GetFontDialog(const wxPoint& pos = wxDefaultPosition);
    static bool HasFontDialog();
    static void DestroyFontDialog();
    // Where a click at that screen point opens a new dialog (kept on the display).
    static wxPoint DialogPositionFor(const wxPoint& pointer, const wxSize& dialogSize);

    void PostFontChanged();
    // What a click does: runs the dialog and adopts its outcome.
    void OpenDialog();

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnFontChanged(wxFontPickerEvent& event);

    bool dialogShown_ = false;
    int displayPointSize_;
    wxFont font_;
    bool faceOnly_;
    wxDECLARE_EVENT_TABLE();
};
