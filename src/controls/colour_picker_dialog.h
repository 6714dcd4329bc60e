// The kit's colour chooser, one per process: a borderless dialog in the theme's colours that
// shows one colour, the new colour, in every notation at once and keeps them all in step: a hue
// and saturation wheel with a value bar, the new and the old colour, Add (into the custom
// colours), the eye-dropper and Reset, ten basic and twenty custom colours, and a column that
// Show more / Show less opens and closes with the channel rows R, G, B, C, M, Y, K, H, S, V and
// the hexadecimal field; Ok and Cancel.
//
// Every change the user makes in one part reaches the dialog as an event and is applied by one
// of the four setters, which bring every other part to the same colour and post nothing, so a
// change is applied once and never echoes. The old colour is the colour the dialog was opened
// with or last confirmed with Ok; GetColour returns it.
//
// Ownership: GetColorPickerDialog creates the shared dialog on first use (collapsed) and keeps
// it, with its custom colours and its expanded state, until DestroyColorPickerDialog (the main
// window's teardown). The dialog owns its disc bitmap; its children belong to the window tree.
// GUI thread only.
#pragma once

#include "controls/colour_channel.h"
#include "controls/mixins.h"

#include <wx/dialog.h>

class MyScreenButton;
class MyTextButton;
class myColorPickerCircleCtrl;
class myColorPickerHexCtrl;
class myColorPickerRoundedPanel;
class wxFlexGridSizer;
class wxSizer;

// The dialog's window ids: channel rows 1..10 in the order R, G, B, C, M, Y, K, H, S, V.
enum ColourPickerId {
    kColourIdRed = 1,
    kColourIdGreen,
    kColourIdBlue,
    kColourIdCyan,
    kColourIdMagenta,
    kColourIdYellow,
    kColourIdBlack,
    kColourIdHue,
    kColourIdSaturation,
    kColourIdValue,
    kColourIdHex = 11,
    kColourIdWheel = 12,
    kColourIdValueSlider = 13,
    kColourIdAdd = 16,
    kColourIdReset = 17,
    kColourIdPick = 18,
    kColourIdOk = 19,
    kColourIdCancel = 20,
    kColourIdMore = 21,
};

class myColorPickerDialog : public wxDialog, public MyNumberBase, public MyTextBase {
public:
    static constexpr int kChannelCount = 10;
    static constexpr int kCustomCount = 20;
    static constexpr int kBasicCount = 10;
    static const wxColour BASIC_COLOURS[kBasicCount];
    // Client sizes of the expanded and the collapsed dialog.
    static const wxSize kExpandedSize;
    static const wxSize kCollapsedSize;

    // The parent and the id are accepted and not used: the dialog is a top-level window of its own.
    myColorPickerDialog(wxWindow* parent, wxWindowID id, const wxColour& colour);
    ~myColorPickerDialog() override;

    void SetRGB(int r, int g, int b);
    void SetCMYK(int c, int m, int y, int k);
    void SetHSV(int h, int s, int v);
    // Six hexadecimal digits; any other text leaves the colour as it is.
    void SetHex(const wxString& text);

    void ShowMore(bool more);
    bool IsMore() const { return more_; }

    // The old colour becomes `colour` and the dialog is set to it, then it runs modally.
    int ShowModalWithColour(const wxColour& colour);
    // Back to the old colour, expanded (1), collapsed (0) or as it is (-1), then modally.
    int ShowModalWithMore(int more);
    // The old colour: after Ok the colour chosen.
    wxColour GetColour() const { return oldColour_; }
    wxColour GetNewColour() const { return newColour_; }
    // The old colour and its swatch without opening the dialog (repaints at once).
    void SetOldColour(const wxColour& colour);

    // The parts, for the colour button and for tests.
    myColorPickerChannel* GetChannel(int index) const { return channels_[index]; }
    myColorPickerCircleCtrl* GetWheel() const { return wheel_; }
    myColorPickerSlider* GetValueSlider() const { return valueSlider_; }
    myColorPickerHexCtrl* GetHexField() const { return hexField_; }
    myColorPickerRoundedPanel* GetNewSwatch() const { return newSwatch_; }
    myColorPickerRoundedPanel* GetOldSwatch() const { return oldSwatch_; }
    myColorPickerRoundedPanel* GetBasicSwatch(int index) const { return basicSwatches_[index]; }
    myColorPickerRoundedPanel* GetCustomSwatch(int index) const { return customSwatches_[index]; }
    MyScreenButton* GetPickButton() const { return pickButton_; }
    MyTextButton* GetMoreButton() const { return moreButton_; }
    wxWindow* GetContentPanel() const { return panel_; }

    // The rectangle moved (not resized) so that it lies on the display as far as it can.
    static wxRect KeepOnDisplay(const wxRect& window, const wxRect& display);

private:
    int Channel(int index) const;
    void Apply(int r, int g, int b, int c, int m, int y, int k, int h, int s, int v, const wxString& text);
    void RefreshSliders();
    void KeepOnScreen();
    void SetDialogClientSize(const wxSize& size);
    void DrawWheel(wxDC& dc);
    myColorPickerSlider::ColourFunction ChannelGradient(int index);

    void OnRGBChannel(wxCommandEvent& event);
    void OnCMYKChannel(wxCommandEvent& event);
    void OnHSVChannel(wxCommandEvent& event);
    void OnHexText(wxCommandEvent& event);
    void OnWheelChanged(wxCommandEvent& event);
    void OnAdd(wxCommandEvent& event);
    void OnPick(wxCommandEvent& event);
    void OnReset(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnShowMore(wxCommandEvent& event);
    void OnSwatchClick(wxMouseEvent& event);
    void OnDPIChanged(wxDPIChangedEvent& event);

    bool more_ = true;
    wxColour newColour_;
    wxColour oldColour_;
    wxWindow* panel_ = nullptr;
    myColorPickerRoundedPanel* newSwatch_ = nullptr;
    myColorPickerRoundedPanel* oldSwatch_ = nullptr;
    myColorPickerRoundedPanel* basicSwatches_[kBasicCount] = {};
    myColorPickerRoundedPanel* customSwatches_[kCustomCount] = {};
    MyScreenButton* pickButton_ = nullptr;
    MyTextButton* moreButton_ = nullptr;
    wxFlexGridSizer* mainGrid_ = nullptr;
    wxSizer* buttonRow_ = nullptr;  // Add, eye-dropper, Reset
    wxSizer* bottomRow_ = nullptr;  // Show more / less, Ok, Cancel
    myColorPickerChannel* channels_[kChannelCount] = {};
    myColorPickerHexCtrl* hexField_ = nullptr;
    myColorPickerCircleCtrl* wheel_ = nullptr;
    myColorPickerSlider* valueSlider_ = nullptr;
    wxBitmap* wheelBitmap_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// The shared dialog, created on first use (black, collapsed).
myColorPickerDialog* GetColorPickerDialog();
// The shared dialog, or null when none has been made.
myColorPickerDialog* FindColorPickerDialog();
// Deletes the shared dialog (when there is one) and forgets it.
void DestroyColorPickerDialog();
