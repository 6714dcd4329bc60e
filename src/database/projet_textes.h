// Texts of the project object: its messages to the user and the UTF-8 conversions of its texts.
#pragma once

#include <string>

#include <wx/string.h>

namespace bdd {

// The UTF-8 form of a text; false when it cannot be converted (never a silent empty text).
bool VersUtf8(const wxString& texte, std::string& utf8);
// A text from its UTF-8 form; false when the bytes are not UTF-8.
bool DepuisUtf8(const char* utf8, wxString& texte);

namespace textes {
// The messages, already passed through the translation lookup.
wxString ProblemeFichier();        // "Problem with the project file"
wxString ImpossibleCreerFichier(); // "Problem. Cannot create the project file"
wxString ProjetCorrompu();         // "This project is corrupted.\nIt cannot be opened"
wxString ImpossibleCreerProjet();  // "Cannot create project (1)"
wxString ImpossibleEnregistrer();  // "Could not save the temporary project into your project"
}  // namespace textes

}  // namespace bdd
