// The tool-settings dialog's refinement switch is the kit's owner-drawn check box: a real click
// on it toggles the value the opener reads back.
#include "controls/check_box.h"
#include "dialog_test_support.h"
#include "dialogs/settings_dialog_tools.h"
#include "gui_support.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>

namespace {

// Fills the dialog with the refinement off, runs it modally, and from inside the modal loop moves
// the real pointer onto the check box, clicks it and sends OK. The new value is then read back
// through ReadToolSettingsDialog.
TEST(ToolSettingsCheckBox, ARealClickTogglesTheRefinement) {
    auto* dialog = new SettingsDialogTools(nullptr, wxID_ANY, "Tool settings");
    ToolSettings in;
    in.aiRefinement = false;
    FillToolSettingsDialog(*dialog, in);
    MyCheckBox* check = dialog->refinementCheckBox;
    ASSERT_NE(nullptr, check);
    EXPECT_FALSE(check->GetValue());
    bool clicked = false;
    int result = dtest::RunModal(dialog, {[&] {
        vptest::Pump(200);
        wxPoint target = check->ClientToScreen(wxPoint(8, 8));
        wxUIActionSimulator sim;
        sim.MouseMove(target);
        // The click lands wherever the pointer is, so the move has to arrive first.
        vptest::PumpUntil([&] { return wxGetMousePosition() == target; }, 1000);
        sim.MouseClick();
        clicked = vptest::PumpUntil([&] { return check->GetValue(); }, 1000);
        // OK is sent even when the click had no effect: the modal loop still ends and the checks
        // below report the failure.
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        dialog->GetEventHandler()->ProcessEvent(ok);
    }});
    EXPECT_EQ(wxID_OK, result);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(ReadToolSettingsDialog(*dialog).aiRefinement);
    dialog->Destroy();
}

}  // namespace
