#include "dialogs/about_dialog.h"

#include "build_stamp.h"
#include "controls/text_button.h"
#include "controls/theme.h"

#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <algorithm>

const char* const kMakerWebSite = "www.veilpix.example";

namespace {
// The product name and display version of this build (the same texts as app/version_info.h,
// which lives in the application library above this one).
const char* const kProductName = "Veilpix";
const char* const kDisplayVersion = "1.0.0.beta6";
}  // namespace

wxString AboutDialog::BuildStamp() { return VEILPIX_BUILD_STAMP; }

wxString AboutDialog::TitleLine() {
    return wxString::Format("%s %s - %s", kProductName, kDisplayVersion, BuildStamp());
}

AboutDialog::AboutDialog(wxWindow* parent, wxWindowID id, const wxString& title, wxPoint pos,
                         wxSize size)
    : MyDialogBase(parent, id, title, pos, size) {
    titleText_ = new wxStaticText(panel, wxID_ANY, TitleLine(), wxPoint(30, 10));
    titleText_->SetForegroundColour(GetThemeColor(SPECIAL_COLOR));
    titleText_->SetFont(wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    // The best size was measured with the default font: measure the 12-point text again.
    wxSize extent = titleText_->GetTextExtent(titleText_->GetLabel());
    titleText_->InvalidateBestSize();
    wxSize best = titleText_->GetBestSize();
    titleText_->SetMinSize(wxSize(std::max(extent.x, best.x), std::max(extent.y, best.y)));
    titleText_->SetSize(titleText_->GetMinSize());
    int width = titleText_->GetSize().x;

    descriptionText_ = new wxStaticText(panel, wxID_ANY, _("Automatic Face Blurring Using AI"), wxPoint(30, 30));
    width = std::max(width, descriptionText_->GetSize().x);
    captionText_ = new wxStaticText(panel, wxID_ANY, _("Visit us at:"), wxPoint(30, 70));
    width = std::max(width, captionText_->GetSize().x);

    // The label is the bare domain; the target asks for an encrypted connection.
    link_ = new wxGenericHyperlinkCtrl(panel, wxID_ANY, kMakerWebSite,
                                       wxString("https://") + kMakerWebSite, wxPoint(30, 90),
                                       wxDefaultSize, wxHL_DEFAULT_STYLE, "hyperlink");
    link_->SetNormalColour(GetThemeColor(SPECIAL_COLOR));
    link_->SetVisitedColour(GetThemeColor(SPECIAL_COLOR));

    wxSize client = GetClientSize();
    SetClientSize(width + 60, client.y);
    client = GetClientSize();
    panel->SetSize(client.x, client.y);
    wxPoint okPos = okButton->GetPosition();
    okButton->Move((client.x - okButton->GetSize().x) / 2, okPos.y);
    okButton->SetFocus();
}
