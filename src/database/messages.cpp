/*
 * Routes each user message through one process-wide function object, or to standard error while
 * none is installed.
 */
#include "database/messages.h"

#include <cstdio>

namespace bdd {

namespace {
AfficheurMessages& Afficheur()
{
    // Function-local, so it is built at the first call, even one from another static's
    // constructor.
    static AfficheurMessages afficheur;
    return afficheur;
}
}  // namespace

void DefinirAfficheurMessages(AfficheurMessages afficheur) { Afficheur() = std::move(afficheur); }

void AfficherMessage(const wxString& message)
{
    if (Afficheur()) {
        Afficheur()(message);
        return;
    }
    std::fprintf(stderr, "%s\n", static_cast<const char*>(message.utf8_str()));
    std::fflush(stderr);
}

}  // namespace bdd
