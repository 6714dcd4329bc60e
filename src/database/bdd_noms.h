// The names of the project file's schema: the only table and column names that the layer places
// into the text of a statement.
#pragma once

namespace bdd {

// The schema's spelling of `colonne` when it is a column of `table` (both compared without regard
// to ASCII case; the table may be named Video, Misc...), else null.
const char* NomColonne(const char* table, const char* colonne);
// The schema's spelling of a table name, else null.
const char* NomTable(const char* table);
// A declared column type that may be given to an added column, else null.
const char* NomType(const char* type);

}  // namespace bdd
