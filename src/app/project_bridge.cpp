#include "app/project_bridge.h"

#include <cstdio>
#include <new>
#include <vector>

#include <sqlite3.h>

extern "C" {
#include <libavutil/avutil.h>
}

#include "app/main_frame.h"
#include "codec/seek_table.h"
#include "controls/message_box.h"
#include "database/bdd_projet.h"
#include "database/messages.h"
#include "database/seek_table.h"

namespace {

// Growth step of a decoder table read from a project, when the stored record names none.
constexpr int kLoadedTableIncrement = 1024;

void ShowDatabaseMessage(const wxString& text) { ShowMessage(text); }

// Frees the database's record on every path out of LoadSeekTable.
struct StoredTable {
    bdd::SeekTable* table = nullptr;
    ~StoredTable() { bdd::seekTableDestroy(&table); }
};

}  // namespace

void ProjectBridge::InstallMessageDisplay() { bdd::DefinirAfficheurMessages(ShowDatabaseMessage); }

int ProjectBridge::SaveSeekTable(BDD_Projet& project, const SeekTable& table)
{
    // A project's table holds timestamps: a table of byte positions (a file joined end to end)
    // would be read back as timestamps, so none is stored.
    if (table.size < 0 || (table.size > 0 && !table.entries) || table.bytePositions)
        return SQLITE_MISUSE;
    std::vector<bdd::SeekTableEntry> entries;
    try {
        entries.reserve(static_cast<size_t>(table.size));
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    }
    for (int32_t i = 0; i < table.size; ++i) {
        const ::SeekTableEntry& e = table.entries[i];
        entries.push_back(bdd::SeekTableEntry{e.keyframeID, e.nextKeyframeID, e.timestamp});
    }
    bdd::SeekTable record{};
    record.entries = entries.empty() ? nullptr : entries.data();
    record.size = table.size;
    record.capacity = table.size;
    record.increment = table.increment;
    return project.EcrireIFrames(&record);
}

bool ProjectBridge::LoadSeekTable(BDD_Projet& project, SeekTable** table)
{
    if (!table || *table)
        return false;
    StoredTable stored;
    if (project.LireIFrames(&stored.table) != SQLITE_ROW || !stored.table)
        return false;
    const bdd::SeekTable& from = *stored.table;
    SeekTable* made = nullptr;
    if (seekTableCreate(&made, from.increment > 0 ? from.increment : kLoadedTableIncrement) != 0)
        return false;
    // The decoder builds its own intervals from the key frames; the stored ends must agree.
    for (int32_t i = 0; i < from.size; ++i) {
        const bdd::SeekTableEntry& e = from.entries[i];
        if (e.timestamp == AV_NOPTS_VALUE || !seekTableCheck(made, e.keyframeID, e.timestamp)) {
            std::fprintf(stderr,
                         "The key-frame table stored for %s is ignored: entry %d has no time stamp or is out "
                         "of order\n",
                         static_cast<const char*>(project.LireFullName().utf8_str()), static_cast<int>(i));
            seekTableDestroy(&made);
            return false;
        }
        if (seekTableAdd(made, e.keyframeID, e.timestamp) != 0) {
            seekTableDestroy(&made);
            return false;
        }
    }
    if (from.size > 0)
        seekTableFinish(made, from.entries[from.size - 1].nextKeyframeID - 1);
    *table = made;
    return true;
}

namespace {

// The window's frame defaults matched with the project's, field by field, in one table: calls
// match(projectField, windowField) for every pair. Both directions copy through it.
template <typename Project, typename Window, typename Match>
void MatchFrameDefaults(Project& project, Window& frame, Match match)
{
    match(project.zoomFactor, frame.toolValues[0]);
    match(project.brushSize, frame.toolValues[1]);
    match(project.penRange, frame.toolValues[2]);
    match(project.wandSensitivity, frame.toolValues[3]);
    match(project.mouseX1, frame.toolValues[4]);
    match(project.mouseX2, frame.toolValues[5]);
    match(project.mouseY1, frame.toolValues[6]);
    match(project.mouseY2, frame.toolValues[7]);
    match(project.viewMode, frame.zoomMode);
    match(project.currentFrame, frame.frame);
    match(project.currentLayer, frame.value1);
    match(project.effectCategory, frame.value2);
    match(project.mainPerspective, frame.framePerspective);
    match(project.playerContainerPerspective, frame.panelPerspective);
    match(project.timelineZoom, frame.value3);
    match(project.trackingMode, frame.value4);
}

}  // namespace

void ProjectBridge::FrameToProject(const FrameDefaults& frame, bdd::FrameDefaults& project)
{
    MatchFrameDefaults(project, frame, [](auto& to, const auto& from) { to = from; });
}

void ProjectBridge::ProjectToFrame(const bdd::FrameDefaults& project, FrameDefaults& frame)
{
    MatchFrameDefaults(project, frame, [](const auto& from, auto& to) { to = from; });
}
