// The About box: product name, version and build stamp, what the program does, and a link to
// the maker's web site.
#pragma once

#include "dialogs/dialog_base.h"

class wxStaticText;
class wxGenericHyperlinkCtrl;

// The maker's web site, shown as a bare domain name; the link opens it over https.
extern const char* const kMakerWebSite;

class AboutDialog : public MyDialogBase {
public:
    AboutDialog(wxWindow* parent, wxWindowID id, const wxString& title, wxPoint pos, wxSize size);

    // "Veilpix 1.0.0.beta6 - <build stamp>", the same in every language.
    static wxString TitleLine();
    // When the program was built: "March 4, 2024 - 17:24:41".
    static wxString BuildStamp();

    wxStaticText* GetTitleText() const { return titleText_; }
    wxStaticText* GetDescriptionText() const { return descriptionText_; }
    wxGenericHyperlinkCtrl* GetLink() const { return link_; }

private:
    wxStaticText* titleText_ = nullptr;
    wxStaticText* descriptionText_ = nullptr;
    wxStaticText* captionText_ = nullptr;
    wxGenericHyperlinkCtrl* link_ = nullptr;
};
