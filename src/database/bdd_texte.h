// Small text functions of the database layer: escaping, conversions, results, the logger,
// and the reading of the "name = value" texts that queries return.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// A heap copy of `texte` (malloc) in which every apostrophe is written twice; null gives null.
char* doublerApostrophes(const char* texte);
// A heap copy (malloc) of the UTF-8 form of a Latin-1 text; null gives null.
char* convertirLatin1VersUtf8(const char* texte);
// Replaces in place every occurrence of `ancien` by `nouveau`.
void remplacerCaractere(char* texte, char ancien, char nouveau);
// Releases the texts of a query result, then the array (null is harmless).
void libererResultat(char** resultat, int nombre);
// The layer's logger; its messages are discarded unless a journal is installed.
void journaliser(const char* message);

namespace bdd {

// Installs a function that receives the layer's log messages (an empty function discards them).
void DefinirJournal(std::function<void(const std::string&)> journal);

// The value part of a result text "name = value": what follows the first '=' and the blank after it
// (the whole text when it holds no '='); null gives the empty text.
const char* ValeurDe(const char* texte);
// The decimal integer at the start of a text (leading blanks skipped, optional sign); 0 when there
// is no digit; saturated to the int range.
int EntierEnTete(const char* texte);
// The floating-point number at the start of a text, read the same way in every locale (a decimal
// comma, as older files written under a comma locale hold, is read as a point); 0 when none.
double ReelEnTete(const char* texte);
// A number written as printf's "%f" writes it in the C locale: six decimals, a point.
std::string TexteReel(double valeur);

}  // namespace bdd
