/*
 * Builds the theme chooser once and keeps it for reuse. Picking a list entry sets the preview,
 * selected_ and the colour button together; the button needs no handler here, because OnOk reads
 * its colour. OnOk asks, saves and closes in that order, and leaves the dialog open when the
 * answer is not Yes or the save fails. Colours are taken from the current theme at construction,
 * so a later theme change shows only in a newly built instance.
 */
#include "controls/theme_dialog.h"

#include "controls/colour_button.h"
#include "controls/dialog_title_bar.h"
#include "controls/font_list_box.h"
#include "controls/kit_helpers.h"
#include "controls/message_box.h"
#include "controls/text_button.h"
#include "controls/theme.h"

#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace {

// Set by GetInstance and cleared by DestroyInstance; the destructor does not clear it, so the
// dialog must not be destroyed in any other way.
MyAppThemeDialog* instance = nullptr;

wxPanel* Spacer(wxWindow* parent, const wxSize& size) {
    return new wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
}

wxStaticText* Caption(wxWindow* parent, const wxString& text) {
    auto* caption = new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxSize(400, 18), 0, "staticText");
    // A copy, so that the new point size does not reach the stock font that other windows share.
    wxFont font = *wxNORMAL_FONT;
    font.SetPointSize(10);
    caption->SetFont(font);
    caption->SetForegroundColour(GetThemeColor(TEXT_ENABLED_COLOR));
    return caption;
}

}  // namespace

wxBEGIN_EVENT_TABLE(MyAppThemeDialog, wxDialog)
    EVT_LISTBOX(wxID_ANY, MyAppThemeDialog::OnList)
    EVT_BUTTON(wxID_OK, MyAppThemeDialog::OnOk)
    EVT_BUTTON(wxID_CANCEL, MyAppThemeDialog::OnCancel)
wxEND_EVENT_TABLE()

MyAppThemeDialog* MyAppThemeDialog::GetInstance() {
    if (!instance) instance = new MyAppThemeDialog();
    return instance;
}

bool MyAppThemeDialog::HasInstance() { return instance != nullptr; }

void MyAppThemeDialog::DestroyInstance() {
    if (!instance) return;
    delete instance;
    instance = nullptr;
}

