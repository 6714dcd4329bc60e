#include "panels/layer_display.h"

#include "controls/theme.h"

layerDisplay::layerDisplay(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(kWidth, 1), wxBORDER_NONE, "panel"), parent_(parent) {
    SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
}

layerDisplay::~layerDisplay() = default;

ToolPanel::ToolPanel(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"),
      savedSize_(size),
      caption_(caption),
      parent_(parent) {
    SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
}

ToolPanel::~ToolPanel() = default;

void ToolPanel::Collapse(bool collapse) {
    if (collapse)
        SetSize(-1, -1, GetSize().x, kCollapsedHeight, wxSIZE_USE_EXISTING);
    else
        SetSize(-1, -1, savedSize_.x, savedSize_.y, wxSIZE_USE_EXISTING);
}
