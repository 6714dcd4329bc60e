// The layer panels: the layer manager with its button bar, timeline ruler, header column, rows panel
// and shape grid, over a layer store.
//
// Ownership: the layer manager owns its rows (LayerRow), each row owns its header window; every
// other window is a child of the manager and dies with it. The layer store and the host are given
// at construction and are never owned: both must outlive the manager.
// Errors: the panels report no errors; bad input (an unknown layer id, an index outside the rows, a
// frame outside the video) changes nothing. The only dialogs are the yes/no questions, which go
// through the manager's question hook so that tests can answer them.
// Threads: GUI thread only. The panels read the host's playback state to choose what to enable.
//
// The panels never change a layer themselves: they report the user's layer actions to the host as
// commands (panel_commands.h) and expect it to change the store and call the manager's row
// operations back (AddRow, RemoveRow, SwapRows, SetLayerFlags, SetLayerCaption...).
#pragma once

#include "panels/layer_manager.h"
#include "panels/layer_row.h"
#include "panels/layer_header.h"
#include "panels/layer_display.h"
#include "panels/panel_commands.h"
#include "panels/shape_grid.h"
#include "panels/time_line.h"
