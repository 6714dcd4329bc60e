/*
 * Turns a click on a button into a run of a modal file dialog and passes an accepted path to the
 * parent window. The dialog sits behind a small chooser interface, so OnLeftUp follows the same
 * path for a real wxFileDialog, wrapped by the adapter below, and for a chooser handed in by the
 * caller.
 */
#include "controls/file_picker.h"

#include <wx/filedlg.h>
#include <wx/intl.h>

namespace {
class FileDialogChooser : public MyFileChooser {
public:
    explicit FileDialogChooser(wxFileDialog* dialog) : dialog_(dialog) {}
    // The adapter owns the dialog. The picker releases its chooser in its own destructor, so the
    // dialog goes while the picker window still exists.
    ~FileDialogChooser() override { delete dialog_; }
    int ShowModal() override { return dialog_->ShowModal(); }
    wxString GetPath() const override { return dialog_->GetPath(); }

private:
    wxFileDialog* dialog_;
};
}  // namespace

wxBEGIN_EVENT_TABLE(MyFilePickerCtrl, MyTextButton)
    EVT_LEFT_UP(MyFilePickerCtrl::OnLeftUp)
wxEND_EVENT_TABLE()

long MyFilePickerCtrl::DialogStyleFor(long pickerStyle) {
    // The picker and dialog flags have different numeric values, so each one is tested and
    // translated; a picker flag without a line here is dropped.
    long style = 0;
    if (pickerStyle & wxFLP_OPEN) style |= wxFD_OPEN;
    if (pickerStyle & wxFLP_SAVE) style |= wxFD_SAVE;
    if (pickerStyle & wxFLP_OVERWRITE_PROMPT) style |= wxFD_OVERWRITE_PROMPT;
    if (pickerStyle & wxFLP_FILE_MUST_EXIST) style |= wxFD_FILE_MUST_EXIST;
    return style;
}

MyFilePickerCtrl::MyFilePickerCtrl(wxWindow* parent, wxWindowID id, const wxString& path, const wxString& message,
                                   const wxString& wildcard, const wxPoint& pos, const wxSize& size, long pickerStyle,
                                   int fontSize)
    : MyTextButton(parent, id, _("Browse"), pos, size, fontSize) {
    // The toolkit's dialog wants a folder and a bare file name: the path is split into them.
    wxFileName given(path);
    // An existing folder must be caught first: wxFileName would read "/data/maps" as folder
    // "/data" and file "maps".
    wxString folder = wxFileName::DirExists(path) ? path : given.GetPath();
    wxString file = wxFileName::DirExists(path) ? wxString() : given.GetFullName();
    auto* dialog = new wxFileDialog(this, message, folder, file, wildcard, DialogStyleFor(pickerStyle),
                                    wxDefaultPosition, wxDefaultSize, "filedlg");
    chooser_ = std::make_unique<FileDialogChooser>(dialog);
    wxString shown = dialog->GetPath();
    fileName_ = wxFileName(shown.empty() ? path : shown);
}

MyFilePickerCtrl::MyFilePickerCtrl(wxWindow* parent, wxWindowID id, std::unique_ptr<MyFileChooser> chooser,
                                   const wxPoint& pos, const wxSize& size, int fontSize)
    : MyTextButton(parent, id, _("Browse"), pos, size, fontSize), chooser_(std::move(chooser)) {
    // A null chooser is allowed: the file name stays empty and a click does nothing.
    if (chooser_) fileName_ = wxFileName(chooser_->GetPath());
}

MyFilePickerCtrl::~MyFilePickerCtrl() { chooser_.reset(); }

void MyFilePickerCtrl::OnLeftUp(wxMouseEvent& event) {
    // Consumed in every case: the picker posts no button command.
    bool click = TakeClick(event);
    if (!IsEnabled() || !click || !chooser_) return;
    Refresh();
    Update();
    // Any other result keeps the old file name and posts nothing.
    if (chooser_->ShowModal() != wxID_OK) return;
    wxString path = chooser_->GetPath();
    fileName_ = wxFileName(path);
    if (GetParent()) {
        // The event is queued, so the parent handles it later, when fileName_ already holds the
        // new path.
        wxFileDirPickerEvent changed(wxEVT_FILEPICKER_CHANGED, this, GetId(), path);
        wxPostEvent(GetParent(), changed);
    }
}
