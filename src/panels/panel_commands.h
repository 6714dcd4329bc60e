// The commands the layer panels give to their host, and the host interface that receives them.
#pragma once

#include <wx/object.h>

#include "core/command_dispatcher.h"

// Command ids the layer panels send. The frame commands (go to frame, mask update, mask reset) are
// the dispatcher's own ids; the rest carry the layer id in CommandData::kind where noted.
enum LayerPanelCommand {
    LAYER_CMD_GO_TO_FRAME = EVT_GET_RANDOM_FRAME_WITH_AI_UPDATE,  // frame = the frame
    LAYER_CMD_DUPLICATE_LAYER = 4,                                // no payload
    LAYER_CMD_BACKGROUND_LAYER = 5,                               // no payload
    LAYER_CMD_GRID_MENU_ITEM = 6,                                 // no payload
    LAYER_CMD_RESET_LAYER = 7,                                    // kind
    LAYER_CMD_LAYER_FRAME = 8,                                    // kind, frame
    LAYER_CMD_DELETE_LAYER = 9,                                   // no payload
    LAYER_CMD_CURRENT_LAYER = 10,                                 // kind (-1: none)
    LAYER_CMD_MOVE_LAYER = 11,                                    // kind, otherLayerId
    LAYER_CMD_RENAME_LAYER = 25,                                  // kind, texts[0]
    LAYER_CMD_LAYER_COLOUR = 27,                                  // no payload
    LAYER_CMD_ZOOM_CHANGED = 28,                                  // no payload
    LAYER_CMD_VIEW_SCROLLED = 29,                                 // no payload
    LAYER_CMD_LAYER_TEXT = 31,                                    // kind, texts[3]
    LAYER_CMD_LOCK_LAYER = 50,                                    // kind
    LAYER_CMD_UNLOCK_LAYER = 51,                                  // kind
    LAYER_CMD_HIDE_LAYER = 52,                                    // kind
    LAYER_CMD_SHOW_LAYER = 53,                                    // kind; the layer is unlocked too
    LAYER_CMD_BOOKMARKS_CHANGED = 56,                             // an empty CommandData
    LAYER_CMD_UPDATE_MASKS = EVT_PERFORM_AI_UPDATE,               // an empty CommandData
    LAYER_CMD_RESET_MASKS = EVT_RESET_MASKS,                      // an empty CommandData
};

// What the panels need of the window that holds them.
class LayerPanelsHost {
public:
    virtual ~LayerPanelsHost() = default;
    // Runs one command; `data` (may be null) lives on the sender's stack for the call only;
    // `sender` is the layer manager or, for the mask commands, the shape grid.
    virtual void Dispatch(int id, const CommandData* data, wxObject* sender) = 0;
    // True while a playback or tracking worker runs.
    virtual bool IsPlaying() const = 0;
    // 0 hides the background-layer and duplicate buttons.
    virtual int GetEditorMode() const { return 1; }
};

// A developer trace line of the panels (shown with WXTRACE=panels).
void PanelTrace(const char* format, ...);
