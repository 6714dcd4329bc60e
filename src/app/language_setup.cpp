#include "app/language_setup.h"

#include "controls/message_box.h"
#include "controls/window_centring.h"
#include "dialogs/language_dialog.h"
#include "dialogs/language_table.h"
#include "platform/folders.h"
#include "platform/whole_file_write.h"

#include <clocale>
#include <string>

#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/utils.h>
#include <wx/log.h>
#include <wx/translation.h>

LanguageSetup ReadOrCreateLanguageFile(const wxString& path, int systemLanguage) {
    LanguageSetup setup;
    bool opened = false;
    int index = ReadLanguageFile(path, &opened);
    if (opened) {
        if (index >= 0) setup.language = GetInterfaceLanguage(index).language;
        return setup;
    }
    setup.firstRun = true;
    if (systemLanguage == wxLANGUAGE_UNKNOWN || systemLanguage == wxLANGUAGE_DEFAULT) {
        setup.language = wxLANGUAGE_ENGLISH;
        setup.writtenCode = "en";
    } else {
        setup.language = systemLanguage;
        int known = FindSystemLanguage(systemLanguage);
        setup.writtenCode = known >= 0 ? GetInterfaceLanguage(known).code : "en";
    }
    setup.writeFailed = !WriteLanguageFile(path, setup.writtenCode.c_str());
    return setup;
}

namespace {

bool IsKnownLanguage(int language) { return language != wxLANGUAGE_UNKNOWN && language != wxLANGUAGE_DEFAULT; }

// The language of the texts: the program's Chinese catalog is written in the simplified script,
// and the toolkit's and the system's texts take the same script.
wxLanguage TextLanguage(int language) {
    return language == wxLANGUAGE_CHINESE ? wxLANGUAGE_CHINESE_SIMPLIFIED : static_cast<wxLanguage>(language);
}

}  // namespace

bool LoadInterfaceCatalogs(int language, const wxString& languagesFolder) {
    if (!IsKnownLanguage(language)) return false;
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(languagesFolder);
    auto* translations = new wxTranslations;
    translations->SetLanguage(TextLanguage(language));
    wxTranslations::Set(translations);
    if (!translations->AddCatalog("veilpix")) {
        // The texts stay as written, the toolkit's too: one language on every window.
        const wxLanguageInfo* info = wxLocale::GetLanguageInfo(language);
        wxLogError(_("Couldn't find/load the 'veilpix' catalog for locale '%s'."),
                   info ? info->CanonicalName : wxString(_("unknown")));
        return false;
    }
    // The catalog added last is searched first: the toolkit's, then the program's over it.
    translations = new wxTranslations;
    translations->SetLanguage(TextLanguage(language));
    translations->AddStdCatalog();
    translations->AddCatalog("veilpix");
    wxTranslations::Set(translations);
    return true;
}

bool UseLanguageForSystemTexts(int language) {
    if (!IsKnownLanguage(language)) return false;
    const wxLanguageInfo* info = wxLocale::GetLanguageInfo(TextLanguage(language));
    if (!info) return false;
    // Translated texts need a character set that holds them: with the messages in Russian and the
    // characters those of the C locale (ASCII), the system's libraries cannot convert their own
    // messages (GLib then aborts the program when a message of its D-Bus connection comes out
    // empty). So the character set becomes UTF-8 first (C.UTF-8 keeps every other rule of the C
    // locale), and without it nothing changes.
    const std::string oldCharacters = std::setlocale(LC_CTYPE, nullptr);
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) return false;
    if (!std::setlocale(LC_MESSAGES, info->GetLocaleName().utf8_str())) {
        std::setlocale(LC_CTYPE, oldCharacters.c_str());
        return false;
    }
    return true;
}

LanguageSetup SetUpInterfaceLanguage() {
    wxString path = LanguageFilePath();
    int system = wxLANGUAGE_UNKNOWN;
    bool opened = false;
    ReadLanguageFile(path, &opened);
    if (!opened) system = wxLocale::GetSystemLanguage();
    LanguageSetup setup;
    if (path.empty()) {
        // No per-user folder: nothing can be read or written; the system's language is used.
        setup.firstRun = true;
        setup.language = system == wxLANGUAGE_UNKNOWN ? wxLANGUAGE_ENGLISH : system;
        setup.writeFailed = true;
        if (TakeUserDataFolderFailure()) ShowMessage(_("Cannot write the language file"));
    } else {
        setup = ReadOrCreateLanguageFile(path, system);
        if (setup.writeFailed) ShowMessage(_("Cannot write the language file"));
    }
    LoadInterfaceCatalogs(setup.language, GetApplicationFolder() + "/Languages");
    UseLanguageForSystemTexts(setup.language);
    return setup;
}

bool ShowLanguageDialog(wxWindow* parent) {
    wxString file = LanguageFilePath();
    if (!file.empty() && wxFileExists(file)) CopyWholeFile(file.utf8_string(), UserDataFile("language2.txt").utf8_string());
    auto* dialog = new LanguageDialog(parent, wxID_ANY, _("Language"), wxDefaultPosition, wxSize(450, 500));
    // Centred on the window it blocks, with or without a window manager.
    kit::CentreOnWhenShown(*dialog, parent);
    bool changed = dialog->ShowModal() == wxID_OK && dialog->LanguageChanged();
    dialog->Destroy();
    return changed;
}
