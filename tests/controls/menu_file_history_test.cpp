// The recent-files list: most recent first, at most ten, ids base + position, entries of one popup.
#include "controls/menu_file_history.h"
#include "controls/menu_popup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "controls_gui_support.h"
#include "menu_test_support.h"
#include "test_support.h"

using menutest::MenuHost;

namespace {

// Pairs what an entry shows with the id it posts. The comparison and the stream operator let gtest
// compare whole lists and print a readable difference such as "/v/a.mp4#266".
struct Entry {
    std::string label;
    int id;
    bool operator==(const Entry& o) const { return label == o.label && id == o.id; }
};
std::ostream& operator<<(std::ostream& os, const Entry& e) { return os << e.label << "#" << e.id; }

// Ties a history with base id 266 to an empty popup. Tests change the history and then read the
// popup's own entries, so the list and the menu are checked together.
class FileHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        menu = new MyMenuPopup(host.frame());
        history.SetMenu(menu);
    }
    std::vector<Entry> Entries() const {
        std::vector<Entry> out;
        for (MyMenuPopupItemBase* e : menu->GetItems()) {
            auto* item = dynamic_cast<MyMenuPopupItem*>(e);
            // An entry of another kind becomes "?" with id -1, which matches no expected entry,
            // instead of a null access.
            out.push_back({item ? item->GetText().ToStdString() : "?", item ? item->GetId() : -1});
        }
        return out;
    }
    // Expected entries from labels, ids counting up from the base.
    std::vector<Entry> Expect(std::initializer_list<const char*> labels) const {
        std::vector<Entry> out;
        int id = 266;
        for (const char* l : labels) out.push_back({l, id++});
        return out;
    }

    MenuHost host;
    MyMenuPopup* menu = nullptr;
    MyFileHistory history{266};
};

TEST_F(FileHistoryTest, SequenceOfAdditionsAndRemovals) {
    EXPECT_EQ(history.GetMaxFiles(), 10u);
    EXPECT_EQ(history.GetCount(), 0u);
    // The steps share one history, so each expected list is the starting point of the next; adding
    // or reordering a step changes all that follow.
    struct Step {
        const char* what;
        char op;  // 'a' add, 'r' remove
        const char* path;
        int position;
        std::vector<Entry> expected;
    } steps[] = {
        {"first path", 'a', "/v/a.mp4", 0, Expect({"/v/a.mp4"})},
        {"second goes first", 'a', "/v/b.mp4", 0, Expect({"/v/b.mp4", "/v/a.mp4"})},
        {"third", 'a', "/v/c.mp4", 0, Expect({"/v/c.mp4", "/v/b.mp4", "/v/a.mp4"})},
        {"the third moves to the front", 'a', "/v/a.mp4", 0, Expect({"/v/a.mp4", "/v/c.mp4", "/v/b.mp4"})},
        {"the first again: nothing", 'a', "/v/a.mp4", 0, Expect({"/v/a.mp4", "/v/c.mp4", "/v/b.mp4"})},
        {"letter case counts", 'a', "/v/A.mp4", 0, Expect({"/v/A.mp4", "/v/a.mp4", "/v/c.mp4", "/v/b.mp4"})},
        {"remove position 0", 'r', nullptr, 0, Expect({"/v/a.mp4", "/v/c.mp4", "/v/b.mp4"})},
        {"remove past the end: nothing", 'r', nullptr, 3, Expect({"/v/a.mp4", "/v/c.mp4", "/v/b.mp4"})},
        {"a new path after a removal", 'a', "/v/d.mp4", 0, Expect({"/v/d.mp4", "/v/a.mp4", "/v/c.mp4", "/v/b.mp4"})},
    };
    for (const Step& s : steps) {
        if (s.op == 'a')
            history.AddFileToHistory(wxString::FromUTF8(s.path));
        else
            history.RemoveFileFromHistory(s.position);
        EXPECT_EQ(Entries(), s.expected) << s.what;
        EXPECT_EQ(history.GetCount(), s.expected.size()) << s.what;
    }
    // The removed entry is hidden, kept aside and not reused.
    ASSERT_EQ(history.GetRemoved().size(), 1u);
    // Only /v/A.mp4 was removed, as the removal at position 3 was past the end of a list of three.
    auto* removed = dynamic_cast<MyMenuPopupItem*>(history.GetRemoved()[0]);
    EXPECT_EQ(removed->GetText(), "/v/A.mp4");
    EXPECT_FALSE(removed->IsShown());
    for (MyMenuPopupItemBase* e : menu->GetItems()) EXPECT_NE(e, removed);

    EXPECT_EQ(history.GetHistoryFile(1), "/v/a.mp4");
    // The index equal to the count is one past the last entry and gives an empty string.
    EXPECT_EQ(history.GetHistoryFile(history.GetCount()), "");
    EXPECT_TRUE(history.Contains("/v/c.mp4"));
    EXPECT_FALSE(history.Contains("/v/C.mp4"));
    // The final order is d, a, c, b, so b is at position 3; the removed path is no longer found.
    EXPECT_EQ(history.FindFile("/v/b.mp4"), 3);
    EXPECT_EQ(history.FindFile("/v/A.mp4"), -1);
    // The menu is laid out after each change.
    EXPECT_EQ(menu->GetClientSize().y, 5 + 23 * 4 + 5);
}

