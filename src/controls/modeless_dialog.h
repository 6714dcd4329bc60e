// MyModelessDialog: a frameless, floating, modeless window with the kit's title bar and a
// scrollable column of formatted text (titles, headings, bullet items, paragraphs, each wrapped
// to the window's width) with the kit's scroll bar. The creator adds the entries, calls Build,
// shows it and disables the owner meanwhile; closing destroys the dialog and enables the owner.
// The dialog always lies on the screen.
#pragma once

#include <wx/dialog.h>
#include <wx/scrolwin.h>

#include <utility>
#include <vector>

template <class T>
class MyScrollBar;
class wxPanel;

class MyModelessDialog : public wxDialog {
public:
    enum EntryKind { kTitle = 0, kHeading = 1, kBullet = 2, kParagraph = 3 };

    MyModelessDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, wxWindow* owner);
    ~MyModelessDialog() override;

    void AddEntry(int kind, const wxString& text);
    // Lays the entries out, one below the other, and sets the scroll range. Each call appends
    // the entries again below what is there.
    void Build();

    int GetContentHeight() const { return contentHeight_; }
    int GetContentWidth() const { return contentWidth_; }
    wxScrolledWindow* GetContent() const { return content_; }
    MyScrollBar<wxPanel>* GetScrollBar() const { return scrollBar_; }
    // The entry panels made by Build, in order.
    const std::vector<wxPanel*>& GetEntryPanels() const { return entryPanels_; }

    // The rectangle moved (and, when larger, shrunk) so that it lies inside the screen area.
    static wxRect KeepOnScreen(const wxRect& rect, const wxRect& screen);

private:
    void OnClose(wxCloseEvent& event);

    wxWindow* owner_;
    std::vector<std::pair<int, wxString>> entries_;
    wxScrolledWindow* content_ = nullptr;
    MyScrollBar<wxPanel>* scrollBar_ = nullptr;
    int contentHeight_ = 0;
    int contentWidth_ = 0;
    std::vector<wxPanel*> entryPanels_;
};
