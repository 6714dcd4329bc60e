// The main window under a display: construction and layout, playback with the real decoder,
// closing and opening during playback, the Exit command, the keys and a screenshot of a blurred
// face.
#include <wx/aui/aui.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/statusbr.h>
#include <wx/translation.h>

#include "app/language_setup.h"
#include "app/shortcuts.h"
#include "controls/colour_picker_dialog.h"
#include "controls/font_ctrl.h"
#include "controls/menu_bar.h"
#include "controls/menu_popup.h"
#include "controls/static_text.h"
#include "controls/theme_dialog.h"
#include "core/layer_buffers.h"
#include "detector/face_masker.h"
#include "main_frame_gui_support.h"

namespace {

using mwtest::FrameTest;

bool MenuItemEnabled(MyMenuPopup* menu, int id) {
    for (MyMenuPopupItemBase* item : menu->GetItems()) {
        wxWindow* window = dynamic_cast<wxWindow*>(item);
        if (window && window->GetId() == id) return item->IsEnabled();
    }
    ADD_FAILURE() << "no menu item " << id;
    return false;
}

wxKeyEvent Key(int code, bool control = false) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = code;
    event.m_controlDown = control;
    return event;
}

TEST_F(FrameTest, BuildsMenusPanesAndStatusFields) {
    ASSERT_TRUE(frame->built);
    EXPECT_EQ(frame->GetStatusBar()->GetName(), "status_line");
    EXPECT_EQ(frame->menuBar->GetTitles().size(), 3u);
    EXPECT_EQ(frame->menuBar->GetSize().y, MyFrame::kMenuBarHeight);
    EXPECT_EQ(frame->mainPanel->GetPosition().y, MyFrame::kMenuBarHeight);
    wxAuiManager& panel = frame->playerContainer->GetManager();
    EXPECT_FALSE(panel.GetPane("videoTB").IsShown());
    EXPECT_TRUE(panel.GetPane("toolPanel").IsShown());
    EXPECT_TRUE(panel.GetPane("player").IsOk());
    EXPECT_EQ(frame->manager.GetFlags(), 493u);
    EXPECT_EQ(panel.GetFlags(), 493u);
    EXPECT_FALSE(MenuItemEnabled(frame->fileMenu, 172));
    EXPECT_FALSE(MenuItemEnabled(frame->fileMenu, 171));
    EXPECT_FALSE(frame->playerContainer->GetLaunchButton()->IsEnabled());
    EXPECT_TRUE(frame->playerContainer->GetLoadButton()->IsEnabled());
    // The status texts lie fully inside the status bar.
    const int barHeight = frame->GetStatusBar()->GetSize().y;
    for (MyStaticText* text : frame->statusTexts) EXPECT_LE(text->GetPosition().y + text->GetSize().y, barHeight);
    const int clientWidth = frame->GetClientSize().x;
    EXPECT_EQ(frame->statusTexts[1]->GetPosition().x, clientWidth / 3 + 10);
    EXPECT_TRUE(messages.empty());
}

TEST_F(FrameTest, BuildsFullyWithoutAPerUserFolder) {
    // A folder that cannot be made: the frame is still built and says so once.
    vptest::ScopedEnv noFolder("XDG_CONFIG_HOME", "/proc/veilpix-cannot-exist");
    vptest::ScopedEnv noHome("HOME", "/proc/veilpix-cannot-exist");
    MyFrame* second = new MyFrame("Veilpix", wxPoint(0, 0), wxSize(800, 600), nullptr, "", "", 2);
    MyFrame* third = new MyFrame("Veilpix", wxPoint(0, 0), wxSize(800, 600), nullptr, "", "", 2);
    EXPECT_TRUE(second->built);
    EXPECT_TRUE(third->built);
    EXPECT_NE(second->playerContainer, nullptr);
    EXPECT_NE(third->menuBar, nullptr);
    int reports = 0;
    for (const wxString& m : messages) reports += m == "Temporary project cannot be saved";
    EXPECT_EQ(reports, 1);
    second->Destroy();
    third->Destroy();
    mwtest::Pump(30);
}