TEST_F(FileHistoryTest, ElevenPathsKeepTheTenMostRecent) {
    // Adds 00 to 10; the eleventh path pushes out 00, the oldest.
    for (int i = 0; i < 11; ++i) history.AddFileToHistory(wxString::Format("/v/%02d.mp4", i));
    EXPECT_EQ(history.GetCount(), 10u);
    std::vector<Entry> expected;
    // Position 0 holds 10 with id 266, and position 9 holds 01 with id 275.
    for (int i = 0; i < 10; ++i) expected.push_back({wxString::Format("/v/%02d.mp4", 10 - i).ToStdString(), 266 + i});
    EXPECT_EQ(Entries(), expected);
    EXPECT_FALSE(history.Contains("/v/00.mp4"));
    EXPECT_EQ(menu->GetItems().size(), 10u) << "the oldest entry was relabelled, not a new one made";
    // Choosing an entry posts its id.
    MyMenuPopupHandler* h = MyMenuPopupHandler::Get();
    // Menu mode is started by hand here, as there is no bar: the panel is both the target of the
    // commands and the holder of the capture, so the release is sent to it.
    menu->Move(host.panel()->GetScreenPosition() + wxPoint(10, 10));
    h->SetCommandTarget(host.panel());
    h->StartCapture(host.panel());
    h->ShowMenu(menu, 0);
    ctest::Pump(40);
    menutest::MouseAt(host.panel(), wxEVT_LEFT_UP, menutest::CentreOf(dynamic_cast<wxWindow*>(menu->GetItems()[2])));
    ctest::Pump(30);
    // The third entry posts 266 + 2 = 268, and position 2 holds 10 - 2 = 08, so the id leads back
    // to the path.
    EXPECT_EQ(host.commands(), std::vector<int>{268});
    EXPECT_EQ(history.GetHistoryFile(2), "/v/08.mp4");
}

// Without SetMenu there is no popup to keep entries in, so an addition is dropped and each query
// gives its empty answer: 0, an empty string, false or -1.
TEST_F(FileHistoryTest, WithoutAMenuNothingHappens) {
    MyFileHistory loose(286);
    loose.AddFileToHistory("/i/a.png");
    loose.RemoveFileFromHistory(0);
    EXPECT_EQ(loose.GetCount(), 0u);
    EXPECT_EQ(loose.GetHistoryFile(0), "");
    EXPECT_FALSE(loose.Contains("/i/a.png"));
    EXPECT_EQ(loose.FindFile("/i/a.png"), -1);
}

TEST_F(FileHistoryTest, DumpWritesTheLabelsInUtf8) {
    // The accented path shows that labels are written as UTF-8 whatever the locale's encoding.
    history.AddFileToHistory(wxString::FromUTF8("/v/été.mp4"));
    history.AddFileToHistory("/v/b.mp4");
    vptest::TempDir dir;
    history.DumpToTrace(wxString::FromUTF8(dir.file("trace.txt")));
    std::ifstream in(dir.file("trace.txt"));
    std::stringstream text;
    text << in.rdbuf();
    // First the number of entries, then one label per line from the most recent on, each line
    // ended by a newline.
    EXPECT_EQ(text.str(), "2 elements\n/v/b.mp4\n/v/été.mp4\n");
    // No result to compare: the call has to return normally when the folder is missing.
    history.DumpToTrace(wxString::FromUTF8(dir.file("missing/trace.txt")));  // cannot be opened: nothing
}

}  // namespace
