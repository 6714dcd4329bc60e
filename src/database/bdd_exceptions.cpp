#include "database/bdd_exceptions.h"

#include <cstdio>

namespace BDD_MyException {

const char* Erreur::what() const noexcept { return "Erreur BDD"; }

ErreurRequete::ErreurRequete(const char* messageSqlite) : message(messageSqlite ? messageSqlite : "") {}
ErreurRequete::ErreurRequete(const std::string& messageSqlite) : message(messageSqlite) {}

const char* ErreurRequete::what() const noexcept
{
    std::fputs(message.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return "Impossible d'effectuer cette requête.";
}

const char* ErreurProjetInexistant::what() const noexcept
{
    return "Erreur : le projet sélectionné n'existe pas";
}

const char* ErreurConnexion::what() const noexcept
{
    return "Echec lors de la tentative de connexion à la Base.";
}

}  // namespace BDD_MyException
