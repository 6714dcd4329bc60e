// The eight interface languages and the language file ("language.txt" in the per-user folder)
// that records the chosen one as a two-letter code.
#pragma once

#include <string>
#include <wx/string.h>

struct InterfaceLanguage {
    const char* name;    // shown as written in every language (UTF-8)
    const char* code;    // written to the language file
    int language;        // the toolkit's wxLANGUAGE_* id
    const char* locale;  // the system locale of the language ("de_DE"), as the toolkit names it
};

constexpr int kLanguageCount = 8;
// English: the choice wherever no other is found.
constexpr int kDefaultLanguageIndex = 1;

// Index 0..7 in the order of the language dialog: Deutsch, English, Español, Français,
// Italiano, Português, Русский, Chinese.
const InterfaceLanguage& GetInterfaceLanguage(int index);
// The name as the dialog shows it, decoded from UTF-8.
wxString LanguageDisplayName(int index);
// The index whose code equals the text exactly (case-sensitive); -1 for none.
int FindLanguageCode(const wxString& code);
// The index whose toolkit language id equals `language` exactly; -1 for none.
int FindLanguageId(int language);
// The index of a system's language (the toolkit's id for the system's locale): the one whose id
// it is or whose locale it names ("de_DE" is German, the toolkit's own id for it being that of
// German (Germany)); -1 for another language or region (English (United States), Japanese).
int FindSystemLanguage(int language);

// The language named by a language file's content: its first white-space-delimited word, of
// which only the first two characters count; -1 when that is none of the eight codes (an empty
// text, one letter, another case).
int ParseLanguageText(const std::string& content);

// "<per-user folder>/language.txt"; empty when there is no per-user folder.
wxString LanguageFilePath();

// Reads the language file: the index it names, or -1. *opened tells whether the file could be
// read at all (a missing file is the first run).
int ReadLanguageFile(const wxString& path, bool* opened = nullptr);
// Writes the code as exactly two bytes, without a line end. False when the path is empty or the
// file cannot be written completely.
bool WriteLanguageFile(const wxString& path, const char* code);
