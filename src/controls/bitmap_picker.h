// The bitmap picker: a compact control showing the selected bitmap of a list, with a resizable
// transient popup grid (panel, slim scroll bar and grip) from which the user picks another one.
// A pick reaches the picker's parent as a queued wxEVT_BUTTON with the picker's id; the parent
// reads the index with GetValue.
#pragma once

#include <wx/control.h>
#include <wx/panel.h>
#include <wx/popupwin.h>

class MyBitmapPicker;
class MyBitmapPickerPanel;
class MyBitmapPickerGrip;
template <class T>
class MyScrollBar;

// Placement of the popup beside the picker's bitmap. picker: the picker's client rectangle on
// the screen; bitmap: the bitmap's origin inside the picker; area: the work area.
wxPoint BitmapPopupPosition(const wxRect& picker, const wxPoint& bitmap, const wxSize& popup, const wxRect& area,
                            int bw, int bh, int sx, int my);

class MyBitmapPickerPopup : public wxPopupTransientWindow {
public:
    MyBitmapPickerPopup(MyBitmapPicker* picker, wxWindowID id, int bw, int bh, int sx, int sy, int mx, int my,
                        const wxSize& clientSize);
    ~MyBitmapPickerPopup() override;

    void Popup(wxWindow* focus = nullptr) override;
    void Dismiss() override;
    // Moves the popup beside the picker's bitmap, inside the work area.
    void Position();

    MyBitmapPickerPanel* GetPanel() const { return panel_; }
    MyBitmapPickerGrip* GetGrip() const { return grip_; }
    MyScrollBar<wxPanel>* GetScrollBar() const { return scrollBar_; }

protected:
    void OnDismiss() override;

private:
    MyBitmapPicker* Picker() const;
    void OnButton(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);

    MyBitmapPickerPanel* panel_ = nullptr;
    MyBitmapPickerGrip* grip_ = nullptr;
    MyScrollBar<wxPanel>* scrollBar_ = nullptr;
    int bw_, bh_, sx_, my_;
};

// The corner handle that resizes the popup by dragging; it never shrinks it below its minimum.
class MyBitmapPickerGrip : public wxControl {
public:
    MyBitmapPickerGrip(wxWindow* parent, MyBitmapPickerPopup* popup, wxWindowID id = wxID_ANY,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(12, 12));
    ~MyBitmapPickerGrip() override;

    // One drag step to the pointer's screen position (what a motion with the button down does).
    void DragTo(const wxPoint& screen);
    void StartDrag(const wxPoint& screen) { last_ = screen; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    MyBitmapPickerPopup* popup_;
    wxPoint last_{0, 0};
    static wxBitmap gripBitmap_;
};

class MyBitmapPicker : public wxControl {
public:
    // alignment: 0 left, 2 right, anything else centred.
    MyBitmapPicker(wxWindow* parent, int count, wxWindowID id, int bw, int bh, int sx, int sy, int mx, int my,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   unsigned char alignment = 1);
    ~MyBitmapPicker() override;

    int AddBitmap(const wxBitmap& bitmap);
    void UpdatePopupLayout();
    int GetValue() const;
    void SetValue(int v);
    void SetArmed(bool armed) { armed_ = armed; }
    bool IsArmed() const { return armed_; }
    bool IsHovered() const { return hovered_; }
    void GetBitmapPosition(int width, int height, int* x, int* y) const;
    bool HitTest(const wxMouseEvent& event) const;
    MyBitmapPickerPopup* GetPopup() const { return popup_; }

    // The popup's client size for that many bitmaps: four columns, at most three and a half rows.
    static wxSize PopupClientSize(int count, int bw, int bh, int sx, int sy);

private:
    void OnButton(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);

    MyBitmapPickerPopup* popup_ = nullptr;
    int bw_, bh_;
    int count_;
    int sx_, sy_;
    bool hovered_ = false;
    bool pressed_ = false;
    unsigned char alignment_;
    bool armed_ = true;
};
