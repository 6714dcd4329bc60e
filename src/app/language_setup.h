// The interface language at start-up: the language file "language.txt" of the per-user folder
// (created from the system's language on the first run) and the "veilpix" message catalogs of
// the program's "Languages" folder.
#pragma once

#include <wx/string.h>

struct LanguageSetup {
    int language = 1;          // the toolkit's language id; 1 (wxLANGUAGE_UNKNOWN) for none
    bool firstRun = false;     // the language file was missing
    bool writeFailed = false;  // the first run could not create the language file
    wxString writtenCode;      // what the first run wrote (or tried to write)
};

// Reads the language file at `path`, or on the first run creates it from `systemLanguage` (the
// toolkit's id of the system's language): an unknown system language gives English, a language
// outside the eight is used for this run while the file records "en". A file that names none of
// the eight codes leaves the language unknown and is not rewritten.
LanguageSetup ReadOrCreateLanguageFile(const wxString& path, int systemLanguage);

// Installs the toolkit's translations for the language and loads the "veilpix" catalog from
// `languagesFolder` (<folder>/<code>/LC_MESSAGES/veilpix.mo). The system's C locale is left as
// it is, so a language whose system locale is not installed still gets its catalog and numbers
// keep their usual form. An unknown language loads nothing (the texts stay as written); a known
// one without a catalog logs "Couldn't find/load the 'veilpix' catalog for locale '%s'." as an
// error. Returns whether the catalog was loaded.
bool LoadInterfaceCatalogs(int language, const wxString& languagesFolder);

// The whole step of the start-up: the file in the per-user folder, the system's language, the
// catalogs of "<program folder>/Languages". A first-run file that cannot be written is reported
// with "Cannot write the language file"; a missing per-user folder is reported once through
// TakeUserDataFolderFailure instead, and nothing is written.
LanguageSetup SetUpInterfaceLanguage();

class wxWindow;

// The language command: copies "language.txt" to "language2.txt" (replacing an older copy), runs
// the language dialog at the mouse position over `parent` and returns true when the user
// confirmed another language and the file now names it. The caller then saves its settings and
// has the program started again (MyApp::LanguageChanged).
bool ShowLanguageDialog(wxWindow* parent);