MyAppThemeDialog::MyAppThemeDialog() {
    Create(nullptr, wxID_ANY, wxGetTranslation("Select your theme"), wxDefaultPosition, wxDefaultSize,
           wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT | wxBORDER_NONE, "dialog");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    // wxBORDER_NONE leaves no native title bar, so the first row supplies one. GetLabel returns
    // the title passed to Create, which must therefore run first.
    sizer->Add(new myDialogTitleBar(this, kit::LoadResourceBitmap("bitmapPlovexTitleBar"), GetLabel(), wxSize(-1, 15)),
               0, wxEXPAND, 0);

    auto* heading = new wxBoxSizer(wxHORIZONTAL);
    heading->Add(Spacer(this, wxSize(150, 18)));
    heading->Add(Caption(this, wxGetTranslation("Theme preview: ")), 0, wxLEFT, 7);
    sizer->Add(heading, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 7);

    auto* body = new wxBoxSizer(wxHORIZONTAL);
    themeList_ = new myFontDialogListBox(this, kThemeListId, wxSize(150, 270));
    // The names go in untranslated, because OnList looks the selected string up with FindTheme.
    for (int i = 0; i < kBuiltInThemeCount; ++i) themeList_->Append(builtInThemes[i].name);
    body->Add(themeList_);
    preview_ = new wxStaticBitmap(this, wxID_ANY, wxNullBitmap, wxDefaultPosition, wxSize(400, 270), 0, "staticBitmap");
    body->Add(preview_, 0, wxLEFT, 7);
    sizer->Add(body, 0, wxEXPAND | wxALL, 7);

    auto* colourRow = new wxBoxSizer(wxHORIZONTAL);
    colourRow->Add(Spacer(this, wxSize(150, 18)));
    auto* colourColumn = new wxBoxSizer(wxVERTICAL);
    colourColumn->Add(Caption(this, wxGetTranslation("Change special color:")), 0, wxLEFT, 7);
    colourControl_ = new MyColorCtrl(this, kThemeColourId, GetThemeColor(SPECIAL_COLOR), wxDefaultPosition,
                                     wxSize(100, 40));
    colourColumn->Add(colourControl_, 0, wxLEFT | wxTOP, 7);
    colourRow->Add(colourColumn, 1, wxEXPAND | wxLEFT, 7);
    sizer->Add(colourRow, 1, wxEXPAND, 0);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(Spacer(this, wxDefaultSize), 1, wxEXPAND);
    buttons->Add(new MyTextButton(this, wxID_OK, wxGetTranslation("Ok"), wxDefaultPosition, wxSize(100, 40)), 0,
                 wxRIGHT, 7);
    buttons->Add(new MyTextButton(this, wxID_CANCEL, wxGetTranslation("Cancel"), wxDefaultPosition, wxSize(100, 40)));
    sizer->Add(buttons, 1, wxEXPAND | wxALL, 7);

    for (int i = 0; i < kBuiltInThemeCount; ++i) previews_[i] = kit::LoadResourceBitmap("theme_" + builtInThemes[i].name);
    confirmation_ = new MyMessageDialog(
        wxGetTranslation("The theme change will take effect after you restart Veilpix.\nAre you sure you want to continue?"),
        wxYES_NO);
    confirm_ = [this] { return confirmation_->ShowModal(); };
    report_ = [](const wxString& text) { ShowMessage(text); };

    selected_ = GetCurrentThemeIndex();
    if (selected_ < 0 || selected_ >= kBuiltInThemeCount) selected_ = 0;
    themeList_->SetStringSelection(builtInThemes[selected_].name, true);
    preview_->SetBitmap(previews_[selected_]);
    // Unlike OnList, this takes the accent of the theme in use, which a theme file may have
    // changed, so the chooser opens with the user's own colour.
    colourControl_->SetColour(GetThemeColor(SPECIAL_COLOR));

    SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    // The width is the sum of the body row: 7 + 150 + 7 + 400 + 7 = 571.
    SetClientSize(571, 433);
}

MyAppThemeDialog::~MyAppThemeDialog() {
    // The constructor hands the confirmation dialog no parent, so it is destroyed here and not
    // left to the deletion of child windows.
    if (confirmation_) confirmation_->Destroy();
    confirmation_ = nullptr;
}

int MyAppThemeDialog::ShowModal() { return wxDialog::ShowModal(); }

void MyAppThemeDialog::EndWith(int code) {
    // EndModal is valid only during ShowModal; a chooser opened with Show is just hidden, and the
    // code is dropped.
    if (IsModal())
        EndModal(code);
    else
        Hide();
}

void MyAppThemeDialog::OnList(wxCommandEvent&) {
    const int index = FindTheme(themeList_->GetStringSelection().utf8_str().data());
    if (index < 0 || index >= kBuiltInThemeCount) return;
    preview_->SetBitmap(previews_[index]);
    selected_ = index;
    // A new pick replaces a colour chosen before with the theme's own accent, so a button left
    // untouched after it does not count as custom in OnOk.
    colourControl_->SetColour(GetBuiltInSpecialColor(index));
    colourControl_->Refresh();
}

void MyAppThemeDialog::OnOk(wxCommandEvent&) {
    if (confirm_() != wxID_YES) return;
    const wxColour colour = colourControl_->GetColour();
    // For Red with (255, 162, 145) left as it is, only the THEME line is written; with (10, 20,
    // 30) a SPECIAL_COLOR line follows.
    const bool custom = colour != GetBuiltInSpecialColor(selected_);
    // Both lines in one write: a file that cannot be written keeps its old content.
    if (!SaveThemeChoice(selected_, custom ? &colour : nullptr)) {
        report_(wxString::Format(wxGetTranslation("The theme file %s could not be written."),
                                 themeFilePath.empty() ? wxString("theme.txt") : themeFilePath));
        return;
    }
    EndWith(wxID_OK);
}

void MyAppThemeDialog::OnCancel(wxCommandEvent&) { EndWith(wxID_CANCEL); }
