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
// toolkit's id of the system's language, such as German (Germany)): one of the eight, also by its
// locale (FindSystemLanguage), is recorded by its code; an unknown system language gives English;
// another language or region is used for this run while the file records "en". A file that names none of
// the eight codes leaves the language unknown and is not rewritten.
LanguageSetup ReadOrCreateLanguageFile(const wxString& path, int systemLanguage);

// Installs the toolkit's translations for the language and loads the "veilpix" catalog from
// `languagesFolder` (<folder>/<code>/LC_MESSAGES/veilpix.mo), and the toolkit's own catalog
// ("wxstd-3.2" from the system's locale folder) for the texts of the toolkit's windows, such as
// the progress window's "Remaining time:" and "Cancel"; where both have a text, the program's
// wins. Chinese is the simplified script of the program's catalog. The system's C locale is left
// as it is, so a language whose system locale is not installed still gets its catalog and numbers
// keep their usual form. An unknown language loads nothing (the texts stay as written); a known
// one without a catalog logs "Couldn't find/load the 'veilpix' catalog for locale '%s'." as an
// error, and the toolkit's texts then stay as written too; a missing toolkit catalog says nothing
// (those texts stay in English). Returns whether the program's catalog was loaded.
bool LoadInterfaceCatalogs(int language, const wxString& languagesFolder);

// The system's texts in the language as well: those of the windows GTK makes itself (the file
// chooser, the buttons of the toolkit's questions, "Yes" and "No") and the system's error texts.
// The locale's messages category changes, and its character set becomes UTF-8 (C.UTF-8) so that
// those texts can be written; numbers and every other rule keep the C locale's. False, with
// nothing changed, for an unknown language or where the system lacks either locale.
bool UseLanguageForSystemTexts(int language);

// The whole step of the start-up: the file in the per-user folder, the system's language, the
// catalogs of "<program folder>/Languages". A first-run file that cannot be written is reported
// with "Cannot write the language file"; a missing per-user folder is reported once through
// TakeUserDataFolderFailure instead, and nothing is written.
LanguageSetup SetUpInterfaceLanguage();

class wxWindow;

// The language command: copies "language.txt" to "language2.txt" (replacing an older copy), runs
// the language dialog centred on `parent` (the screen without one) and returns true when the user
// confirmed another language and the file now names it. The caller then saves its settings and
// has the program started again (MyApp::LanguageChanged).
bool ShowLanguageDialog(wxWindow* parent);