TEST_F(FrameTest, PlaysTheVideoToItsEndAndStops) {
    const std::string video = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(video);
    PTEST_REQUIRE_DETECTOR();
    ASSERT_TRUE(OpenFixture(video));
    EXPECT_TRUE(frame->playerContainer->GetManager().GetPane("videoTB").IsShown());
    EXPECT_EQ(frame->GetFrameCount(), 50);
    frame->RefreshInterfaceState();
    EXPECT_TRUE(MenuItemEnabled(frame->fileMenu, 172));
    EXPECT_FALSE(Toolbar()->GetFirstButton()->IsEnabled());
    EXPECT_TRUE(Toolbar()->GetNextButton()->IsEnabled());

    Toolbar()->GetPlayButton()->SetValue(true);
    frame->Dispatch(EVT_PLAY_PAUSE, static_cast<const CommandData*>(nullptr));
    EXPECT_TRUE(frame->IsPlaying());
    EXPECT_FALSE(frame->closeButtonEnabled);
    frame->RefreshInterfaceState();
    EXPECT_FALSE(MenuItemEnabled(frame->fileMenu, wxID_EXIT));
    EXPECT_FALSE(frame->playerContainer->GetLoadButton()->IsEnabled());
    // Exit does nothing during playback.
    wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
    frame->OnMenuExit(exit);
    EXPECT_FALSE(frame->IsBeingDeleted());

    // The counter and the picture show the same frame: at every counter update the player shows
    // that frame, and between events the last painted frame is the one the counter names.
    int counterUpdates = 0, aheadOfPicture = 0, samples = 0, paintedOther = 0;
    MyFrame::countersHook = [&](int shown) {
        ++counterUpdates;
        aheadOfPicture += frame->player->currentFrame != shown;
    };
    ASSERT_TRUE(mwtest::PumpUntil(
        [&] {
            ++samples;
            const wxString field = Toolbar()->GetFrameField()->GetValue();
            paintedOther += field != wxString::Format("%d", frame->player->renderedFrame + 1);
            return !frame->IsPlaying();
        },
        30000))
        << "frame " << frame->GetCurrentFrame() << " fetches " << frame->fetchCount;
    MyFrame::countersHook = nullptr;
    EXPECT_GE(counterUpdates, 49);
    EXPECT_EQ(aheadOfPicture, 0);
    EXPECT_EQ(paintedOther, 0) << "of " << samples << " samples";
    mwtest::Pump(50);
    EXPECT_EQ(frame->GetCurrentFrame(), 49);
    EXPECT_FALSE(Toolbar()->GetPlayButton()->GetValue());
    EXPECT_TRUE(frame->closeButtonEnabled);
    EXPECT_EQ(Toolbar()->GetFrameField()->GetValue(), "50");
    EXPECT_EQ(frame->player->currentFrame, 49);
    frame->RefreshInterfaceState();
    // At the last frame with no playback: play, next and last are disabled.
    EXPECT_FALSE(Toolbar()->GetPlayButton()->IsEnabled());
    EXPECT_FALSE(Toolbar()->GetNextButton()->IsEnabled());
    EXPECT_FALSE(Toolbar()->GetLastButton()->IsEnabled());
    EXPECT_TRUE(Toolbar()->GetFirstButton()->IsEnabled());
    EXPECT_TRUE(MenuItemEnabled(frame->fileMenu, wxID_EXIT));
    EXPECT_TRUE(messages.empty());
}

TEST_F(FrameTest, ClosingOrOpeningDuringPlaybackStopsTheWorkerFirst) {
    const std::string video = vptest::Fixture("h264_aac.mp4");
    const std::string other = vptest::Fixture("mpeg4_mp3.avi");
    VP_REQUIRE_FILE(video);
    VP_REQUIRE_FILE(other);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(OpenFixture(video));
        frame->Dispatch(EVT_PLAY_PAUSE, static_cast<const CommandData*>(nullptr));
        mwtest::Pump(20 * round);
        // Opening another file closes this one while it plays.
        ASSERT_TRUE(OpenFixture(other));
        EXPECT_FALSE(frame->IsPlaying());
        frame->Dispatch(EVT_PLAY_PAUSE, static_cast<const CommandData*>(nullptr));
        mwtest::Pump(10);
        frame->CloseMedia();
        EXPECT_FALSE(frame->IsPlaying());
        EXPECT_EQ(frame->decoder, nullptr);
        const int fetches = frame->fetchCount;
        mwtest::Pump(30);
        EXPECT_EQ(frame->fetchCount, fetches);
    }
    EXPECT_EQ(frame->GetTitle(), "Veilpix");
    EXPECT_FALSE(MenuItemEnabled(frame->fileMenu, 172));
    EXPECT_FALSE(frame->playerContainer->GetLaunchButton()->IsEnabled());
}

