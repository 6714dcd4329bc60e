// Every command id of the program in one place: the commands given to the main window's dispatcher
// (direct calls with a CommandData on the sender's stack) and the window and menu ids that the
// main window, the editor panel, the video toolbar, the player and the layer panels send and answer
// through the toolkit's event tables. The numbers are fixed: event tables, forwarding ranges and the
// recent-file lists depend on them, so change none without changing all of their users.
#pragma once

// Commands of the dispatcher. It acts on the named ones marked "acts"; the others are accepted and
// ignored in this release (their senders are listed for the layer editor's sake).
enum DispatchCommandId {
    EVT_GET_RANDOM_FRAME_WITH_AI_UPDATE = 0,  // acts: go to `frame`, then update the masks
    EVT_GET_RANDOM_FRAME = 1,                 // acts: go to `frame`
    EVT_GET_NEXT_FRAME = 2,                   // acts: the next frame, or stop playback at the end
    EVT_SHAPE_AT_FRAME = 3,                   // the player: a shape at a frame
    EVT_DUPLICATE_LAYER = 4,                  // layer manager: duplicate-layer button
    EVT_BACKGROUND_LAYER = 5,                 // layer manager: background-layer button
    EVT_MASK_LIST = 6,                        // the player; the shape grid's first popup item
    EVT_RESET_LAYER = 7,                      // layer header: reset confirmed
    EVT_SHAPE_UPDATE = 8,                     // the player: a shape changed
    EVT_DELETE_LAYER = 9,                     // layer manager: delete-layer button
    EVT_CURRENT_LAYER = 10,                   // layer manager: the current layer changed
    EVT_MOVE_LAYER = 11,                      // layer manager: move-up and move-down buttons
    EVT_PLAY_PAUSE = 12,                      // acts: start playback, or stop the worker
    EVT_TRACK_STEP = 13,                      // the worker in a tracking mode
    EVT_TRACK_RUN_FIRST = 14,                 // acts (14 to 18): a tracking run, or stop the worker
    EVT_TRACK_RUN_LAST = 18,
    EVT_LAYER_CAPTION = 25,                   // layer header: caption edited
    EVT_LAYER_COLOUR = 27,                    // layer header: colour changed
    EVT_TIMELINE_ZOOM = 28,                   // layer manager: zoom slider
    EVT_VIEW_SCROLLED = 29,                   // layer manager and shape grid: the view scrolled
    EVT_TEXT_COMMAND = 31,                    // editor panel and layer manager text operations
    EVT_SCREEN_MODE = 34,                     // acts: screen mode by `subCode` (ScreenModeCode)
    EVT_LAYER_LOCK_ON = 50,                   // layer header's lock button, shape grid popup
    EVT_LAYER_LOCK_OFF = 51,                  // layer header's lock button
    EVT_LAYER_HIDE = 52,                      // layer header's hide button
    EVT_LAYER_SHOW = 53,                      // layer header's hide and lock buttons, shape grid popup
    EVT_PLAY_STOPPED = 54,                    // playback was stopped
    EVT_TRACK_END = 55,                       // acts: back to the stored frame after a tracking run
    EVT_BOOKMARKS_CHANGED = 56,               // layer manager: bookmarks changed
    EVT_PERFORM_AI_UPDATE = 57,               // acts: update the masks of the current frame
    EVT_RESET_MASKS = 58,                     // acts: no face anywhere until the next update
};

// Sub-codes of EVT_SCREEN_MODE; also the menu ids that the main window forwards to the editor panel.
enum ScreenModeCode {
    SCREEN_RESTORE = 249,
    SCREEN_FULL = 250,
    SCREEN_FULL_FIT = 251,
};

