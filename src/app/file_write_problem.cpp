/*
 * Turns a failed write's result into one translated sentence, testing the file's kind first, then
 * known error codes, and leaving other errors to the system's text.
 */
#include "app/file_write_problem.h"

#include <cerrno>

#include <wx/intl.h>

#include "app/export_tools.h"

wxString FileWriteProblem(const wxString& path, const FileWriteResult& result) {
    const wxString folder = wxString::FromUTF8(result.folder);
    if (result.notRegular)
        return result.error == EISDIR ? wxString::Format(_("%s is a folder."), path)
                                      : wxString::Format(_("%s is not a regular file."), path);
    // An exhausted quota (EDQUOT) reads the same as a full disk.
    if (result.error == ENOSPC || result.error == EDQUOT)
        return wxString::Format(_("There is no space left on the disk of %s."), folder);
    if (result.error == EROFS) return wxString::Format(_("%s is read-only."), folder);
    return path + ": " + SystemErrorText(result.error);
}