TEST_F(FrameTest, ClosingTheWindowDuringPlaybackEndsCleanly) {
    const std::string video = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(video);
    ASSERT_TRUE(OpenFixture(video));
    frame->Dispatch(EVT_PLAY_PAUSE, static_cast<const CommandData*>(nullptr));
    mwtest::Pump(20);
    // The window manager's close arrives although the close button is disabled.
    frame->GetDispatcher().SetCommandObserver(nullptr);
    wxCloseEvent close(wxEVT_CLOSE_WINDOW);
    frame->OnClose(close);
    frame = nullptr;
    mwtest::Pump(50);
}

// Destroying the window with media open releases the media as closing it does: the decoder, the
// masker and the layer buffers go with the window, while a video plays or not.
TEST_F(FrameTest, DestroyingTheWindowWithMediaOpenFreesTheMedia) {
    const std::string video = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(video);
    for (const bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "playing" : "paused");
        const int before = LayerBuffers::LiveCount();
        ASSERT_TRUE(OpenFixture(video));
        EXPECT_EQ(LayerBuffers::LiveCount(), before + 1);
        if (playing) {
            frame->Dispatch(EVT_PLAY_PAUSE, static_cast<const CommandData*>(nullptr));
            mwtest::Pump(20);
        }
        frame->GetDispatcher().SetCommandObserver(nullptr);
        delete frame;
        frame = nullptr;
        EXPECT_EQ(LayerBuffers::LiveCount(), before);
        mwtest::Pump(30);
        SetUp();
    }
}

TEST_F(FrameTest, DestroyingTheWindowTearsDownTheKitsSharedDialogs) {
    MyAppThemeDialog::GetInstance();
    GetColorPickerDialog();
    MyFontCtrl::GetFontDialog();
    ASSERT_TRUE(MyAppThemeDialog::HasInstance() && FindColorPickerDialog() && MyFontCtrl::HasFontDialog());
    frame->GetDispatcher().SetCommandObserver(nullptr);
    delete frame;
    frame = nullptr;
    EXPECT_FALSE(MyAppThemeDialog::HasInstance());
    EXPECT_EQ(FindColorPickerDialog(), nullptr);
    EXPECT_FALSE(MyFontCtrl::HasFontDialog());
    mwtest::Pump(30);
}

TEST_F(FrameTest, KeysMoveAndCycleThePreset) {
    const std::string video = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(video);
    ASSERT_TRUE(OpenFixture(video));
    frame->SetFocus();
    mwtest::Pump(30);
    frame->RefreshInterfaceState();
    wxKeyEvent end = Key(WXK_END);
    frame->OnCharHook(end);
    EXPECT_EQ(frame->GetCurrentFrame(), 49);
    frame->RefreshInterfaceState();
    wxKeyEvent home = Key(WXK_HOME);
    frame->OnCharHook(home);
    EXPECT_EQ(frame->GetCurrentFrame(), 0);
    // Arrows without playback are consumed without effect.
    wxKeyEvent right = Key(WXK_RIGHT);
    frame->OnCharHook(right);
    EXPECT_EQ(frame->GetCurrentFrame(), 0);
    // Ctrl+R cycles the preset through 1, 2, 3 and back to 0.
    const int before = sizePreset;
    for (int i = 0; i < 4; ++i) {
        wxKeyEvent r = Key('R', true);
        frame->OnCharHook(r);
        if (i == 0) {
            EXPECT_EQ(frame->windowSize, SizePresetSize(1));
        }
    }
    EXPECT_EQ(sizePreset, before);
}

