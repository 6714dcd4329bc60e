/*
 * Gives GUI tests the means to act on real windows and see what came of it. Pointer and key calls
 * go through realinput or wxUIActionSimulator, the click helpers being built from a move followed
 * by button events, so a target must be on screen and uncovered. The classes work by scope: the
 * constructor installs a binding, a translation or a log target, and the destructor takes it away
 * again, so each object has to end before whatever it is attached to.
 */
#include "kit_small_support.h"

#include "controls_gui_support.h"
#include "real_input.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/translation.h>
#include <wx/uiaction.h>
#include <wx/window.h>

namespace kittest {

EventLog::EventLog(wxWindow* window, std::vector<wxEventType> types) : window_(window), types_(std::move(types)) {
    for (wxEventType type : types_) window_->Bind(wxEventTypeTag<wxCommandEvent>(type), &EventLog::OnEvent, this);
}

// Unbind needs the same type, method and object as Bind, and the window must still exist here.
EventLog::~EventLog() {
    for (wxEventType type : types_) window_->Unbind(wxEventTypeTag<wxCommandEvent>(type), &EventLog::OnEvent, this);
}

// Without Skip() the event counts as handled and goes no further than this window.
void EventLog::OnEvent(wxCommandEvent& event) { events_.push_back({event.GetEventType(), event.GetId(), event.GetInt()}); }

int EventLog::Count(wxEventType type) const {
    return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const LoggedEvent& e) { return e.type == type; }));
}

void RealMoveScreen(const wxPoint& screen) { realinput::MoveTo(screen); }

void RealMove(wxWindow* window, int x, int y) { RealMoveScreen(window->ClientToScreen(wxPoint(x, y))); }

void RealPress() { realinput::Press(); }

void RealRelease() { realinput::Release(); }

void RealClick(wxWindow* window, int x, int y) {
    RealMove(window, x, y);
    RealPress();
    RealRelease();
}

void RealDoubleClick(wxWindow* window, int x, int y) {
    RealMove(window, x, y);
    wxUIActionSimulator sim;
    sim.MouseDblClick();
    ctest::Pump(120);
}

void RealModifier(int keyCode, bool down) {
    wxUIActionSimulator sim;
    if (down)
        sim.KeyDown(keyCode);
    else
        sim.KeyUp(keyCode);
    ctest::Pump(40);
}

void RealKey(int keyCode) { realinput::Key(keyCode); }

std::string SaveWindowShot(wxWindow* window, const std::string& name) {
    window->Refresh();
    window->Update();
    ctest::Pump(150);
    wxRect rect = window->GetScreenRect();
    // The pixels come from the screen, so anything lying over the window is in the picture too.
    wxScreenDC screen;
    wxBitmap bitmap(rect.width, rect.height, 24);
    {
        // The inner scope ends the memory DC, which releases the bitmap before it is converted.
        wxMemoryDC mem(bitmap);
        mem.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    std::string path = vptest::ArtifactDir() + "/" + name + ".png";
    bitmap.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

ScopedLanguage::ScopedLanguage(const std::string& language) {
    // The folder stays empty here, so the destructor leaves the translations alone.
    if (language == "en") {
        ok_ = true;
        return;
    }
    char pattern[] = "/tmp/veilpix-lang-XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder_ = pattern;
    const std::string dir = folder_ + "/" + language;
    const std::string po = vptest::SourceDir() + "/po/" + language + ".po";
    // The loader looks for <prefix>/<language>/veilpix.mo, hence the language subfolder.
    if (std::system(("mkdir -p '" + dir + "' && msgfmt -o '" + dir + "/veilpix.mo' '" + po + "' 2>/dev/null").c_str()) != 0)
        return;
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(folder_));
    auto* translations = new wxTranslations;
    translations->SetLanguage(wxString::FromUTF8(language));
    ok_ = translations->AddCatalog("veilpix");
    // Set takes ownership; the Set(nullptr) in the destructor deletes the object.
    wxTranslations::Set(translations);
}

ScopedLanguage::~ScopedLanguage() {
    if (!folder_.empty()) {
        wxTranslations::Set(nullptr);
        std::system(("rm -rf '" + folder_ + "'").c_str());
    }
}

class ErrorCounter::Target : public wxLog {
public:
    int errors = 0;

protected:
    void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override {
        // Lower levels are more severe, so warnings count as well as errors.
        if (level <= wxLOG_Warning) ++errors;
    }
};

ErrorCounter::ErrorCounter() : target_(new Target) { previous_ = wxLog::SetActiveTarget(target_); }

ErrorCounter::~ErrorCounter() {
    // The old target goes back first, so no message can reach a deleted one.
    wxLog::SetActiveTarget(static_cast<wxLog*>(previous_));
    delete target_;
}

int ErrorCounter::errors() const { return target_->errors; }

}  // namespace kittest
