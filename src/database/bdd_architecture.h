// The layout of a project file: runs the schema script on an empty file.
#pragma once

#include <string>

#include "database/bdd_objet.h"

namespace bdd {

// The schema script exactly as the program carries it (CR LF line ends).
const std::string& ScriptStructure();
// A heap copy (malloc, terminated) of the schema script, as the resource loader hands it out.
char* CopieScriptStructure();

}  // namespace bdd

class BDD_Architecture : public BDD_Objet {
public:
    // What a file holds before it is laid out.
    enum class Contenu {
        Vide,       // no table, index or trigger
        Projet,     // the six tables of a project file
        Etrangere,  // anything else: another program's database, or an incomplete layout
    };

    explicit BDD_Architecture(sqlite3* base);
    ~BDD_Architecture() override;

    // Looks at the file's objects. Throws BDD_MyException::ErreurRequete when the file cannot be
    // read (not a database, for instance).
    Contenu Examiner();
    // True when every table of a project file is empty.
    bool ProjetVide();

    // Runs the schema script and takes ownership of the heap text (released with free). Only the
    // schema script is run, only on an empty file, and all of it or nothing. Throws
    // BDD_MyException::ErreurRequete otherwise or when a statement fails.
    void Reconstruire(char* script);
    // Reads a script file and runs it in the same way.
    void ReconstruireDepuisFichier(const char* chemin);
};
