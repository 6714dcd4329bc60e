#include "app/language_setup.h"

#include "controls/message_box.h"
#include "dialogs/language_dialog.h"
#include "dialogs/language_table.h"
#include "platform/folders.h"
#include "platform/whole_file_write.h"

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
        int known = FindLanguageId(systemLanguage);
        setup.writtenCode = known >= 0 ? GetInterfaceLanguage(known).code : "en";
    }
    setup.writeFailed = !WriteLanguageFile(path, setup.writtenCode.c_str());
    return setup;
}

bool LoadInterfaceCatalogs(int language, const wxString& languagesFolder) {
    if (language == wxLANGUAGE_UNKNOWN || language == wxLANGUAGE_DEFAULT) return false;
    auto* translations = new wxTranslations;
    translations->SetLanguage(static_cast<wxLanguage>(language));
    wxTranslations::Set(translations);
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(languagesFolder);
    const wxLanguageInfo* info = wxLocale::GetLanguageInfo(language);
    bool loaded = translations->AddCatalog("veilpix");
    if (!loaded) {
        wxLogError(_("Couldn't find/load the 'veilpix' catalog for locale '%s'."),
                   info ? info->CanonicalName : wxString(_("unknown")));
    }
    return loaded;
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
    return setup;
}

bool ShowLanguageDialog(wxWindow* parent) {
    wxString file = LanguageFilePath();
    if (!file.empty() && wxFileExists(file)) CopyWholeFile(file.utf8_string(), UserDataFile("language2.txt").utf8_string());
    auto* dialog = new LanguageDialog(parent, wxID_ANY, _("Language"), wxGetMousePosition(), wxSize(450, 500));
    bool changed = dialog->ShowModal() == wxID_OK && dialog->LanguageChanged();
    dialog->Destroy();
    return changed;
}
