// What the program says when a file could not be written whole (WriteWholeFile): the reason in
// the user's words, naming the file or its folder.
#pragma once

#include <wx/string.h>

#include "platform/whole_file_write.h"

// "There is no space left on the disk of <folder>.", "<folder> is read-only.", "<file> is a
// folder.", "<file> is not a regular file.", else "<file>: " and the system's error text.
wxString FileWriteProblem(const wxString& path, const FileWriteResult& result);
