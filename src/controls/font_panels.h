// The font dialog's two left columns: a search field over the list of installed faces, and a
// spin field over a list of common point sizes. Both tell their dialog to rebuild its font and
// notify the owner whenever the user picks a row or changes the size.
#pragma once

#include <wx/arrstr.h>
#include <wx/panel.h>

class MySpinCtrl;
class MyTextCtrl;
class myFontDialog;
class myFontDialogListBox;

// Named window ids of the panels' children.
enum {
    kFontFaceTextId = 4,
    kFontFaceListId = 5,
    kFontSizeSpinId = 6,
    kFontSizeListId = 7,
};

// The installed font families (Pango through the toolkit), sorted in plain character order.
wxArrayString InstalledFaceNames();

class myFontDialogFaceName : public wxPanel {
public:
    // faces: the rows to show; the installed faces when null.
    myFontDialogFaceName(myFontDialog* dialog, const wxSize& size, const wxArrayString* faces = nullptr);
    ~myFontDialogFaceName() override;
    wxString GetValue() const;
    // Selects the first face containing the name; only then the field shows the name.
    void SetValue(const wxString& faceName);
    MyTextCtrl* GetTextCtrl() const { return text_; }
    myFontDialogListBox* GetList() const { return list_; }

private:
    void OnText(wxCommandEvent& event);
    void OnListBox(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    MyTextCtrl* text_ = nullptr;
    myFontDialogListBox* list_ = nullptr;
    myFontDialog* dialog_ = nullptr;
    wxDECLARE_EVENT_TABLE();
};

class myFontDialogFontSize : public wxPanel {
public:
    static constexpr int kMinSize = 1;
    static constexpr int kMaxSize = 999;
    myFontDialogFontSize(myFontDialog* dialog, const wxSize& size);
    ~myFontDialogFontSize() override;
    int GetValue() const;
    void SetValue(int size);
    MySpinCtrl* GetSpinCtrl() const { return spin_; }
    myFontDialogListBox* GetList() const { return list_; }

private:
    void OnSpin(wxSpinEvent& event);
    void OnListBox(wxCommandEvent& event);
    MySpinCtrl* spin_ = nullptr;
    myFontDialogListBox* list_ = nullptr;
    myFontDialog* dialog_ = nullptr;
    wxDECLARE_EVENT_TABLE();
};
