/*
 * Maps between a language's table index, its two-letter code and the toolkit's language ids, and
 * keeps the chosen code in a small file. The index is the common key: the searches return it, or
 * -1 when nothing matches, and GetInterfaceLanguage turns it back into a row. Reading goes from
 * the file's text through ParseLanguageText to FindLanguageCode.
 */
#include "dialogs/language_table.h"

#include "platform/folders.h"
#include "platform/regular_files.h"
#include "platform/whole_file_write.h"

#include <wx/intl.h>

#include <cstdio>
#include <iterator>

namespace {
// A row's position is its index, so kDefaultLanguageIndex depends on this order. The French name
// is split into two literals because the "a" after \xa7 would otherwise be read as another hex
// digit.
const InterfaceLanguage kLanguages[kLanguageCount] = {
    {"Deutsch", "de", wxLANGUAGE_GERMAN, "de_DE"},
    {"English", "en", wxLANGUAGE_ENGLISH, "en_GB"},
    {"Espa\xc3\xb1ol", "es", wxLANGUAGE_SPANISH, "es_ES"},
    {"Fran\xc3\xa7" "ais", "fr", wxLANGUAGE_FRENCH, "fr_FR"},
    {"Italiano", "it", wxLANGUAGE_ITALIAN, "it_IT"},
    {"Portugu\xc3\xaas", "pt", wxLANGUAGE_PORTUGUESE, "pt_PT"},
    {"\xd0\xa0\xd1\x83\xd1\x81\xd1\x81\xd0\xba\xd0\xb8\xd0\xb9", "ru", wxLANGUAGE_RUSSIAN, "ru_RU"},
    {"Chinese", "zh", wxLANGUAGE_CHINESE, "zh_TW"},
};
}  // namespace

// An index out of range, such as -1 from a failed search, gives the English row.
const InterfaceLanguage& GetInterfaceLanguage(int index) {
    if (index < 0 || index >= kLanguageCount) index = kDefaultLanguageIndex;
    return kLanguages[index];
}

wxString LanguageDisplayName(int index) { return wxString::FromUTF8(GetInterfaceLanguage(index).name); }

int FindLanguageCode(const wxString& code) {
    for (int i = 0; i < kLanguageCount; ++i)
        if (code == kLanguages[i].code) return i;
    return -1;
}

int FindLanguageId(int language) {
    for (int i = 0; i < kLanguageCount; ++i)
        if (language == kLanguages[i].language) return i;
    return -1;
}

// The id is tried first, then the locale name: an id other than wxLANGUAGE_FRENCH whose canonical
// name is "fr_FR" still gives 3.
int FindSystemLanguage(int language) {
    const int byId = FindLanguageId(language);
    if (byId >= 0) return byId;
    const wxLanguageInfo* info = wxLocale::GetLanguageInfo(language);
    if (!info) return -1;
    for (int i = 0; i < kLanguageCount; ++i)
        if (info->CanonicalName == kLanguages[i].locale) return i;
    return -1;
}

// %2s skips leading white space and stores at most two characters plus the terminator, which fills
// word exactly: " deutsch" gives "de" and index 0.
int ParseLanguageText(const std::string& content) {
    char word[3] = {0, 0, 0};
    if (std::sscanf(content.c_str(), "%2s", word) != 1) return -1;
    return FindLanguageCode(wxString(word));
}

wxString LanguageFilePath() { return UserDataFile("language.txt"); }

int ReadLanguageFile(const wxString& path, bool* opened) {
    if (opened) *opened = false;
    if (path.empty()) return -1;
    // The first word lies at the start; a few hundred bytes are more than enough for it. Only a
    // regular file is read: a FIFO or a link to a device counts as a file of no known language.
    std::string content;
    const RegularFileRead read = ReadRegularFile(path.utf8_string(), 256, &content);
    if (read == RegularFileRead::Missing) return -1;
    // Every result except Missing counts as opened, even when no language is found in the content.
    if (opened) *opened = true;
    return ParseLanguageText(content);
}

bool WriteLanguageFile(const wxString& path, const char* code) {
    if (path.empty() || code == nullptr) return false;
    return WriteWholeFile(path.utf8_string(), code, 2).ok();
}
