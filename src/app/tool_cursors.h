// The player's fourteen tool cursors, drawn in code (white glyphs with a black outline on a
// transparent ground) with the hot spots of the tools. Two names have no picture: their cursors
// stay invalid and are never shown.
#pragma once

#include <wx/cursor.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

enum ToolCursorId {
    CURSOR_PAINT_BRUSH = 0,
    CURSOR_ADD_VERTEX,
    CURSOR_ERASER,
    CURSOR_MOVE_VERTEX,
    CURSOR_UPDATE_BRUSH,
    CURSOR_ROTATE,
    CURSOR_CROSS,
    CURSOR_MOVE_MASK,
    CURSOR_MAGIC_WAND,
    CURSOR_DETECT,
    CURSOR_RECTANGLE,
    CURSOR_ELLIPSE,
    CURSOR_HAND,
    CURSOR_SHOW_FACE,
    TOOL_CURSOR_COUNT
};

struct ToolCursorInfo {
    const char* name;   // e.g. "WXCURSOR_PAINT_BRUSH"
    int size;           // 31 or 32; 0 when there is no picture
    wxPoint hotSpot;
};

const ToolCursorInfo& GetToolCursorInfo(int id);

// The cursor's picture with its hot spot set in the image options; an invalid image for the two
// cursors without a picture.
wxImage MakeToolCursorImage(int id);

// The cursor made from the picture; wxNullCursor (invalid) when there is none.
wxCursor MakeToolCursor(int id);
