// A most-recent-first list of file paths kept as the entries of one popup menu: entry i is labelled
// with the full path and has the window id base id + i, so that choosing it posts wxEVT_MENU with
// that id. Up to ten paths are kept; the oldest is dropped.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <vector>

class MyMenuPopup;
class MyMenuPopupItemBase;

class MyFileHistory {
public:
    explicit MyFileHistory(int baseId);
    MyFileHistory(const MyFileHistory&) = delete;
    MyFileHistory& operator=(const MyFileHistory&) = delete;
    ~MyFileHistory();

    // The popup whose entries the history fills; its entries must be only this history's.
    void SetMenu(MyMenuPopup* menu) { menu_ = menu; }
    MyMenuPopup* GetMenu() const { return menu_; }
    uint64_t GetCount() const { return count_; }
    uint64_t GetMaxFiles() const { return maximum_; }
    int GetBaseId() const { return baseId_; }

    // Puts the path first: a present path moves to the front (nothing when it is first already),
    // a new one gets a new entry, or the last entry's when the list is full.
    void AddFileToHistory(const wxString& path);
    // Hides that entry and takes it out of the menu (its window stays alive, never reused).
    void RemoveFileFromHistory(uint64_t position);
    // The path at that position; empty when there is none.
    wxString GetHistoryFile(uint64_t position) const;
    // Every window entry gets the id base id + its position.
    void RenumberItems();
    // Exact, case-sensitive comparison.
    bool Contains(const wxString& path) const;
    int FindFile(const wxString& path) const;

    // Diagnostic: appends the number of entries and one line per label (UTF-8) to the file.
    void DumpToTrace(const wxString& fileName = "trace.txt") const;

    const std::vector<MyMenuPopupItemBase*>& GetRemoved() const { return removed_; }

private:
    void Relayout();

    uint64_t maximum_ = 10;
    uint64_t count_ = 0;
    int baseId_;
    MyMenuPopup* menu_ = nullptr;
    std::vector<MyMenuPopupItemBase*> removed_;
};
