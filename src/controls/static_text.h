// A one-line label drawn by the program, shortened with "..." when it is wider than its width.
#pragma once

#include <functional>

#include <wx/panel.h>

class MyStaticText : public wxPanel {
public:
    MyStaticText(wxWindow* parent, const wxString& text, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);
    ~MyStaticText() override;

    void SetText(const wxString& text);
    const wxString& GetText() const { return text_; }

    // What is drawn for the text in `maxWidth` pixels: the text, or its longest prefix that fits
    // less three characters (when three are left) followed by "...".
    static wxString Shorten(const wxString& text, int maxWidth, const std::function<int(const wxString&)>& measure);

private:
    void OnEraseBackground(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);

    wxString text_;
    int maxWidth_;

    wxDECLARE_EVENT_TABLE();
};
