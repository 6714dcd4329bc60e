// The start-up's message display for the project database: once installed, a database message
// opens the program's message box.
#include "app/project_bridge.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/toplevel.h>

#include "controls/message_box.h"
#include "database/messages.h"
#include "gui_support.h"

namespace {

MyMessageBox* OpenMessageBox()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* box = dynamic_cast<MyMessageBox*>(w))
            return box;
    return nullptr;
}

TEST(ProjectBridgeMessages, DatabaseMessagesOpenTheProgramsMessageBox)
{
    ProjectBridge::InstallMessageDisplay();
    bool shownModal = false;
    // AfficherMessage does not return while the box is modal, so the part that inspects and closes
    // it is queued first and runs from the box's own event loop.
    wxTheApp->CallAfter([&] {
        vptest::PumpUntil([] { return OpenMessageBox() != nullptr; }, 2000);
        MyMessageBox* box = OpenMessageBox();
        ASSERT_NE(nullptr, box);
        shownModal = box->IsModal();
        box->EndModal(1);
    });
    bdd::AfficherMessage("Problem with the project file");
    // An empty displayer replaces the installed one, so later tests do not open boxes.
    bdd::DefinirAfficheurMessages({});
    EXPECT_TRUE(shownModal);
    // The box may be destroyed a little after EndModal, so the loop is pumped before looking.
    vptest::PumpUntil([] { return OpenMessageBox() == nullptr; }, 2000);
    EXPECT_EQ(nullptr, OpenMessageBox());
}

}  // namespace