// Window and menu ids.
enum WindowCommandId {
    // The player's own command ids (menu events; the main window forwards them).
    ID_PLAYER_GO_TO_FRAME_WITH_UPDATE = 0,  // answered by nothing at the player
    ID_PLAYER_GO_TO_FRAME = 1,              // answered by nothing at the player
    ID_PLAYER_NEXT_FRAME = 2,               // answered by nothing at the player
    ID_PLAYER_SHAPE_AT_FRAME = 3,           // forwarded by the main window; answered by nothing
    ID_PLAYER_DUPLICATE_LAYER = 4,          // answered by nothing at the player
    ID_PLAYER_REPAINT = 5,                  // repaint the player
    ID_CUT_MASK = 6,                        // key X: the current shape to the clipboard, then removed
    ID_SELECT_ALL = 7,                      // key A: select the whole timeline, then copy
    ID_SEND_MASK_LIST = 8,                  // send the mask list to the dispatcher
    ID_PLAYER_RESERVED = 100,               // answered by nothing at the player
    ID_COPY_MASK = 101,                     // key C
    ID_PASTE_MASK = 102,                    // key V
    ID_TOGGLE_INTERPOLATION = 103,          // key I

    // File menu and the main window's commands.
    ID_OPEN_IMAGE = 104,
    ID_RECENT_VIDEOS_MENU = 105,
    ID_RECENT_IMAGES_MENU = 106,
    ID_OPEN_VIDEO = 110,
    ID_COPY_TO_CLIPBOARD = 120,
    ID_CLIPBOARD_COMMAND = 121,
    ID_TOOL_SETTINGS = 123,
    ID_CHECK_FOR_UPDATE = 148,
    ID_LANGUAGE = 152,
    ID_MEDIA_ITEM_116 = 116,  // media menu items that no menu creates; enabled and disabled with the media
    ID_MEDIA_ITEM_117 = 117,
    ID_MEDIA_ITEM_169 = 169,
    ID_MEDIA_ITEM_177 = 177,
    ID_EXPORT_GIF = 170,
    ID_EXPORT_IMAGE = 171,
    ID_EXPORT_VIDEO = 172,

    // The editor panel's tool panel.
    ID_LOAD_FILE = 111,
    ID_LAUNCH_EXPORT = 112,
    ID_EFFECT_CHOICE = 113,  // the effect choice's buttons are 113 + effect (0 "Check", 1 "Blur", 2 "Pixelate")
    ID_EFFECT_CHOICE_LAST = 115,
    ID_STRENGTH = 141,
    ID_FEATHER = 142,
    ID_PADDING = 143,

    // Mask tools (toggle buttons) and mask commands.
    ID_TOOL_PAINT_BRUSH = 125,
    ID_TOOL_126 = 126,
    ID_TOOL_MOVE_VERTEX = 127,
    ID_SIMPLIFY_MASK = 128,  // key S; answered by nothing
    ID_TOOL_MAGIC_WAND = 130,
    ID_ERODE_MASK = 131,     // key E; answered by nothing
    ID_DILATE_MASK = 132,    // key D; answered by nothing
    ID_TOOL_RECTANGLE = 133,
    ID_TOOL_ELLIPSE = 134,
    ID_TOOL_DETECT = 135,

    // The video toolbar.
    ID_PLAY_PAUSE = 136,
    ID_FIRST_FRAME = 137,
    ID_PREVIOUS_FRAME = 138,
    ID_NEXT_FRAME = 139,
    ID_LAST_FRAME = 140,

    // The range whose interface state the main window keeps (tools, toolbar, effect sliders).
    ID_UPDATE_UI_FIRST = 125,
    ID_UPDATE_UI_LAST = 143,

    ID_INTERFACE_MODE = 185,  // the player's interface mode 3

    // Zoom choice i has the id ID_ZOOM_MODE_FIRST + i (0 fit to the window, 1 actual size, 2 the third).
    ID_ZOOM_MODE_FIRST = 206,
    ID_ZOOM_MODE_ACTUAL = 207,
    ID_ZOOM_MODE_LAST = 208,

    // Forwarded to the editor panel, which answers none of them.
    ID_PANEL_RESERVED_FIRST = 252,
    ID_PANEL_RESERVED_LAST = 255,

    // Recent-file lists: entry i has the id first + i.
    ID_RECENT_VIDEO_FIRST = 266,
    ID_RECENT_VIDEO_LAST = 275,
    ID_RECENT_IMAGE_FIRST = 286,
    ID_RECENT_IMAGE_LAST = 295,
};
