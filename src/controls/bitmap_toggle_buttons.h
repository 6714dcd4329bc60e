// On/off buttons that show bitmaps, each with an optional exclusive group: MyBitmapToggleButton1
// (a panel that toggles at the press; the play/pause button) and MyBitmapToggleButton2 (a
// MyBitmapButton2 that toggles at a release over it). Both post wxEVT_TOGGLEBUTTON.
#pragma once

#include "controls/bitmap_buttons.h"

#include <vector>

#include <wx/tglbtn.h>

class MyBitmapToggleButton1;
class MyBitmapToggleButton2;

// An ordered list of buttons (not owned) of which at most one is on.
template <class Button>
class MyToggleGroup : public std::vector<Button*> {
public:
    // SetValue(false) on every member other than `except` (all of them when null).
    void ReleaseAllExcept(Button* except) {
        for (Button* b : *this)
            if (b != except) b->SetValue(false);
    }
};
using MyBitmapToggleButton1Group = MyToggleGroup<MyBitmapToggleButton1>;
using MyBitmapToggleButton2Group = MyToggleGroup<MyBitmapToggleButton2>;

class MyBitmapToggleButton1 : public wxPanel {
public:
    // Two bitmaps (on, off); a new button is on.
    MyBitmapToggleButton1(wxWindow* parent, wxWindowID id, const wxBitmap& onBitmap, const wxBitmap& offBitmap,
                          const wxPoint& pos, const wxSize& size, bool noSelectedBackground);
    // The style bit the one-bitmap form adds to wxBORDER_NONE.
    static constexpr long kSingleBitmapStyle = 2;
    // One bitmap for both states; starts off and joins the group when one is given.
    MyBitmapToggleButton1(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                          const wxSize& size, bool noSelectedBackground, MyBitmapToggleButton1Group* group);
    ~MyBitmapToggleButton1() override;

    // Stores the value (releasing the rest of the group when it is true) and repaints; no event.
    void SetValue(bool value);
    bool GetValue() const { return value_; }
    bool IsGrouped() const { return group_ != nullptr; }
    // Joins a group (appended to its list).
    void SetGroup(MyBitmapToggleButton1Group* group);
    bool Enable(bool enable = true) override;

private:
    void Init(const wxSize& size, int inset, const wxColour& clearColour);
    void OnLeftDown(wxMouseEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

    bool value_ = false;
    bool hovered_ = false;
    bool noSelectedBackground_;
    bool bindEraseOnPaint_ = true;
    int onX_ = 0, onY_ = 0, offX_ = 0, offY_ = 0;
    MyBitmapToggleButton1Group* group_ = nullptr;
    wxBitmap onBitmap_, offBitmap_;
    wxBitmap onDisabledBitmap_, offDisabledBitmap_;
    wxBitmap selectedBackground_;

    wxDECLARE_EVENT_TABLE();
};

class MyBitmapToggleButton2 : public MyBitmapButton2 {
public:
    MyBitmapToggleButton2(wxWindow* parent, const wxBitmap& bitmap, const wxPoint& pos, const wxSize& size,
                          MyBitmapToggleButton2Group* group = nullptr);
    MyBitmapToggleButton2(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxBitmap& disabledBitmap,
                          const wxPoint& pos, const wxSize& size, MyBitmapToggleButton2Group* group = nullptr);
    ~MyBitmapToggleButton2() override;

    void SetValue(bool value);
    bool GetValue() const { return value_; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftUp(wxMouseEvent& event);

    bool value_ = false;
    MyBitmapToggleButton2Group* group_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
