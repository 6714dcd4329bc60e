/*
 * Uses the menu's own item vector as the history, so reordering that vector reorders both the list
 * and the menu. After a change of order or a removal, RenumberItems makes the ids match the
 * positions again and Relayout places the entries. count_ is kept separately and bounds the
 * lookups by position. Without a menu the operations do nothing or return an empty result.
 */
#include "controls/menu_file_history.h"

#include "controls/menu_popup.h"

#include <algorithm>
#include <cstdio>

MyFileHistory::MyFileHistory(int baseId) : baseId_(baseId) {}

// The removed entries are windows of the menu: only the list goes.
MyFileHistory::~MyFileHistory() { removed_.clear(); }

void MyFileHistory::Relayout() {
    if (menu_) menu_->UpdateLayout();
}

void MyFileHistory::AddFileToHistory(const wxString& path) {
    if (!menu_) return;
    std::vector<MyMenuPopupItemBase*>& items = menu_->GetItems();
    int found = FindFile(path);
    if (found == 0) return;
    if (found > 0) {
        // Moves one entry to the front and keeps the order of the rest: with found = 2, A B C
        // becomes C A B.
        std::rotate(items.begin(), items.begin() + found, items.begin() + found + 1);
        RenumberItems();
        Relayout();
        return;
    }
    if (count_ < maximum_) {
        // The next free id is base id + count_. The code below takes the new entry to be the last
        // in items; a sole entry already has the right place and id.
        new MyMenuPopupItem(menu_, baseId_ + static_cast<int>(count_), wxNullBitmap, path, wxEmptyString, nullptr);
        if (items.size() >= 2) {
            std::rotate(items.begin(), items.end() - 1, items.end());
            RenumberItems();
        }
        ++count_;
        Relayout();
        return;
    }
    if (items.empty()) return;
    // The list is full, so the oldest entry's window is relabelled and moved to the front. The
    // oldest path is lost and count_ stays the same.
    auto* last = dynamic_cast<MyMenuPopupItem*>(items.back());
    if (!last) return;
    last->SetText(path);
    std::rotate(items.begin(), items.end() - 1, items.end());
    RenumberItems();
    Relayout();
}

void MyFileHistory::RemoveFileFromHistory(uint64_t position) {
    if (!menu_) return;
    std::vector<MyMenuPopupItemBase*>& items = menu_->GetItems();
    if (position >= count_ || position >= items.size()) return;
    auto* item = dynamic_cast<MyMenuPopupItem*>(items[position]);
    if (!item) return;
    // Kept here because the window outlives its place in items, which holds only pointers.
    removed_.push_back(item);
    item->Hide();
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(position));
    --count_;
    RenumberItems();
    Relayout();
}

wxString MyFileHistory::GetHistoryFile(uint64_t position) const {
    if (!menu_) return wxString();
    const std::vector<MyMenuPopupItemBase*>& items = menu_->GetItems();
    if (position >= count_ || position >= items.size()) return wxString();
    auto* item = dynamic_cast<MyMenuPopupItem*>(items[position]);
    return item ? item->GetText() : wxString();
}

// A chosen id minus the base id must give the position: with base 100 the third entry is 102. An
// entry that is not a window gets no id but still uses up its number.
void MyFileHistory::RenumberItems() {
    if (!menu_) return;
    const std::vector<MyMenuPopupItemBase*>& items = menu_->GetItems();
    for (size_t i = 0; i < items.size(); ++i)
        if (auto* window = dynamic_cast<wxWindow*>(items[i])) window->SetId(baseId_ + static_cast<int>(i));
}

bool MyFileHistory::Contains(const wxString& path) const { return FindFile(path) >= 0; }

int MyFileHistory::FindFile(const wxString& path) const {
    if (!menu_) return -1;
    const std::vector<MyMenuPopupItemBase*>& items = menu_->GetItems();
    for (size_t i = 0; i < items.size(); ++i) {
        auto* item = dynamic_cast<MyMenuPopupItem*>(items[i]);
        if (item && item->GetText() == path) return static_cast<int>(i);
    }
    return -1;
}

void MyFileHistory::DumpToTrace(const wxString& fileName) const {
    FILE* file = std::fopen(fileName.utf8_str(), "a");
    if (!file) return;
    // With no menu n is 0, so the loop never touches menu_.
    const size_t n = menu_ ? menu_->GetItems().size() : 0;
    std::fprintf(file, "%d elements\n", static_cast<int>(n));
    for (size_t i = 0; i < n; ++i) {
        auto* item = dynamic_cast<MyMenuPopupItem*>(menu_->GetItems()[i]);
        // An entry of another type prints an empty line, so the number of lines still matches the
        // count above.
        wxString label = item ? item->GetText() : wxString();
        std::fprintf(file, "%s\n", static_cast<const char*>(label.utf8_str()));
    }
    std::fclose(file);
}
