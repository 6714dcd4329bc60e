/*
 * Converts texts between wxString and UTF-8 with failure told apart from emptiness, and looks up
 * the project's messages in the translation at each call.
 */
#include "database/projet_textes.h"

#include <wx/intl.h>

namespace bdd {

bool VersUtf8(const wxString& texte, std::string& utf8)
{
    utf8.clear();
    if (texte.empty())
        return true;
    const wxScopedCharBuffer tampon = texte.utf8_str();
    // A non-empty text that yields no bytes did not convert; utf8 stays empty from the clear
    // above.
    if (tampon.length() == 0)
        return false;
    utf8.assign(tampon.data(), tampon.length());
    return true;
}

bool DepuisUtf8(const char* utf8, wxString& texte)
{
    if (!utf8 || !*utf8) {
        texte.clear();
        return true;
    }
    wxString converti = wxString::FromUTF8(utf8);
    // FromUTF8 gives an empty string for invalid bytes, and the input is known to be non-empty
    // here; texte keeps its old value.
    if (converti.empty())
        return false;
    texte = converti;
    return true;
}

namespace textes {
wxString ProblemeFichier() { return _("Problem with the project file"); }
wxString ImpossibleCreerFichier() { return _("Problem. Cannot create the project file"); }
wxString ProjetCorrompu() { return _("This project is corrupted.\nIt cannot be opened"); }
wxString ImpossibleCreerProjet() { return _("Cannot create project (1)"); }
wxString ImpossibleEnregistrer() { return _("Could not save the temporary project into your project"); }
}  // namespace textes

}  // namespace bdd
