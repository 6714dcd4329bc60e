// Where the project object's messages to the user go. The program installs its message box here;
// until then (and in tests without a display) messages are written to standard error.
#pragma once

#include <functional>

#include <wx/string.h>

namespace bdd {

using AfficheurMessages = std::function<void(const wxString&)>;

// Installs the function that shows a message (an empty function restores standard error).
void DefinirAfficheurMessages(AfficheurMessages afficheur);
// Shows a message that has already passed the translation lookup.
void AfficherMessage(const wxString& message);

}  // namespace bdd
