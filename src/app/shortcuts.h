// The main window's keyboard rules and status texts, as pure functions of the key and the state.
#pragma once

#include <wx/string.h>

struct ShortcutInput {
    int keyCode = 0;           // the toolkit's key code (letters in either case)
    bool control = false;
    bool shift = false;
    bool focusInText = false;  // the focused window is a text field
    bool mediaLoaded = false;
    bool workerExists = false;
    bool mouseButtonDown = false;  // left or right button held
    bool activeIsControl = false;  // the active top-level window is a control
};

enum class ShortcutKind {
    PassOn,         // the key goes on to the focused window
    Consume,        // the key goes nowhere
    PlayerCommand,  // a command given directly to the player
    PanelCommand,   // a button command processed by the editor panel (MyFrame::SendCommand)
    RepaintPlayer,
};

struct ShortcutAction {
    ShortcutKind kind = ShortcutKind::Consume;
    int id = 0;
    bool cyclePreset = false;  // Ctrl+R: advance the window-size preset first
};

ShortcutAction DecideShortcut(const ShortcutInput& input);

// "%d face in this frame" / "%d faces in this frame" in the catalog's plural form for the number;
// with no translation in force "faces" from 2 on, "face" otherwise (also for 0).
wxString FacesText(int faces);
// "%dx%d  -  %.2ffps" for a video, "%dx%d" for a still image or an image kind 2 or 4.
wxString MediaSizeText(int width, int height, float fps, int frameCount, int mediaKind);
