// The layer manager's header column (one header row per layer, placed by the manager) and a
// captioned panel that folds down to a strip.
#pragma once

#include <wx/panel.h>

class layerDisplay : public wxPanel {
public:
    static constexpr int kWidth = 350;
    explicit layerDisplay(wxWindow* parent);
    ~layerDisplay() override;

private:
    wxWindow* parent_;
};

class ToolPanel : public wxPanel {
public:
    static constexpr int kCollapsedHeight = 21;
    ToolPanel(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size);
    ~ToolPanel() override;
    // True folds the panel to 21 pixels high; false gives it its size from construction again.
    void Collapse(bool collapse);
    const wxString& GetCaption() const { return caption_; }

private:
    wxSize savedSize_;
    wxString caption_;
    wxWindow* parent_;
};