// Every preset keeps the window, its toolbar and its status fields inside the display's work area
// (a preset larger than the area is cut to it), and the cycle back to 0 returns the user's size.
// Also run on a 1280 x 800 screen (mainwindow.cmake), where every preset is larger than the area.
TEST_F(FrameTest, PresetsStayInsideTheWorkAreaAndTheCycleReturnsTheUsersSize) {
    const std::string video = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(video);
    ASSERT_TRUE(OpenFixture(video));
    sizePreset = 0;
    const wxRect area = wxDisplay(0u).GetClientArea();
    // Low on the screen, as a user leaves it: a 1024-high preset would pass the bottom edge.
    const wxRect user(area.x + 40, area.y + area.height / 3, std::min(900, area.width - 80),
                      std::min(560, area.height / 2));
    frame->SetSize(user);
    ASSERT_TRUE(mwtest::PumpUntil([&] { return frame->GetRect() == user; })) << "the window manager moved the window";
    auto inside = [&](wxWindow* window) {
        const wxRect r(window->GetScreenPosition(), window->GetSize());
        return area.Contains(r.GetTopLeft()) && area.Contains(r.GetBottomRight());
    };
    for (int preset = 1; preset <= 3; ++preset) {
        SCOPED_TRACE(preset);
        wxKeyEvent r = Key('R', true);
        frame->OnCharHook(r);
        ASSERT_EQ(sizePreset, preset);
        const wxSize named = SizePresetSize(preset);
        const wxSize expected(std::min(named.x, area.width), std::min(named.y, area.height));
        EXPECT_TRUE(mwtest::PumpUntil([&] { return frame->GetSize() == expected; }))
            << "size " << frame->GetSize().x << "x" << frame->GetSize().y;
        mwtest::Pump(50);
        EXPECT_EQ(frame->windowSize, expected);
        EXPECT_TRUE(inside(frame)) << "window at " << frame->GetPosition().x << "," << frame->GetPosition().y;
        EXPECT_TRUE(inside(Toolbar())) << "the video toolbar leaves the work area";
        for (MyStaticText* field : frame->statusTexts) EXPECT_TRUE(inside(field)) << "a status field leaves the work area";
    }
    wxKeyEvent r = Key('R', true);
    frame->OnCharHook(r);
    EXPECT_EQ(sizePreset, 0);
    EXPECT_TRUE(mwtest::PumpUntil([&] { return frame->GetSize() == user.GetSize(); }))
        << "back at the free size: " << frame->GetSize().x << "x" << frame->GetSize().y;
    EXPECT_TRUE(inside(frame));
}

TEST_F(FrameTest, StatusShowsSizeAndFaces) {
    const std::string photo = vptest::FacePhoto("selfie-1.jpg");
    VP_REQUIRE_FILE(photo);
    if (!ptest::SharedDetector()) GTEST_SKIP() << "no detector model";
    ASSERT_TRUE(OpenFixture(photo));
    frame->RefreshInterfaceState();
    EXPECT_EQ(frame->GetStatusText(1), wxString::Format("%dx%d", frame->width, frame->height));
    EXPECT_EQ(frame->GetStatusText(2), "1 face in this frame");
    EXPECT_EQ(frame->GetTitle(), "Veilpix - selfie-1.jpg");
}

