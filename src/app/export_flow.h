// The steps that the export flows of the player (video, still image, animated GIF) share: running
// the export dialog centred, choosing the output file, and the pure rules
// of the animated GIF flow. GUI thread only; the dialogs and file selectors run through the
// environment's hooks, so tests replace them.
#pragma once

#include <functional>

#include <wx/gdicmn.h>
#include <wx/string.h>

struct ExportEnvironment;
class wxDialog;
class wxWindow;

// Centres the dialog (every time: no position is remembered from the last one), runs it modally
// (through the environment's hook) and repaints `repaint` (when not null). Returns the dialog's
// end code.
int RunExportDialog(const ExportEnvironment& env, wxDialog& dialog, wxWindow* repaint);

// Asks for the output file (through the environment's hook); "" when the user cancelled. A chosen
// path goes through fixPath (path, chosen filter index); when that changes the name to one of an
// existing file, the user is asked whether to replace it ("" for No). `repaint` is repainted at
// once, before the export starts.
wxString ChooseExportFile(const ExportEnvironment& env, const wxString& message, const wxString& folder,
                          const wxString& name, const wxString& filter, int* filterIndex,
                          const std::function<wxString(const wxString&, int)>& fixPath, wxWindow* repaint);

// The path given ".<extension>", for a file always written in that type (the animated GIF): an
// extension of the file name that names a picture type (KnownImageExtensions: "anim.png",
// "anim.GIF") is replaced by it; any other text after a dot is part of the name the user meant
// ("John.Smith" gives "John.Smith.gif"). The folder part never changes.
wxString ForceExtension(const wxString& path, const wxString& extension);

// The range a layer manager's selection gives, 1-based: the ends ordered and clamped to the
// time line's frames; false (range unchanged) when both ends fall on the same frame.
bool SelectionRange(int a, int b, int timelineFrames, int* startFrame, int* endFrame);
