// MyFilePickerCtrl: a text button labelled "Browse" that opens a file dialog and reports the
// chosen file. A click (press and release on the enabled control) shows the one dialog the
// control owns; OK stores the path and posts wxEVT_FILEPICKER_CHANGED (the control's id, the
// path, the control as event object) to the parent. No wxEVT_BUTTON is posted.
#pragma once

#include "controls/text_button.h"

#include <memory>

#include <wx/filename.h>
#include <wx/filepicker.h>

class wxFileDialog;

// What the picker asks of its dialog; tests give the picker a fake one.
class MyFileChooser {
public:
    virtual ~MyFileChooser() {}
    virtual int ShowModal() = 0;  // wxID_OK when a file was chosen
    virtual wxString GetPath() const = 0;
};

class MyFilePickerCtrl : public MyTextButton {
public:
    // The picker makes its own wxFileDialog from the path, message, wildcard and picker style.
    MyFilePickerCtrl(wxWindow* parent, wxWindowID id, const wxString& path, const wxString& message,
                     const wxString& wildcard, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long pickerStyle = wxFLP_OPEN, int fontSize = -1);
    // The picker uses the given chooser (owned) in place of a file dialog.
    MyFilePickerCtrl(wxWindow* parent, wxWindowID id, std::unique_ptr<MyFileChooser> chooser,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, int fontSize = -1);
    ~MyFilePickerCtrl() override;

    const wxFileName& GetFileName() const { return fileName_; }
    wxString GetPath() const { return fileName_.GetFullPath(); }
    MyFileChooser* GetChooser() const { return chooser_.get(); }

    // The file-dialog style for a picker style: open, save, overwrite prompt and must-exist map
    // to their dialog flags. Changing the working folder is never passed on: other parts of the
    // program resolve relative paths against it.
    static long DialogStyleFor(long pickerStyle);

private:
    void OnLeftUp(wxMouseEvent& event);

    wxFileName fileName_;
    std::unique_ptr<MyFileChooser> chooser_;

    wxDECLARE_EVENT_TABLE();
};
