// The bridge between the project database and the program: key-frame tables from the decoder
// through a real project file and back, the empty table of an image sequence, and the main
// window's frame defaults both ways.
#include "app/project_bridge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "app/main_frame.h"
#include "codec/decode.h"
#include "codec/seek_table.h"
#include "database/bdd_projet.h"
#include "database/messages.h"
#include "test_support.h"

namespace {

// Keeps the database's messages away from any window while a test runs.
class RecordedMessages {
public:
    RecordedMessages()
    {
        // The handler keeps a bare pointer to this object, so the recorder must stay where it is
        // for as long as messages can arrive.
        bdd::DefinirAfficheurMessages([this](const wxString& m) { messages.push_back(std::string(m.utf8_str())); });
    }
    // Takes the handler out before the vector goes; left in place it would write into a dead
    // object. The tests declare the recorder before their projects, so it is destroyed after them
    // and still catches what they report while closing.
    ~RecordedMessages() { bdd::DefinirAfficheurMessages({}); }
    std::vector<std::string> messages;
};

// decodeClose wants the address of the pointer. Here that is the deleter's own parameter, so
// nothing it writes back reaches the unique_ptr.
struct DecoderCloser {
    void operator()(DecoderContext* dc) const { decodeClose(&dc); }
};
using Decoder = std::unique_ptr<DecoderContext, DecoderCloser>;

// Owns a table that no decoder was given. A table handed to Open must not be wrapped in this as
// well.
struct TableDestroyer {
    void operator()(SeekTable* t) const { seekTableDestroy(&t); }
};
using DecoderTable = std::unique_ptr<SeekTable, TableDestroyer>;

// Without a table the decoder has to work one out in its own parse pass. A table passed in is left
// to the decoder: the callers neither wrap nor destroy it. A failed open is only an EXPECT, so the
// result may be null and callers assert it before use.
Decoder Open(const std::string& path, SeekTable* table = nullptr, int frameCount = 50)
{
    DecoderContext* dc = nullptr;
    EXPECT_EQ(0, decodeOpen(&dc, path.c_str(), false, table, frameCount)) << path;
    return Decoder(dc);
}

// Only the path, the frame count and the settings vary. Callers let the returned project go before
// they open the path again, so that what Reopen gives comes from the file and not from a live
// object.
std::unique_ptr<BDD_Projet> NewProject(const std::string& path, int nbFrames, bdd::FrameDefaults settings = {})
{
    auto project = BDD_Projet::Creer(wxString::FromUTF8(path), "/videos/clip.mp4", "clip", nbFrames, 320, 240, 2,
                                     25.0f, settings);
    EXPECT_TRUE(project && project->EstOuvert()) << path;
    return project;
}

// settings is an output here: it receives the frame defaults stored in the file.
std::unique_ptr<BDD_Projet> Reopen(const std::string& path, bdd::FrameDefaults& settings)
{
    return BDD_Projet::Ouvrir(wxString::FromUTF8(path), settings);
}

void ExpectSameEntries(const SeekTable& a, const SeekTable& b)
{
    // Unequal sizes leave the helper at once, so the loop cannot run past the shorter table.
    ASSERT_EQ(a.size, b.size);
    for (int32_t i = 0; i < a.size; ++i) {
        EXPECT_EQ(a.entries[i].keyframeID, b.entries[i].keyframeID) << "entry " << i;
        EXPECT_EQ(a.entries[i].nextKeyframeID, b.entries[i].nextKeyframeID) << "entry " << i;
        EXPECT_EQ(a.entries[i].timestamp, b.entries[i].timestamp) << "entry " << i;
    }
}

// Sums up the picture the decoder holds now, so it has to be called after the decodeGetFrame it is
// meant for. The factor 31 makes the order of the bytes count: 1, 2 gives 33 while 2, 1 gives 63.
// The sum may overflow, which for an unsigned type simply wraps.
uint64_t PictureSum(const DecoderContext* dc)
{
    const VideoProps* p = decodeGetProps(dc);
    uint64_t sum = 0;
    // The cast comes first so that the whole product is worked out in size_t; the 3 is one byte
    // each for three colours.
    const size_t bytes = static_cast<size_t>(p->width) * p->height * 3;
    for (size_t i = 0; i < bytes; ++i)
        sum = sum * 31 + p->rgb[i];
    return sum;
}

TEST(ProjectBridge, VideoTableGoesThroughAProjectFileAndBackUnchanged)
{
    const std::string video = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(video);
    RecordedMessages messages;
    vptest::TempDir folder;
    const std::string path = folder.file("clip.vpx");

    Decoder parsed = Open(video);
    ASSERT_TRUE(parsed);
    // The table is the decoder's own, so parsed must outlive the comparisons with it.
    const SeekTable* original = decodeGetSeekTable(parsed.get());
    ASSERT_GT(original->size, 1) << "the clip has several key frames";
    const int64_t frames = decodeGetProps(parsed.get())->frameCount;
    {
        auto project = NewProject(path, static_cast<int>(frames));
        ASSERT_EQ(SQLITE_OK, ProjectBridge::SaveSeekTable(*project, *original));
    }
    bdd::FrameDefaults settings;
    auto project = Reopen(path, settings);
    SeekTable* loaded = nullptr;
    ASSERT_TRUE(ProjectBridge::LoadSeekTable(*project, &loaded));
    // The caller owns a table that LoadSeekTable gives, and keep destroys it even if an assertion
    // ends the test early.
    DecoderTable keep(loaded);
    ExpectSameEntries(*original, *loaded);

    // A decoder opened with the stored table skips its parse pass and gives the same pictures.
    loaded = nullptr;
    // A second copy is loaded because keep owns the first, and this one goes to the decoder.
    ASSERT_TRUE(ProjectBridge::LoadSeekTable(*project, &loaded));
    Decoder reopened = Open(video, loaded, static_cast<int>(frames));
    ASSERT_TRUE(reopened);
    // The order jumps back and forth so that frames must be found by seeking; reading straight on
    // from 0 could hide a wrong entry.
    for (int64_t n : {frames - 1, int64_t{3}, frames / 2, int64_t{0}, int64_t{25}}) {
        ASSERT_EQ(n, decodeGetFrame(parsed.get(), n));
        ASSERT_EQ(n, decodeGetFrame(reopened.get(), n));
        EXPECT_EQ(PictureSum(parsed.get()), PictureSum(reopened.get())) << "frame " << n;
    }
    EXPECT_TRUE(messages.messages.empty());
}

// A table of byte positions (a file joined end to end) would read back as timestamps: it is not
// stored, and the project keeps the table it had.
TEST(ProjectBridge, ATableOfBytePositionsIsNotStored)
{
    RecordedMessages messages;
    vptest::TempDir folder;
    const std::string path = folder.file("joined.vpx");
    SeekTable* positions = nullptr;
    ASSERT_EQ(0, seekTableCreate(&positions, 8));
    DecoderTable keep(positions);
    ASSERT_EQ(0, seekTableAdd(positions, 0, 0));
    ASSERT_EQ(0, seekTableAdd(positions, 25, 188000));
    seekTableFinish(positions, 49);
    // Only this flag sets the table apart: as a plain number, 188000 would pass for a time stamp.
    positions->bytePositions = true;
    {
        auto project = NewProject(path, 50);
        EXPECT_EQ(SQLITE_MISUSE, ProjectBridge::SaveSeekTable(*project, *positions));
    }
    bdd::FrameDefaults settings;
    auto project = Reopen(path, settings);
    SeekTable* loaded = nullptr;
    // This project had no table before the refused save, so there must be none now, and the
    // pointer stays null.
    EXPECT_FALSE(ProjectBridge::LoadSeekTable(*project, &loaded));
    EXPECT_EQ(nullptr, loaded);
}

TEST(ProjectBridge, ImageSequenceKeepsItsEmptyTable)
{
    const std::string first = vptest::Fixture("seq/img_0000.png");
    VP_REQUIRE_FILE(first);
    RecordedMessages messages;
    vptest::TempDir folder;
    const std::string path = folder.file("sequence.vpx");

    Decoder parsed = Open(first, nullptr, 1);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(0, decodeGetSeekTable(parsed.get())->size);
    {
        auto project = NewProject(path, 10);
        ASSERT_EQ(SQLITE_OK, ProjectBridge::SaveSeekTable(*project, *decodeGetSeekTable(parsed.get())));
    }
    bdd::FrameDefaults settings;
    auto project = Reopen(path, settings);
    SeekTable* loaded = nullptr;
    // An empty table that was stored is not the same as no table: loading succeeds here with size
    // 0, while a project that never stored one answers false.
    ASSERT_TRUE(ProjectBridge::LoadSeekTable(*project, &loaded));
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(0, loaded->size);
    // The decoder answers an empty table from inside its own record.
    const SeekTableEntry* answer = seekTableFind(loaded, 6);
    // Each image is its own key frame, so number 6 gives the interval 6 to 7 with 6 as its time
    // stamp. The answer lies inside the table's record and is read before loaded is handed to the
    // decoder.
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ(6, answer->keyframeID);
    EXPECT_EQ(7, answer->nextKeyframeID);
    EXPECT_EQ(6, answer->timestamp);

    Decoder reopened = Open(first, loaded, 1);
    ASSERT_TRUE(reopened);
    for (int64_t n : {int64_t{7}, int64_t{2}, int64_t{9}}) {
        ASSERT_EQ(n, decodeGetFrame(parsed.get(), n));
        ASSERT_EQ(n, decodeGetFrame(reopened.get(), n));
        EXPECT_EQ(PictureSum(parsed.get()), PictureSum(reopened.get())) << "image " << n;
    }
}

TEST(ProjectBridge, StoredTablesTheDecoderCannotUseAreRefused)
{
    RecordedMessages messages;
    vptest::TempDir folder;
    struct Case {
        const char* what;
        // An entry is keyframeID, nextKeyframeID and timestamp: {12, 24, 6144} covers frames 12 to
        // 23. Each interval must start where the one before ends. {0, 10, 0} followed by {12, 100,
        // 512} leaves frames 10 and 11 in none, so that table is refused.
        std::vector<bdd::SeekTableEntry> stored;  // as the project file holds them
        bool usable;
    };
    // The decoder table grows in steps; six entries make it grow past its first allocation.
    const Case cases[] = {
        {"one interval", {{0, 100, 0}}, true},
        {"six intervals",
         {{0, 12, 0}, {12, 24, 6144}, {24, 36, 12288}, {36, 48, 18432}, {48, 60, 24576}, {60, 100, 30720}},
         true},
        {"negative time stamps", {{0, 12, -1024}, {12, 100, 0}}, true},
        {"no time stamp on the first key frame", {{0, 12, INT64_MIN}, {12, 100, 0}}, false},
        {"intervals that do not meet", {{0, 10, 0}, {12, 100, 512}}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case has a file of its own, t0.vpx to t4.vpx, so no table from an earlier case can
        // be read by mistake.
        const std::string path = folder.file("t" + std::to_string(n++) + ".vpx");
        std::vector<bdd::SeekTableEntry> entries = c.stored;
        // The record points into the vector, so entries must stay alive and keep its size until
        // the comparisons are done.
        bdd::SeekTable record{entries.data(), static_cast<int32_t>(entries.size()),
                              static_cast<int32_t>(entries.size()), 4};
        {
            auto project = NewProject(path, 100);
            // Written straight through the database, which takes every one of these tables; the
            // refusal has to come when the bridge loads them.
            ASSERT_EQ(SQLITE_OK, project->EcrireIFrames(&record)) << c.what;
        }
        bdd::FrameDefaults settings;
        auto project = Reopen(path, settings);
        SeekTable* loaded = nullptr;
        EXPECT_EQ(c.usable, ProjectBridge::LoadSeekTable(*project, &loaded)) << c.what;
        // Takes ownership before the checks, so an assertion that leaves the test does not leak
        // the table. For a refused table it holds null.
        DecoderTable keep(loaded);
        if (!c.usable) {
            EXPECT_EQ(nullptr, loaded) << c.what;
            continue;
        }
        ASSERT_NE(nullptr, loaded) << c.what;
        ASSERT_EQ(record.size, loaded->size) << c.what;
        for (int32_t i = 0; i < record.size; ++i) {
            EXPECT_EQ(entries[i].keyframeID, loaded->entries[i].keyframeID) << c.what << ", entry " << i;
            EXPECT_EQ(entries[i].nextKeyframeID, loaded->entries[i].nextKeyframeID) << c.what << ", entry " << i;
            EXPECT_EQ(entries[i].timestamp, loaded->entries[i].timestamp) << c.what << ", entry " << i;
        }
    }
    // A project without a stored table gives none.
    const std::string empty = folder.file("none.vpx");
    // The project returned is dropped at the end of this statement, before the file is opened
    // again.
    NewProject(empty, 10);
    bdd::FrameDefaults settings;
    auto project = Reopen(empty, settings);
    SeekTable* loaded = nullptr;
    EXPECT_FALSE(ProjectBridge::LoadSeekTable(*project, &loaded));
    EXPECT_EQ(nullptr, loaded);
}

// The main window's start values (those its InitDefaults gives its record).
FrameDefaults WindowStartValues()
{
    // The two perspectives and the text are left as FrameDefaults makes them; the next test
    // expects empty perspectives in the project.
    FrameDefaults d;
    const int tools[8] = {14, 10, 20, 30, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        d.toolValues[i] = tools[i];
    d.zoomMode = 0;
    d.frame = 0;
    d.value1 = -1;
    d.value2 = 0;
    d.value3 = 0;
    d.value4 = 4;
    return d;
}

TEST(ProjectBridge, WindowStartValuesAreTheProjectStartValues)
{
    bdd::FrameDefaults project;
    // A fresh record already has the expected values, so a field that FrameToProject missed would
    // go unnoticed. The 99s and "stale" make that visible for these five fields.
    project.zoomFactor = project.brushSize = project.currentLayer = project.trackingMode = 99;
    project.mainPerspective = "stale";
    ProjectBridge::FrameToProject(WindowStartValues(), project);
    const bdd::FrameDefaults start;
    EXPECT_EQ(start.zoomFactor, project.zoomFactor);
    EXPECT_EQ(start.brushSize, project.brushSize);
    EXPECT_EQ(start.penRange, project.penRange);
    EXPECT_EQ(start.wandSensitivity, project.wandSensitivity);
    EXPECT_EQ(start.mouseX1, project.mouseX1);
    EXPECT_EQ(start.mouseY2, project.mouseY2);
    EXPECT_EQ(start.viewMode, project.viewMode);
    EXPECT_EQ(start.currentFrame, project.currentFrame);
    EXPECT_EQ(start.currentLayer, project.currentLayer);
    EXPECT_EQ(start.effectCategory, project.effectCategory);
    EXPECT_EQ(start.timelineZoom, project.timelineZoom);
    EXPECT_EQ(start.trackingMode, project.trackingMode);
    EXPECT_TRUE(project.mainPerspective.empty());
    EXPECT_TRUE(project.playerContainerPerspective.empty());
}

TEST(ProjectBridge, FrameDefaultsGoThroughAProjectFileBothWays)
{
    RecordedMessages messages;
    vptest::TempDir folder;
    const std::string path = folder.file("settings.vpx");
    // Each number is used once, 3 to 10 for the tools and 11 to 16 for the rest, so two fields
    // swapped on the way would show up.
    FrameDefaults window;
    for (int i = 0; i < 8; ++i)
        window.toolValues[i] = 3 + i;
    window.zoomMode = 11;
    window.frame = 12;
    window.value1 = 13;
    window.value2 = 14;
    // The separators, the equals signs and the accented letter would not survive if the text were
    // split or stored in the wrong encoding.
    window.framePerspective = wxString::FromUTF8("layout2|name=a;caption=b c|dock_size(5,0,0)=é");
    window.panelPerspective = "x = y; z";
    window.value3 = 15;
    window.value4 = 16;
    window.text = "the window's own text";

    bdd::FrameDefaults stored;
    // Set before the conversion to show that FrameToProject leaves this field alone.
    stored.surfaceCheckBox = 0;  // the layer editor's check boxes are the project's own
    ProjectBridge::FrameToProject(window, stored);
    EXPECT_EQ(0, stored.surfaceCheckBox);
    NewProject(path, 100, stored);

    bdd::FrameDefaults read;
    auto project = Reopen(path, read);
    ASSERT_TRUE(project && project->EstOuvert());
    EXPECT_EQ(0, read.surfaceCheckBox);
    // This box was never set above, so 1 is its default; together with the 0 it shows that each
    // box keeps its own value.
    EXPECT_EQ(1, read.contourCheckBox);
    FrameDefaults back;
    // Filled beforehand so that the last comparison can tell a field left untouched from one that
    // was cleared.
    back.text = "kept";
    ProjectBridge::ProjectToFrame(read, back);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(window.toolValues[i], back.toolValues[i]) << "tool value " << i;
    EXPECT_EQ(window.zoomMode, back.zoomMode);
    EXPECT_EQ(window.frame, back.frame);
    EXPECT_EQ(window.value1, back.value1);
    EXPECT_EQ(window.value2, back.value2);
    EXPECT_EQ(window.framePerspective, back.framePerspective);
    EXPECT_EQ(window.panelPerspective, back.panelPerspective);
    EXPECT_EQ(window.value3, back.value3);
    EXPECT_EQ(window.value4, back.value4);
    EXPECT_EQ("kept", back.text) << "the project does not keep the window's third text";
    EXPECT_TRUE(messages.messages.empty());
}

}  // namespace
