// The kit's font chooser: a borderless themed dialog with the face and size columns and the bold
// and italic toggles. Every change rebuilds the result font and queues a wxFontPickerEvent on the
// target, so the owner can preview it while the dialog is open; OK keeps the last built font,
// Cancel restores the font the dialog was opened with. Made to be shared and reused.
#pragma once

#include "controls/mixins.h"

#include <wx/dialog.h>
#include <wx/font.h>

class MyBitmapToggleButton2;
class myFontDialogFaceName;
class myFontDialogFontSize;

// Sets the face on the font only when it names an installed family: the toolkit's setter would
// otherwise leave the font invalid. False (font untouched) for an empty or unknown name.
bool SetFontFaceSafely(wxFont& font, const wxString& faceName);

class myFontDialog : public wxDialog, public MyTextBase {
public:
    static constexpr int kWidth = 491;
    static constexpr int kFaceOnlyWidth = 386;
    static constexpr int kHeight = 409;

    // faces: the face rows to offer; the installed families when null.
    myFontDialog(wxWindowID id, const wxPoint& pos, const wxArrayString* faces = nullptr);
    ~myFontDialog() override;

    // Shows the font in the controls (an invalid font changes nothing) and runs modally.
    int ShowModalWithFont(const wxFont& font, bool faceOnly);
    // The controls' state for a font, without running the dialog.
    void ShowFont(const wxFont& font, bool faceOnly);

    wxFont GetInitialFont() const { return initialFont_; }
    wxFont GetSelectedFont() const { return resultFont_; }
    void SetTarget(wxEvtHandler* target) { target_ = target; }
    wxEvtHandler* GetTarget() const { return target_; }
    bool IsFaceOnly() const { return faceOnly_; }

    // The result font from the controls: face, point size, weight and style; all else is kept.
    void BuildFont();
    // Queues a wxEVT_FONTPICKER_CHANGED carrying the result font on the target, if any.
    void PostFontChanged();

    myFontDialogFaceName* GetFacePanel() const { return facePanel_; }
    myFontDialogFontSize* GetSizePanel() const { return sizePanel_; }
    MyBitmapToggleButton2* GetBoldButton() const { return boldButton_; }
    MyBitmapToggleButton2* GetItalicButton() const { return italicButton_; }

    // A weight this heavy shows the bold button pressed.
    static bool IsBoldWeight(int numericWeight) { return numericWeight >= 600; }

private:
    void Accept();
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnToggle(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);

    wxFont initialFont_;
    wxFont resultFont_;
    myFontDialogFaceName* facePanel_ = nullptr;
    myFontDialogFontSize* sizePanel_ = nullptr;
    MyBitmapToggleButton2* boldButton_ = nullptr;
    MyBitmapToggleButton2* italicButton_ = nullptr;
    bool faceOnly_ = false;
    wxEvtHandler* target_ = nullptr;
    wxDECLARE_EVENT_TABLE();
};
