#include "controls/message_box.h"

#include "controls/kit_helpers.h"
#include "controls/text_button.h"
#include "controls/theme.h"
#include "controls/window_centring.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/intl.h>

namespace {

constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 29;
// The least room beside a row of buttons whose labels are wider than the buttons' usual width.
constexpr int kMinButtonMargin = 20;

bool IsEnterKey(int code) { return code == WXK_RETURN || code == WXK_NUMPAD_ENTER; }

MyTextButton* MakeButton(wxWindow* parent, wxWindowID id, const wxString& label) {
    auto* button = new MyTextButton(parent, id, label, wxPoint(0, 0), wxSize(kButtonWidth, kButtonHeight), -1);
    button->SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
    return button;
}

// One width for all the buttons of a box: the widest label's, at least 50 pixels.
int CommonButtonWidth(std::initializer_list<MyTextButton*> buttons) {
    int width = kButtonWidth;
    for (MyTextButton* b : buttons)
        if (b) width = std::max(width, b->WidthForLabel(kButtonWidth));
    return width;
}

void DrawFrame(wxDC& dc, const wxSize& client) {
    dc.SetPen(wxPen(GetThemeColor(SPECIAL_COLOR), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, client.x, client.y);
}

}  // namespace

wxSize MeasureMessageText(const wxString& text) {
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(kit::KitFont(8));
    wxCoord w = 0, h = 0;
    if (text.find('\n') != wxString::npos)
        dc.GetMultiLineTextExtent(text, &w, &h);
    else
        dc.GetTextExtent(text, &w, &h);
    return wxSize(w, h);
}

void ShowMessage(const wxString& text) {
    MyMessageBox* box = new MyMessageBox(text);
    box->SetWindowStyle(box->GetWindowStyle() | wxSTAY_ON_TOP);
    box->ShowModal();
    box->Destroy();
}

// ---------------------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(MyMessageBox, wxDialog)
    EVT_BUTTON(wxID_OK, MyMessageBox::OnOk)
    EVT_CHAR_HOOK(MyMessageBox::OnCharHook)
    EVT_PAINT(MyMessageBox::OnPaint)
    EVT_SIZE(MyMessageBox::OnSize)
wxEND_EVENT_TABLE()

MyMessageBox::MyMessageBox(const wxString& text)
    : wxDialog(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "dialog"),
      text_(text) {
    SetBackgroundColour(GetThemeColor(MY_MESSAGE_BOX_BACKGROUND_COLOR));
    okButton_ = MakeButton(this, wxID_OK, _("OK"));
}

MyMessageBox::~MyMessageBox() {}

wxSize MyMessageBox::ClientSizeFor(const wxSize& t) { return wxSize(t.x + 100, t.y + 149); }

wxRect MyMessageBox::OkButtonRectFor(const wxSize& t, int buttonWidth) {
    wxSize client = ClientSizeFor(t);
    int x = (client.x - buttonWidth) / 2;
    int y = (client.y - kButtonHeight) / 2 + t.y + 20;
    // Below a text of more than about three lines the centred place would reach past the bottom
    // edge: keep the button 20 pixels above it instead.
    y = std::min(y, client.y - kButtonHeight - 20);
    return wxRect(x, y, buttonWidth, kButtonHeight);
}

void MyMessageBox::LayoutBox() {
    if (!firstPaint_) return;
    wxSize t = MeasureMessageText(text_);
    wxSize client = ClientSizeFor(t);
    SetClientSize(client);
    okButton_->SetSize(OkButtonRectFor(t, CommonButtonWidth({okButton_})));
    // Centred on the window it blocks (the screen without one).
    kit::CentreOnWhenShown(*this, GetParentForModalDialog(nullptr, GetWindowStyle()));
    firstPaint_ = false;
}

int MyMessageBox::ShowModal() {
    // Laid out before it is mapped, so that the window appears at its final size and place.
    LayoutBox();
    return wxDialog::ShowModal();
}

// The buttons keep their own places: the toolkit would stretch a sole child over the client area.
void MyMessageBox::OnSize(wxSizeEvent&) {}

void MyMessageBox::OnOk(wxCommandEvent&) { EndModal(1); }

void MyMessageBox::OnCharHook(wxKeyEvent& event) {
    if (IsEnterKey(event.GetKeyCode())) EndModal(1);
    // Every other key, Escape included, is consumed.
}

void MyMessageBox::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetFont(kit::KitFont(8));
    LayoutBox();
    dc.SetTextForeground(GetThemeColor(TEXT_ENABLED_COLOR));
    dc.DrawText(text_, 50, 50);
    DrawFrame(dc, GetClientSize());
}

