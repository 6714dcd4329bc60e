// The editor's view and tool settings that a project file keeps (keys of table MISC).
// This is the part of the main window's settings record that the project reads and writes; the
// start values are those the main window gives its record when it starts.
#pragma once

#include <wx/string.h>

namespace bdd {

struct FrameDefaults {
    int zoomFactor = 14;
    int brushSize = 10;
    int penRange = 20;
    int wandSensitivity = 30;
    int mouseX1 = 0;
    int mouseX2 = 0;
    int mouseY1 = 0;
    int mouseY2 = 0;
    int viewMode = 0;
    int currentFrame = 0;
    int currentLayer = -1;
    int effectCategory = 0;
    wxString mainPerspective;
    wxString playerContainerPerspective;
    int timelineZoom = 0;
    int trackingMode = 4;
    // The layer editor shows surfaces, contours and vertices until the user hides them.
    int surfaceCheckBox = 1;
    int contourCheckBox = 1;
    int vertexCheckBox = 1;
};

}  // namespace bdd
