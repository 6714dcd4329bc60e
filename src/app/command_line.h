// The media file named on the command line, read from the arguments exactly as main received
// them: the toolkit silently drops an argument that is not valid in the locale's encoding, so
// the name is read here as UTF-8 and a name that is not UTF-8 is reported instead of lost.
// Main thread only (kept once before the toolkit starts).
#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

struct CommandLineFile {
    wxString path;         // the file to open; empty when none is named or it cannot be read
    int frame = 0;         // the frame to show once it is open (0: the first)
    int effect = 0;        // the effect choice to start with (0 Check, 1 Blur, 2 Pixelate)
    bool unreadable = false;  // a name was given that is not valid UTF-8
    wxString message;      // for an unreadable name: what the user is told, naming the file
};

// The option that names the frame to show, as in: program --frame 41 <file>.
extern const char* const kFrameOption;
// The option that names the effect choice to start with, before anything else: program --effect 1
// [--frame 41] [<file>].
extern const char* const kEffectOption;

// The arguments (after the program's name) that have the program open `mediaPath` at `frame`
// (0-based) with the effect choice `effect` when it starts again: kEffectOption and the effect
// unless it is Check (0, where every start begins); then nothing without a path, the path alone
// at frame 0 (the one-argument command line), otherwise kFrameOption, the number and the path.
std::vector<std::string> RestartArguments(const wxString& mediaPath, int frame, int effect = 0);

// Keeps main's arguments (the pointers must live as long as the program, as main's do).
void KeepRawCommandLine(int argc, char** argv);

// The file named by exactly one argument after the program name (whatever that argument is), or
// by the three arguments kFrameOption, a frame number (decimal digits) and the file; either may
// follow kEffectOption and an effect (0, 1 or 2), which may also stand alone. Any other command
// line names nothing.
CommandLineFile MediaFileFromArguments(int argc, const char* const* argv);
// The same for the kept arguments; without any kept, the toolkit's reading of them
// (`toolkitName`, empty when it named none) is taken as it is.
CommandLineFile CommandLineMediaFile(const wxString& toolkitName);

// The bytes as text for a message: valid UTF-8 as it is, every other byte as "\xNN".
wxString PrintableName(const std::string& bytes);
// True when the bytes are valid UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(const std::string& bytes);
