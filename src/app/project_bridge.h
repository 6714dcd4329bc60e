// The one place where the program meets the project database: it copies between the database's
// records and the decoder's key-frame table and the main window's frame defaults, and installs
// the program's message box as the database's message display.
//
// The database keeps its own key-frame record (bdd::SeekTable, 24 bytes) and the decoder its own
// (SeekTable, 56 bytes, with the answer for an empty table inside the record): the two are never
// cast into each other, every entry is copied field by field. Likewise the database's settings
// record (bdd::FrameDefaults) and the main window's (FrameDefaults) are copied member by member.
//
// Ownership: a decoder table made here belongs to the caller (seekTableDestroy, or hand it to
// decodeOpen / decodeSetSeekTable, which then own it). Errors: the copies report no memory or an
// unusable stored table by their result, with a line on standard error for the latter; they throw
// nothing. Threads: call from the thread that owns the project and the decoder table.
#pragma once

#include "database/frame_defaults.h"

class BDD_Projet;
struct FrameDefaults;
struct SeekTable;

class ProjectBridge {
public:
    // Start-up: the database's messages to the user appear in the program's message box.
    static void InstallMessageDisplay();

    // Stores the decoder's table in the project in place of the stored one; SQLite's result code
    // (SQLITE_OK on success, SQLITE_NOMEM when the copy cannot be made, SQLITE_MISUSE with nothing
    // written for a table of byte positions, which the project's timestamps cannot hold).
    static int SaveSeekTable(BDD_Projet& project, const SeekTable& table);
    // Reads the project's table into a new decoder table at *table (which must be null). True
    // with *table set when the project holds a table that passed the database's checks and the
    // decoder accepts entry by entry; false with *table still null otherwise (no table stored, an
    // unusable one, or no memory). An empty stored table (an image sequence) gives an empty
    // decoder table.
    static bool LoadSeekTable(BDD_Projet& project, SeekTable** table);

    // The main window's record into the project's: every field the window's record has. The
    // check boxes of the layer editor, which the window's record lacks, keep their values.
    static void FrameToProject(const FrameDefaults& frame, bdd::FrameDefaults& project);
    // The project's record into the main window's. The window's third text, which the project
    // does not keep, keeps its value.
    static void ProjectToFrame(const bdd::FrameDefaults& project, FrameDefaults& frame);
};
