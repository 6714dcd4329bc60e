// Exceptions of the project database layer.
#pragma once

#include <exception>
#include <string>

namespace BDD_MyException {

// Base of every failure of the database layer.
class Erreur : public std::exception {
public:
    Erreur() = default;
    Erreur(const Erreur&) = default;
    ~Erreur() override = default;
    const char* what() const noexcept override;
};

// A statement failed; carries SQLite's error text.
class ErreurRequete : public Erreur {
public:
    explicit ErreurRequete(const char* messageSqlite);
    explicit ErreurRequete(const std::string& messageSqlite);
    ErreurRequete(const ErreurRequete&) = default;
    ~ErreurRequete() override = default;
    // Writes SQLite's text to standard output, then returns the layer's own text.
    const char* what() const noexcept override;
    const std::string& Message() const { return message; }

private:
    std::string message;
};

class ErreurProjetInexistant : public Erreur {
public:
    ErreurProjetInexistant() = default;
    ErreurProjetInexistant(const ErreurProjetInexistant&) = default;
    ~ErreurProjetInexistant() override = default;
    const char* what() const noexcept override;
};

class ErreurConnexion : public Erreur {
public:
    ErreurConnexion() = default;
    ErreurConnexion(const ErreurConnexion&) = default;
    ~ErreurConnexion() override = default;
    const char* what() const noexcept override;
};

}  // namespace BDD_MyException
