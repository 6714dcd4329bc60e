// The theme chooser: the four built-in themes in a list with a preview picture of each, and a
// colour button for the theme's accent colour. OK (after a Yes to the restart question) writes
// the choice and, when it differs from the theme's own, the accent colour to the per-user theme
// file; the current theme does not change, the choice takes effect at the next start. A file
// that cannot be written is reported and nothing changes. One shared instance.
#pragma once

#include <functional>
#include <wx/bitmap.h>
#include <wx/dialog.h>

class MyColorCtrl;
class MyMessageDialog;
class myFontDialogListBox;
class wxStaticBitmap;

// Named ids of the chooser's children.
enum {
    kThemeListId = 5300,
    kThemeColourId = 5301,
};

class MyAppThemeDialog : public wxDialog {
public:
    // What answers the restart question (the confirmation dialog's ShowModal by default).
    using Confirm = std::function<int()>;
    // Where a failed save is reported (a kit message box by default).
    using Report = std::function<void(const wxString&)>;

    static MyAppThemeDialog* GetInstance();
    static bool HasInstance();
    static void DestroyInstance();

    int ShowModal() override;

    int GetSelected() const { return selected_; }
    myFontDialogListBox* GetThemeList() const { return themeList_; }
    MyColorCtrl* GetColourControl() const { return colourControl_; }
    wxStaticBitmap* GetPreview() const { return preview_; }
    const wxBitmap& GetPreviewBitmap(int index) const { return previews_[index]; }
    MyMessageDialog* GetConfirmation() const { return confirmation_; }
    void SetConfirm(Confirm confirm) { confirm_ = std::move(confirm); }
    void SetReport(Report report) { report_ = std::move(report); }

private:
    MyAppThemeDialog();
    ~MyAppThemeDialog() override;
    void EndWith(int code);
    void OnList(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    int selected_ = 0;
    myFontDialogListBox* themeList_ = nullptr;
    wxStaticBitmap* preview_ = nullptr;
    wxBitmap previews_[4];
    MyMessageDialog* confirmation_ = nullptr;
    MyColorCtrl* colourControl_ = nullptr;
    Confirm confirm_;
    Report report_;
    wxDECLARE_EVENT_TABLE();
};