// ---------------------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(MyMessageDialog, wxDialog)
    EVT_BUTTON(wxID_OK, MyMessageDialog::OnButton)
    EVT_BUTTON(wxID_YES, MyMessageDialog::OnButton)
    EVT_BUTTON(wxID_NO, MyMessageDialog::OnButton)
    EVT_BUTTON(wxID_CANCEL, MyMessageDialog::OnButton)
    EVT_PAINT(MyMessageDialog::OnPaint)
    EVT_SIZE(MyMessageDialog::OnSize)
wxEND_EVENT_TABLE()

MyMessageDialog::MyMessageDialog(wxWindow*, const wxString& text, int style)
    : wxDialog(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "dialog"),
      text_(text),
      style_(style) {
    SetBackgroundColour(GetThemeColor(MY_MESSAGE_BOX_BACKGROUND_COLOR));
    if (style_ == wxOK) {
        okButton_ = MakeButton(this, wxID_OK, _("OK"));
    } else if (style_ == wxYES_NO || style_ == (wxYES_NO | wxCANCEL)) {
        yesButton_ = MakeButton(this, wxID_YES, _("Yes"));
        noButton_ = MakeButton(this, wxID_NO, _("No"));
        if (style_ != wxYES_NO) cancelButton_ = MakeButton(this, wxID_CANCEL, _("Cancel"));
    }
    Bind(wxEVT_CHAR_HOOK, &MyMessageDialog::OnCharHook, this);
    DoLayout();
}

MyMessageDialog::~MyMessageDialog() {}

void MyMessageDialog::DoLayout() {
    wxSize t = MeasureMessageText(text_);
    textWidth_ = t.x;
    textHeight_ = t.y;
    int clientHeight = textHeight_ + 119;
    int buttonsTop = textHeight_ + 60;
    int width = 300;
    // The buttons share the widest label's width (at least 50 pixels) and stand 30 pixels apart,
    // centred. The box is as wide as its style asks; only a row of longer labels (a translation)
    // widens it, to keep kMinButtonMargin pixels at each side of the row.
    std::vector<MyTextButton*> row;
    for (MyTextButton* b : {okButton_, yesButton_, noButton_, cancelButton_})
        if (b) row.push_back(b);
    const int buttonWidth = CommonButtonWidth({okButton_, yesButton_, noButton_, cancelButton_});
    const int rowWidth = static_cast<int>(row.size()) * (buttonWidth + 30) - 30;
    if (style_ == wxOK)
        width = textWidth_ + 100;
    else if (style_ == wxYES_NO)
        width = std::max(textWidth_ + 100, 240);
    else if (style_ == (wxYES_NO | wxCANCEL))
        width = std::max(textWidth_ + 100, 300);
    if (!row.empty()) {
        width = std::max(width, rowWidth + 2 * kMinButtonMargin);
        SetClientSize(width, clientHeight);
        int x = (width - rowWidth) / 2;
        for (MyTextButton* b : row) {
            b->SetSize(x, buttonsTop, buttonWidth, kButtonHeight);
            x += buttonWidth + 30;
        }
    }
    textY_ = 30;
    textX_ = static_cast<int>(static_cast<float>(width - textWidth_) * 0.5f + 0.5f);
    firstPaint_ = false;
}

int MyMessageDialog::ShowModal() {
    if (firstPaint_) DoLayout();
    // Centred on the window it blocks (the screen without one), at its final size; the centring
    // holds for every later showing.
    if (!centring_) kit::CentreOnWhenShown(*this, GetParentForModalDialog(nullptr, GetWindowStyle()));
    centring_ = true;
    return wxDialog::ShowModal();
}

void MyMessageDialog::OnSize(wxSizeEvent&) {}

void MyMessageDialog::OnButton(wxCommandEvent& event) { EndModal(event.GetId()); }

void MyMessageDialog::OnCharHook(wxKeyEvent& event) {
    if (IsEnterKey(event.GetKeyCode()) && style_ == wxOK && okButton_) {
        wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
        press.SetEventObject(this);
        okButton_->GetEventHandler()->ProcessEvent(press);
    }
    event.Skip();
}

void MyMessageDialog::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetFont(kit::KitFont(8));
    dc.SetTextForeground(GetThemeColor(TEXT_ENABLED_COLOR));
    dc.DrawText(text_, textX_, textY_);
    DrawFrame(dc, GetClientSize());
}
