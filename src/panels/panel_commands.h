// The commands the layer panels give to their host, and the host interface that receives them.
#pragma once

#include <wx/object.h>

#include "core/command_dispatcher.h"

// Command ids the layer panels send. The frame commands (go to frame, mask update, mask reset) are
// the dispatcher's own ids; the rest carry the layer id in CommandData::kind where noted.
enum LayerPanelCommand {
    LAYER_CMD_GO_TO_FRAME = EVT_GET_RANDOM_FRAME_WITH_AI_UPDATE,  // frame = the frame
    LAYER_CMD_DUPLICATE_LAYER = EVT_DUPLICATE_LAYER,  // no payload
    LAYER_CMD_BACKGROUND_LAYER = EVT_BACKGROUND_LAYER,  // no payload
    LAYER_CMD_GRID_MENU_ITEM = EVT_MASK_LIST,  // no payload
    LAYER_CMD_RESET_LAYER = EVT_RESET_LAYER,  // kind
    LAYER_CMD_LAYER_FRAME = EVT_SHAPE_UPDATE,  // kind, frame
    LAYER_CMD_DELETE_LAYER = EVT_DELETE_LAYER,  // no payload
    LAYER_CMD_CURRENT_LAYER = EVT_CURRENT_LAYER,  // kind (-1: none)
    LAYER_CMD_MOVE_LAYER = EVT_MOVE_LAYER,  // kind, otherLayerId
    LAYER_CMD_RENAME_LAYER = EVT_LAYER_CAPTION,  // kind, texts[0]
    LAYER_CMD_LAYER_COLOUR = EVT_LAYER_COLOUR,  // no payload: the current layer's row holds the new colour
    LAYER_CMD_ZOOM_CHANGED = EVT_TIMELINE_ZOOM,  // no payload
    LAYER_CMD_VIEW_SCROLLED = EVT_VIEW_SCROLLED,  // no payload
    LAYER_CMD_LAYER_TEXT = EVT_TEXT_COMMAND,  // kind, texts[3]
    LAYER_CMD_LOCK_LAYER = EVT_LAYER_LOCK_ON,  // kind
    LAYER_CMD_UNLOCK_LAYER = EVT_LAYER_LOCK_OFF,  // kind
    LAYER_CMD_HIDE_LAYER = EVT_LAYER_HIDE,  // kind
    LAYER_CMD_SHOW_LAYER = EVT_LAYER_SHOW,  // kind; the layer is unlocked too
    LAYER_CMD_BOOKMARKS_CHANGED = EVT_BOOKMARKS_CHANGED,  // an empty CommandData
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
