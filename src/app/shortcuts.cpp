#include "app/shortcuts.h"

#include <wx/defs.h>
#include <wx/intl.h>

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
    const bool cycle = input.control && key == 'R';
    ShortcutAction action = Make(ShortcutKind::Consume);
    action.cyclePreset = cycle;
    if (!input.mediaLoaded) return action;
    if (input.control) {
        switch (key) {
        case 'A': action.kind = ShortcutKind::PlayerCommand; action.id = 7; break;
        case 'C': action.kind = ShortcutKind::PlayerCommand; action.id = 101; break;
        case 'V': action.kind = ShortcutKind::PlayerCommand; action.id = 102; break;
        case 'X': action.kind = ShortcutKind::PlayerCommand; action.id = 6; break;
        default: break;
        }
        return action;
    }
    const bool always = key == WXK_SPACE || key == 'K' || key == 'T' || key == 'Y';
    if (input.workerExists && !always) {
        if (key == WXK_RIGHT || key == WXK_LEFT) {
            if (input.activeIsControl) return Make(ShortcutKind::PassOn);
            if (input.shift) return Make(ShortcutKind::RepaintPlayer);
            if (!input.mouseButtonDown) return Make(ShortcutKind::PanelCommand, key == WXK_RIGHT ? 139 : 138);
            return Make(ShortcutKind::Consume);
        }
        return Make(ShortcutKind::PassOn);
    }
    switch (key) {
    case 'D': return Make(ShortcutKind::PanelCommand, 132);
    case 'E': return Make(ShortcutKind::PanelCommand, 131);
    case 'I': return Make(ShortcutKind::PanelCommand, 103);
    case 'S': return Make(ShortcutKind::PanelCommand, 128);
    case WXK_END:
        return input.mouseButtonDown ? Make(ShortcutKind::Consume) : Make(ShortcutKind::PanelCommand, 140);
    case WXK_HOME:
        return input.mouseButtonDown ? Make(ShortcutKind::Consume) : Make(ShortcutKind::PanelCommand, 137);
    default: return Make(ShortcutKind::Consume);
    }
}

wxString FacesText(int faces) {
    return wxString::Format("%d ", faces) + (faces >= 2 ? _("faces in this frame") : _("face in this frame"));
}

wxString MediaSizeText(int width, int height, float fps, int frameCount, int mediaKind) {
    if (frameCount != 1 && mediaKind != 2 && mediaKind != 4)
        return wxString::Format("%dx%d  -  %.2ffps", width, height, static_cast<double>(fps));
    return wxString::Format("%dx%d", width, height);
}
