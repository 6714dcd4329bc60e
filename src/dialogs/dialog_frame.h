// The frame shared by every dialog of the program: a borderless window that floats on its parent,
// the program's title bar across the top and a theme-coloured panel below it that holds the
// dialog's controls.
#pragma once

#include <wx/dialog.h>
#include <wx/frame.h>

class myDialogTitleBar;
class wxPanel;
class wxSizer;

// The dialog style: no system caption, border, menu or task-bar button, kept above the parent.
constexpr long kDialogStyle = wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT;
// Height the title bar asks for.
constexpr int kDialogTitleBarHeight = 15;

struct DialogFrame {
    myDialogTitleBar* titleBar = nullptr;
    wxPanel* panel = nullptr;
};

// Builds the frame in a dialog already created with kDialogStyle and the name "dialog": sets the
// dialog's background, creates the title bar (icon "bitmapPlovexTitleBar", the dialog's title) and
// the panel ("panel", tab traversal, no border, theme colours) in a vertical sizer on the dialog.
// Each time the dialog is shown it is raised and given the keyboard focus.
DialogFrame BuildDialogFrame(wxDialog* dialog);

// Lays the frame out around the content column of the panel: the column becomes the panel's
// sizer, the panel takes the column's minimum size, and the dialog's client area becomes the
// title bar's full width and height above the panel.
void FitDialogFrame(wxDialog* dialog, const DialogFrame& frame, wxSizer* content);
