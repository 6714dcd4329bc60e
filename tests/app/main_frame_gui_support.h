// A main window built for one GUI test, with the embedded pictures, the shared detector, a
// private per-user folder and the frame's messages collected instead of shown.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/xrc/xmlres.h>

#include "core/command_dispatcher.h"
#include "app/editor_panel.h"
#include "app/export_tools.h"
#include "app/main_frame.h"
#include "app/player.h"
#include "resources/application_resources.h"
#include "app/video_toolbar.h"
#include "controls/bitmap_buttons.h"
#include "controls/bitmap_toggle_buttons.h"
#include "controls/radio_button.h"
#include "gui_support.h"
#include "player_test_support.h"
#include "test_support.h"

namespace mwtest {

// The one pump of the GUI tests (tests/support); these tests wait up to five seconds by default.
using vptest::Pump;
template <class Pred>
bool PumpUntil(Pred pred, int timeoutMs = 5000) {
    return vptest::PumpUntil(pred, timeoutMs);
}

inline void EnsureResources() {
    static bool done = false;
    if (done) return;
    done = true;
    wxXmlResource::Get()->InitAllHandlers();
    InitXmlResource();
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureResources();
        config = std::make_unique<vptest::ScopedEnv>("XDG_CONFIG_HOME", home.path().c_str());
        messages.clear();
        MyFrame::messageHook = [this](const wxString& text) { messages.push_back(text); };
        frame = new MyFrame("Veilpix", wxPoint(0, 0), wxSize(1100, 720), nullptr, vptest::ProgramDir(),
                            vptest::ProgramDir() + "/data/", 2);
        frame->SetFaceDetector(ptest::SharedDetector());
        frame->GetDispatcher().SetCommandObserver([this](int id) { commands.push_back(id); });
        frame->Show();
        Pump(150);
    }
    void TearDown() override {
        if (frame) {
            frame->GetDispatcher().SetCommandObserver(nullptr);
            frame->CloseMedia();
            frame->Destroy();
            frame = nullptr;
        }
        Pump(30);
        MyFrame::messageHook = nullptr;
    }
    bool OpenFixture(const std::string& path) {
        if (!vptest::FileExists(path)) return false;
        return frame->OpenMedia(wxString::FromUTF8(path), 0);
    }
    int Count(int id) const {
        int n = 0;
        for (int c : commands) n += c == id;
        return n;
    }
    VideoToolbar* Toolbar() { return frame->playerContainer->GetVideoToolbar(); }

    vptest::TempDir home;
    std::unique_ptr<vptest::ScopedEnv> config;
    MyFrame* frame = nullptr;
    std::vector<wxString> messages;
    std::vector<int> commands;
};

// The window opening media through the tools (ffmpeg and ffprobe): skipped without them; the media
// is closed with the tools after each test.
class ToolsFrameTest : public FrameTest {
protected:
    void SetUp() override {
        if (!vptest::FileExists("/usr/bin/ffprobe")) GTEST_SKIP() << "ffprobe absent";
        FrameTest::SetUp();
    }
    void TearDown() override {
        if (frame) frame->CloseMediaWithTools();
        FrameTest::TearDown();
    }    // Exports the whole clip as the export dialog does, with the messages kept; its result.
    int ExportWhole(const std::string& out) {
        ExportEnvironment& env = frame->player->GetExportEnvironment();
        env.showBusyInfo = false;
        env.progress = [](int, const wxString&) { return true; };
        env.showMessage = [this](const wxString& text) { messages.push_back(text); };
        frame->player->exportSettings.startFrame = 1;
        frame->player->exportSettings.endFrame = frame->player->frameCount;
        return frame->player->ExportFrames(wxString::FromUTF8(out));
    }
};

}  // namespace mwtest
