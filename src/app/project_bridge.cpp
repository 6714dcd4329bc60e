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
    if (table.size < 0 || (table.size > 0 && !table.entries))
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

void ProjectBridge::FrameToProject(const FrameDefaults& frame, bdd::FrameDefaults& project)
{
    project.zoomFactor = frame.toolValues[0];
    project.brushSize = frame.toolValues[1];
    project.penRange = frame.toolValues[2];
    project.wandSensitivity = frame.toolValues[3];
    project.mouseX1 = frame.toolValues[4];
    project.mouseX2 = frame.toolValues[5];
    project.mouseY1 = frame.toolValues[6];
    project.mouseY2 = frame.toolValues[7];
    project.viewMode = frame.zoomMode;
    project.currentFrame = frame.frame;
    project.currentLayer = frame.value1;
    project.effectCategory = frame.value2;
    project.mainPerspective = frame.framePerspective;
    project.playerContainerPerspective = frame.panelPerspective;
    project.timelineZoom = frame.value3;
    project.trackingMode = frame.value4;
}

void ProjectBridge::ProjectToFrame(const bdd::FrameDefaults& project, FrameDefaults& frame)
{
    frame.toolValues[0] = project.zoomFactor;
    frame.toolValues[1] = project.brushSize;
    frame.toolValues[2] = project.penRange;
    frame.toolValues[3] = project.wandSensitivity;
    frame.toolValues[4] = project.mouseX1;
    frame.toolValues[5] = project.mouseX2;
    frame.toolValues[6] = project.mouseY1;
    frame.toolValues[7] = project.mouseY2;
    frame.zoomMode = project.viewMode;
    frame.frame = project.currentFrame;
    frame.value1 = project.currentLayer;
    frame.value2 = project.effectCategory;
    frame.framePerspective = project.mainPerspective;
    frame.panelPerspective = project.playerContainerPerspective;
    frame.value3 = project.timelineZoom;
    frame.value4 = project.trackingMode;
}
