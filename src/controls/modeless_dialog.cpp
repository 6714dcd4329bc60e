/*
 * Builds a dialog in two stages. The constructor makes the fixed parts, a title bar above a panel
 * with a scrolled window and its scroll bar, and fits the whole onto a display. Build then turns
 * the entries queued by AddEntry into one child panel each, stacked at a running height that
 * finally becomes the scroll range. Text wraps to a width taken once, in the constructor.
 */
#include "controls/modeless_dialog.h"

#include "controls/dialog_title_bar.h"
#include "controls/kit_helpers.h"
#include "controls/scroll_bar.h"
#include "controls/theme.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

MyModelessDialog::MyModelessDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                   const wxSize& size, wxWindow* owner)
    : wxDialog(parent, id, title, pos, size, wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT | wxBORDER_NONE, "dialog"),
      owner_(owner) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    auto* titleBar = new myDialogTitleBar(this, kit::LoadResourceBitmap("bitmapPlovexTitleBar"), title, wxSize(-1, 15));
    sizer->Add(titleBar, 1, wxEXPAND);
    SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    wxSize client = GetClientSize();
    // The scroll bar gets the right 7 pixels: a client area 400 wide leaves 393 for the entries.
    contentWidth_ = client.x - 7;

    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, client, wxBORDER_NONE | wxTAB_TRAVERSAL, "panel");
    panel->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
    // Only the cell of the scrolled window grows, so extra width goes to it and the scroll bar
    // keeps its own.
    grid->AddGrowableCol(0);
    grid->AddGrowableRow(0);
    content_ = new wxScrolledWindow(panel, wxID_ANY, wxDefaultPosition, wxSize(contentWidth_, client.y), wxVSCROLL);
    content_->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    grid->Add(content_, 1, wxEXPAND | wxALL, 0);
    scrollBar_ = new MyScrollBar<wxPanel>(panel, content_, wxPoint(contentWidth_, 0), wxSize(7, client.y));
    grid->Add(scrollBar_, 0, wxEXPAND);
    panel->SetSizer(grid);
    sizer->Add(panel, 1, wxALL | wxEXPAND, 1);
    // The title bar keeps its 15 pixels; the column takes the rest.
    sizer->GetItem(titleBar)->SetProportion(0);
    Layout();

    // The display is the one under the dialog's top left corner; if that point is on none, display
    // 0 serves.
    int display = wxDisplay::GetFromPoint(GetPosition());
    wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    SetSize(KeepOnScreen(GetRect(), screen));
    Bind(wxEVT_CLOSE_WINDOW, &MyModelessDialog::OnClose, this);
}

MyModelessDialog::~MyModelessDialog() {}

// Shrinking comes first, so that the largest allowed x and y can't fall before the screen's own
// origin. On a screen 1920 wide starting at 0, a rectangle 500 wide at x 1800 moves to 1420, and
// one at -50 moves to 0.
wxRect MyModelessDialog::KeepOnScreen(const wxRect& rect, const wxRect& screen) {
    wxRect r = rect;
    r.width = std::min(r.width, screen.width);
    r.height = std::min(r.height, screen.height);
    r.x = std::max(screen.x, std::min(r.x, screen.x + screen.width - r.width));
    r.y = std::max(screen.y, std::min(r.y, screen.y + screen.height - r.height));
    return r;
}

// The kind is not checked here: Build lays out an unknown value as a paragraph.
void MyModelessDialog::AddEntry(int kind, const wxString& text) { entries_.emplace_back(kind, text); }

void MyModelessDialog::Build() {
    const int width = contentWidth_;
    for (const auto& entry : entries_) {
        auto* panel = new wxPanel(content_, wxID_ANY, wxPoint(0, contentHeight_), wxDefaultSize,
                                  wxBORDER_NONE | wxTAB_TRAVERSAL, "panel");
        panel->SetForegroundColour(GetThemeColor(TEXT_ENABLED_COLOR));
        panel->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
        auto makeText = [&](const wxString& text, const wxPoint& pos, const wxSize& size, const wxColour& colour,
                            long style = 0) {
            auto* t = new wxStaticText(panel, wxID_ANY, text, pos, size, style, "staticText");
            t->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
            t->SetForegroundColour(colour);
            return t;
        };
        // Each height is the text's height plus its top offset, with nothing below: the gap
        // between two entries is the lower one's offset. A heading whose text is 16 high takes 26.
        int height = 0;
        switch (entry.first) {
            case kTitle: {
                auto* t = makeText(entry.second, wxPoint(10, 20), wxDefaultSize, GetThemeColor(SPECIAL_COLOR));
                // Set before Wrap, which breaks the lines by the control's current font.
                t->SetFont(kit::KitFont(12));
                t->Wrap(width - 30);
                // Measured with its own font: the toolkit's cached best size is that of the
                // font the text was made with.
                wxClientDC measure(t);
                measure.SetFont(t->GetFont());
                t->SetSize(measure.GetMultiLineTextExtent(t->GetLabel()));
                height = t->GetSize().y + 20;
                break;
            }
            case kHeading: {
                auto* t = makeText(entry.second, wxPoint(13, 10), wxDefaultSize, GetThemeColor(SPECIAL_COLOR));
                t->Wrap(width - 30);
                height = t->GetSize().y + 10;
                break;
            }
            case kBullet: {
                // The bullet ends 26 pixels in: 10 pixels wide, or as wide as the font draws it.
                auto* bullet = makeText(wxString::FromUTF8("\xE2\x97\x8F"), wxPoint(16, 10), wxSize(10, -1),
                                        GetThemeColor(TEXT_ENABLED_COLOR), wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
                const int bulletWidth = std::max(10, bullet->GetTextExtent(bullet->GetLabel()).x);
                // The right edge stays put while the left one gives way: a width of 10 starts at
                // 16, a width of 14 at 12.
                bullet->SetSize(26 - bulletWidth, 10, bulletWidth, bullet->GetSize().y);
                auto* t = makeText(entry.second, wxPoint(30, 10), wxDefaultSize, panel->GetForegroundColour());
                // The text starts at 30, so this leaves 20 pixels free at the right.
                t->Wrap(width - 50);
                height = t->GetSize().y + 10;
                break;
            }
            default: {
                auto* t = makeText(entry.second, wxPoint(16, 5), wxDefaultSize, GetThemeColor(TEXT_ENABLED_COLOR));
                t->Wrap(width - 30);
                height = t->GetSize().y + 5;
                break;
            }
        }
        panel->SetSize(width, height);
        contentHeight_ += height;
        entryPanels_.push_back(panel);
    }
    contentHeight_ += 20;
    // One unit is one pixel, so the height serves directly as the unit count; the zero horizontal
    // unit rules out sideways scrolling, and the view returns to the top. The thumb is updated
    // after this because the range has just changed.
    content_->SetScrollbars(0, 1, 0, contentHeight_, 0, 0);
    scrollBar_->UpdateThumb();
    scrollBar_->Refresh();
}

void MyModelessDialog::OnClose(wxCloseEvent&) {
    // A top-level window is queued for deletion rather than deleted at once, so owner_ can still
    // be read below.
    Destroy();
    if (owner_) owner_->Enable(true);
}
