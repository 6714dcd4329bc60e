// Entry point of the program.
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

class VeilpixApp : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Veilpix", wxDefaultPosition, wxSize(1280, 720));
        auto* panel = new wxPanel(frame);
        panel->SetBackgroundColour(wxColour(40, 40, 44));
        auto* text = new wxStaticText(panel, wxID_ANY, "Veilpix");
        text->SetForegroundColour(wxColour(230, 230, 230));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->AddStretchSpacer();
        sizer->Add(text, 0, wxALIGN_CENTER);
        sizer->AddStretchSpacer();
        panel->SetSizer(sizer);
        frame->Centre();
        frame->Show();
        return true;
    }
};

}  // namespace

wxIMPLEMENT_APP(VeilpixApp);
