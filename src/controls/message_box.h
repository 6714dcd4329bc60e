// The program's message box (ShowMessage) and question dialog (MyMessageDialog): borderless,
// theme-coloured, modal boxes that draw their text and frame themselves.
#pragma once

#include <wx/dialog.h>

class MyTextButton;

// Shows the text in a modal MyMessageBox, centred on the window it blocks and kept on top, and
// waits for OK or Enter.
void ShowMessage(const wxString& text);

// The box measured for a text: the text extent (tw, th) with the kit's 8-point font.
wxSize MeasureMessageText(const wxString& text);

class MyMessageBox : public wxDialog {
public:
    explicit MyMessageBox(const wxString& text);
    ~MyMessageBox() override;

    // Lays the box out (once), centres it on the window it blocks and runs it; the result is 1 for
    // OK and Enter.
    int ShowModal() override;

    MyTextButton* GetOkButton() const { return okButton_; }
    // The layout that the first showing applies: client size and OK button rectangle for a text
    // of that extent (the button is 50 pixels wide, or wider where its translated label needs it).
    static wxSize ClientSizeFor(const wxSize& textExtent);
    static wxRect OkButtonRectFor(const wxSize& textExtent, int buttonWidth = 50);

private:
    void LayoutBox();
    void OnOk(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    wxString text_;
    bool firstPaint_ = true;
    MyTextButton* okButton_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

class MyMessageDialog : public wxDialog {
public:
    // style: wxOK (4), wxYES_NO (10) or wxYES_NO | wxCANCEL (26); any other value has no buttons.
    // The parent is accepted and not used: the dialog has no parent, like the message box.
    MyMessageDialog(wxWindow* parent, const wxString& text, int style);
    MyMessageDialog(const wxString& text, int style) : MyMessageDialog(nullptr, text, style) {}
    ~MyMessageDialog() override;

    // Runs the dialog, centred on the window it blocks; the result is the id of the button pressed
    // (wxID_OK, wxID_YES, wxID_NO, wxID_CANCEL).
    int ShowModal() override;

    MyTextButton* GetOkButton() const { return okButton_; }
    MyTextButton* GetYesButton() const { return yesButton_; }
    MyTextButton* GetNoButton() const { return noButton_; }
    MyTextButton* GetCancelButton() const { return cancelButton_; }
    wxPoint GetTextPosition() const { return wxPoint(textX_, textY_); }

private:
    void DoLayout();
    void OnButton(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    wxString text_;
    int style_;
    bool firstPaint_ = true;
    bool centring_ = false;
    int textX_ = 0, textY_ = 0;
    int textWidth_ = 0, textHeight_ = 0;
    MyTextButton* okButton_ = nullptr;
    MyTextButton* yesButton_ = nullptr;
    MyTextButton* noButton_ = nullptr;
    MyTextButton* cancelButton_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