// The main window with two faces, in English, German and Russian: the status field counts them
// in the language's plural form; a screenshot of each for a person to look at.
TEST_F(FrameTest, ScreenshotsOfTwoFacesInThreeLanguages) {
    const std::string first = vptest::FacePhoto("selfie-1.jpg"), second = vptest::FacePhoto("selfie-2.jpg");
    VP_REQUIRE_FILE(first);
    VP_REQUIRE_FILE(second);
    if (!ptest::SharedDetector()) GTEST_SKIP() << "no detector model";
    // The two photos side by side, at one height.
    wxImage a(wxString::FromUTF8(first)), b(wxString::FromUTF8(second));
    ASSERT_TRUE(a.IsOk() && b.IsOk());
    const int h = 480;
    a.Rescale(a.GetWidth() * h / a.GetHeight(), h, wxIMAGE_QUALITY_HIGH);
    b.Rescale(b.GetWidth() * h / b.GetHeight(), h, wxIMAGE_QUALITY_HIGH);
    wxImage both(a.GetWidth() + b.GetWidth(), h);
    both.Paste(a, 0, 0);
    both.Paste(b, a.GetWidth(), 0);
    const std::string photo = home.file("two-faces.png");
    ASSERT_TRUE(both.SaveFile(wxString::FromUTF8(photo), wxBITMAP_TYPE_PNG));

    struct Case {
        const char* code;
        int language;
        const char* twoFaces;
    };
    const Case cases[] = {{"en", wxLANGUAGE_ENGLISH, "2 faces in this frame"},
                          {"de", wxLANGUAGE_GERMAN, "2 Gesichter in diesem Bild"},
                          {"ru", wxLANGUAGE_RUSSIAN, "2 лица в этом кадре"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TearDown();
        ASSERT_TRUE(LoadInterfaceCatalogs(c.language, wxString::FromUTF8(vptest::ProgramDir() + "/Languages")));
        SetUp();
        frame->SetSize(1280, 800);
        mwtest::Pump(100);
        ASSERT_TRUE(OpenFixture(photo));
        frame->RefreshInterfaceState();
        mwtest::Pump(300);
        ASSERT_NE(frame->faceMasker, nullptr);
        const int faces = frame->faceMasker->faceCount;
        EXPECT_EQ(frame->GetStatusText(2), FacesText(faces));
        if (faces == 2) {
            EXPECT_EQ(frame->GetStatusText(2).utf8_string(), c.twoFaces);
        }
        vptest::SaveScreenshot(frame, std::string("main-window-two-faces-") + c.code);
        vptest::SaveScreenshot(frame->GetStatusBar(), std::string("main-window-two-faces-status-") + c.code);
    }
    TearDown();
    wxTranslations::Set(nullptr);
    SetUp();
}

TEST_F(FrameTest, ScreenshotOfABlurredFace) {
    const std::string video = vptest::Fixture("face_zoom.mp4");
    VP_REQUIRE_FILE(video);
    if (!ptest::SharedDetector()) GTEST_SKIP() << "no detector model";
    frame->SetSize(1280, 800);
    mwtest::Pump(100);
    ASSERT_TRUE(OpenFixture(video));
    // Blur, then a frame in the middle of the zoom.
    frame->playerContainer->GetEffectChoice()->SetSelection(1);
    wxCommandEvent choice(wxEVT_CHECKBOX, ID_EFFECT_CHOICE + 1);
    frame->playerContainer->GetEventHandler()->ProcessEvent(choice);
    CommandData data;
    data.frame = 25;
    frame->Dispatch(EVT_GET_RANDOM_FRAME_WITH_AI_UPDATE, &data);
    frame->RefreshInterfaceState();
    mwtest::Pump(300);
    ASSERT_NE(frame->faceMasker, nullptr);
    EXPECT_GE(frame->faceMasker->faceCount, 1);
    EXPECT_EQ(frame->playerContainer->GetEffect(), 1);
    // The whole window as the screen shows it (child windows included).
    frame->Raise();
    mwtest::Pump(200);
    // What the player paints, drawn into a bitmap (GTK cannot read child windows back through a
    // window's device context).
    const wxSize client = frame->player->GetClientSize();
    wxBitmap bitmap(client.x, client.y, 24);
    {
        wxMemoryDC memory(bitmap);
        frame->player->PaintView(memory, client);
    }
    const wxImage image = bitmap.ConvertToImage();
    const std::string shot = vptest::ArtifactDir() + "/main-window-blurred-face.png";
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(shot), wxBITMAP_TYPE_PNG));
    // The player shows a picture, not a blank canvas.
    long sum = 0, sumSq = 0;
    const unsigned char* p = image.GetData();
    const long n = static_cast<long>(image.GetWidth()) * image.GetHeight();
    for (long i = 0; i < n; ++i) {
        sum += p[3 * i + 1];
        sumSq += static_cast<long>(p[3 * i + 1]) * p[3 * i + 1];
    }
    const double mean = static_cast<double>(sum) / n;
    EXPECT_GT(static_cast<double>(sumSq) / n - mean * mean, 100.0);
}

}  // namespace
