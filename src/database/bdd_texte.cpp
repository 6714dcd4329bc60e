/*
 * Prepares texts for the database and takes query results apart again. A result text usually
 * passes through ValeurDe, then through EntierEnTete or ReelEnTete when a number is wanted, and
 * the whole array ends in libererResultat. The two copying functions return malloc memory that the
 * caller must free. The logger is the one piece of shared state, held in a single function object.
 */
#include "database/bdd_texte.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

char* doublerApostrophes(const char* texte)
{
    if (!texte)
        return nullptr;
    // Measured first so that one allocation is enough: "l'eau" counts 6, plus 1 for the
    // terminator.
    size_t n = 0;
    for (const char* p = texte; *p; ++p)
        n += (*p == '\'') ? 2 : 1;
    char* copie = static_cast<char*>(std::malloc(n + 1));
    if (!copie)
        return nullptr;
    char* q = copie;
    for (const char* p = texte; *p; ++p) {
        *q++ = *p;
        if (*p == '\'')
            *q++ = '\'';
    }
    *q = '\0';
    return copie;
}

char* convertirLatin1VersUtf8(const char* texte)
{
    if (!texte)
        return nullptr;
    size_t n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(texte); *p; ++p)
        n += (*p < 0x80) ? 1 : 2;
    char* copie = static_cast<char*>(std::malloc(n + 1));
    if (!copie)
        return nullptr;
    // Unsigned bytes keep the comparison and the shift right above 0x7F. 0xE9 becomes 0xC0 | 3 =
    // 0xC3, then 0x80 | 0x29 = 0xA9.
    unsigned char* q = reinterpret_cast<unsigned char*>(copie);
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(texte); *p; ++p) {
        if (*p < 0x80) {
            *q++ = *p;
        } else {
            *q++ = static_cast<unsigned char>(0xC0 | (*p >> 6));
            *q++ = static_cast<unsigned char>(0x80 | (*p & 0x3F));
        }
    }
    *q = '\0';
    return copie;
}

void remplacerCaractere(char* texte, char ancien, char nouveau)
{
    if (!texte)
        return;
    for (char* p = texte; *p; ++p)
        if (*p == ancien)
            *p = nouveau;
}

void libererResultat(char** resultat, int nombre)
{
    if (!resultat)
        return;
    // nombre counts texts, not rows.
    for (int i = 0; i < nombre; ++i)
        std::free(resultat[i]);
    std::free(resultat);
}

namespace bdd {
namespace {
std::function<void(const std::string&)>& Journal()
{
    // Built on first use, so it is ready even for a call made during static initialization.
    static std::function<void(const std::string&)> journal;
    return journal;
}
}  // namespace

void DefinirJournal(std::function<void(const std::string&)> journal) { Journal() = std::move(journal); }

// The result points into the argument, so it must be copied before the row is released. Only the
// first '=' splits: "url = a=b" gives "a=b".
const char* ValeurDe(const char* texte)
{
    if (!texte)
        return "";
    const char* egal = std::strchr(texte, '=');
    if (!egal)
        return texte;
    ++egal;
    if (*egal == ' ')
        ++egal;
    return egal;
}

int EntierEnTete(const char* texte)
{
    if (!texte)
        return 0;
    const char* p = texte;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    bool negatif = false;
    if (*p == '+' || *p == '-') {
        negatif = (*p == '-');
        ++p;
    }
    long long valeur = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        valeur = valeur * 10 + (*p - '0');
        // Capping at INT_MAX + 1 prevents overflow on long digit runs and still lets "-2147483648"
        // come out exactly.
        if (valeur > static_cast<long long>(INT_MAX) + 1)
            valeur = static_cast<long long>(INT_MAX) + 1;
    }
    if (negatif)
        valeur = -valeur;
    if (valeur > INT_MAX)
        return INT_MAX;
    if (valeur < INT_MIN)
        return INT_MIN;
    return static_cast<int>(valeur);
}

double ReelEnTete(const char* texte)
{
    if (!texte)
        return 0.0;
    const char* p = texte;
    while (*p == ' ' || *p == '\t')
        ++p;
    std::string copie(p);
    // A number written under a decimal-comma locale.
    const size_t virgule = copie.find(',');
    // "3,5" becomes "3.5", but "1,234.5" keeps its comma and reads as 1.
    if (virgule != std::string::npos && copie.find('.') == std::string::npos)
        copie[virgule] = '.';
    const char* debut = copie.c_str();
    // from_chars does not accept a leading plus sign.
    if (*debut == '+')
        ++debut;
    double valeur = 0.0;
    auto r = std::from_chars(debut, copie.c_str() + copie.size(), valeur, std::chars_format::general);
    if (r.ec != std::errc())
        return 0.0;
    return valeur;
}

std::string TexteReel(double valeur)
{
    // The longest finite double needs 309 digits, a sign, a point and six decimals, which fits.
    // to_chars adds no terminator, hence the explicit end below.
    char tampon[400];
    auto r = std::to_chars(tampon, tampon + sizeof tampon, valeur, std::chars_format::fixed, 6);
    if (r.ec != std::errc())
        return "0.000000";
    return std::string(tampon, r.ptr);
}

}  // namespace bdd

void journaliser(const char* message)
{
    if (bdd::Journal() && message)
        bdd::Journal()(message);
}
