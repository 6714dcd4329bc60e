/*
 * Decides what a key press does from a snapshot of the window's state, and builds two status
 * texts. DecideShortcut carries nothing out: it returns an action for the caller to perform. Its
 * early returns make the order of the tests part of the rules: text focus, then loaded media, then
 * Ctrl, then the worker.
 */
#include "app/shortcuts.h"

#include "core/command_ids.h"

#include <wx/defs.h>
#include <wx/intl.h>
#include <wx/translation.h>

namespace {
int Upper(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

ShortcutAction Make(ShortcutKind kind, int id = 0) {
    ShortcutAction action;
    action.kind = kind;
    action.id = id;
    return action;
}
}  // namespace

ShortcutAction DecideShortcut(const ShortcutInput& input) {
    const int key = Upper(input.keyCode);
    // A text field gets every key but Ctrl+S.
    if (input.focusInText && !(input.control && key == 'S')) return Make(ShortcutKind::PassOn);
    // Stored in the action before the media test, so Ctrl+R asks for the preset change even with
    // nothing loaded; the key itself is still consumed.
    const bool cycle = input.control && key == 'R';
    ShortcutAction action = Make(ShortcutKind::Consume);
    action.cyclePreset = cycle;
    if (!input.mediaLoaded) return action;
    if (input.control) {
        switch (key) {
        case 'A': action.kind = ShortcutKind::PlayerCommand; action.id = ID_SELECT_ALL; break;
        case 'C': action.kind = ShortcutKind::PlayerCommand; action.id = ID_COPY_MASK; break;
        case 'V': action.kind = ShortcutKind::PlayerCommand; action.id = ID_PASTE_MASK; break;
        case 'X': action.kind = ShortcutKind::PlayerCommand; action.id = ID_CUT_MASK; break;
        // Other Ctrl keys, Ctrl+S among them, keep the Consume set above.
        default: break;
        }
        return action;
    }
    // These keys skip the worker rules and reach the last switch, which has no case for them, so
    // with media loaded they are consumed whether or not a worker exists.
    const bool always = key == WXK_SPACE || key == 'K' || key == 'T' || key == 'Y';
    if (input.workerExists && !always) {
        if (key == WXK_RIGHT || key == WXK_LEFT) {
            if (input.activeIsControl) return Make(ShortcutKind::PassOn);
            // Shift is tested before the mouse button, so Shift with an arrow repaints even while
            // a button is held.
            if (input.shift) return Make(ShortcutKind::RepaintPlayer);
            if (!input.mouseButtonDown) return Make(ShortcutKind::PanelCommand, key == WXK_RIGHT ? ID_NEXT_FRAME : ID_PREVIOUS_FRAME);
            return Make(ShortcutKind::Consume);
        }
        return Make(ShortcutKind::PassOn);
    }
    switch (key) {
    case 'D': return Make(ShortcutKind::PanelCommand, ID_DILATE_MASK);
    case 'E': return Make(ShortcutKind::PanelCommand, ID_ERODE_MASK);
    case 'I': return Make(ShortcutKind::PanelCommand, ID_TOGGLE_INTERPOLATION);
    case 'S': return Make(ShortcutKind::PanelCommand, ID_SIMPLIFY_MASK);
    case WXK_END:
        return input.mouseButtonDown ? Make(ShortcutKind::Consume) : Make(ShortcutKind::PanelCommand, ID_LAST_FRAME);
    case WXK_HOME:
        return input.mouseButtonDown ? Make(ShortcutKind::Consume) : Make(ShortcutKind::PanelCommand, ID_FIRST_FRAME);
    default: return Make(ShortcutKind::Consume);
    }
}

wxString FacesText(int faces) {
    // The catalog's plural form for the number where a catalog has the text; with no translation
    // in force, "face" below 2 (also for 0) and "faces" from 2 on.
    const wxTranslations* translations = wxTranslations::Get();
    // A negative count is looked up as 0, since the cast to unsigned would make it huge; the
    // number shown stays as given.
    const wxString* translated = translations ? translations->GetTranslatedString(
        "face in this frame", static_cast<unsigned>(faces < 0 ? 0 : faces)) : nullptr;
    if (translated) return wxString::Format("%d ", faces) + *translated;
    // wxPLURAL would choose the plural for 0, so counts below 2 are passed as 1: 0 gives "0 face
    // in this frame".
    return wxString::Format("%d ", faces) + wxPLURAL("face in this frame", "faces in this frame", faces >= 2 ? 2 : 1);
}

wxString MediaSizeText(int width, int height, float fps, int frameCount, int mediaKind) {
    if (frameCount != 1 && mediaKind != 2 && mediaKind != 4)
        return wxString::Format("%dx%d  -  %.2ffps", width, height, static_cast<double>(fps));
    return wxString::Format("%dx%d", width, height);
}
