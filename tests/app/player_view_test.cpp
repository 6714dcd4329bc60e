// Painting, zoom, frame intake, commands and cursors of the player canvas under a display.
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/dcmemory.h>
#include <wx/tglbtn.h>
#include <wx/filefn.h>
#include <wx/utils.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "app/player.h"
#include "core/image_processing.h"
#include "core/player_effects.h"
#include "app/tool_cursors.h"
#include "core/vertex_list.h"
#include "controls/theme.h"
#include "gui_support.h"
#include "player_test_support.h"

namespace {

class PlayerViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "player", wxPoint(0, 0), wxSize(1000, 700));
        player = new Player(frame, &host, wxDefaultPosition);
        frame->Show();
        vptest::Pump(100);
    }
    void TearDown() override { frame->Destroy(); vptest::Pump(20); }

    // A 320 x 240 video frame with a gradient, given as the decoder's picture.
    void AttachVideo(int w = 320, int h = 240) {
        picture.assign(static_cast<size_t>(w) * h * 3, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned char* p = &picture[(static_cast<size_t>(y) * w + x) * 3];
                p[0] = static_cast<unsigned char>(x % 256);
                p[1] = static_cast<unsigned char>(y % 256);
                p[2] = 128;
            }
        player->fps = 25.0f;
        player->SetSourceKind(3);
        ASSERT_TRUE(player->AttachVideoFrame(w, h, picture.data()));
        player->SetFrameCount(50);
        player->Relayout();
    }

    ptest::FakeHost host;
    wxFrame* frame = nullptr;
    Player* player = nullptr;
    std::vector<unsigned char> picture;
};

// What the player paints, drawn into a bitmap of its client size (the same code as its paint
// handler); also saved as a test artifact.
wxImage Painted(Player* player, const std::string& name) {
    const wxSize client = player->GetClientSize();
    wxBitmap bitmap(client.x, client.y, 24);
    {
        wxMemoryDC dc(bitmap);
        player->PaintView(dc, client);
    }
    wxImage image = bitmap.ConvertToImage();
    image.SaveFile(vptest::ArtifactDir() + "/" + name + ".png", wxBITMAP_TYPE_PNG);
    return image;
}

// A real screenshot of the window's part of the screen (the X server's own pixels), when the
// screen grabber is installed.
wxImage ScreenShot(wxWindow* window, const std::string& name) {
    const wxPoint p = window->GetScreenPosition();
    const wxSize s = window->GetClientSize();
    window->Refresh();
    window->Update();
    // Paints come from the toolkit's frame clock: let the main loop run until one has happened.
    const int before = static_cast<Player*>(window)->paintCount;
    for (int i = 0; i < 100 && static_cast<Player*>(window)->paintCount == before; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    vptest::Pump(50);

    const wxString command = wxString::Format("import -window root -crop %dx%d+%d+%d %s/%s.png", s.x, s.y, p.x, p.y,
                                              vptest::ArtifactDir(), name);
    wxArrayString out, err;
    const std::string path = vptest::ArtifactDir() + "/" + name + ".png";
    wxRemoveFile(path);
    if (wxExecute(command, out, err, wxEXEC_SYNC) != 0) return wxImage();
    wxImage image;
    image.LoadFile(path, wxBITMAP_TYPE_PNG);
    return image;
}

bool Near(const wxColour& a, unsigned char r, unsigned char g, unsigned char b, int tol = 2) {
    return std::abs(a.Red() - r) <= tol && std::abs(a.Green() - g) <= tol && std::abs(a.Blue() - b) <= tol;
}

TEST_F(PlayerViewTest, EmptyViewShowsTheDropHintCentred) {
    const wxImage shot = Painted(player, "player-empty");
    const wxImage screen = ScreenShot(player, "player-empty-screen");
    if (screen.IsOk()) {
        EXPECT_TRUE(Near(wxColour(screen.GetRed(2, 2), screen.GetGreen(2, 2), screen.GetBlue(2, 2)), shot.GetRed(2, 2),
                         shot.GetGreen(2, 2), shot.GetBlue(2, 2), 3));
    }
    const wxColour dark = GetThemeColor(DARK_BACKGROUND_COLOR);
    const wxColour special = GetThemeColor(SPECIAL_COLOR);
    ASSERT_TRUE(shot.IsOk());
    EXPECT_TRUE(Near(wxColour(shot.GetRed(2, 2), shot.GetGreen(2, 2), shot.GetBlue(2, 2)), dark.Red(), dark.Green(), dark.Blue()));
    // Hint pixels lie around the centre column, in the theme's special colour.
    int hintPixels = 0, left = shot.GetWidth(), right = 0;
    for (int y = 0; y < shot.GetHeight(); ++y)
        for (int x = 0; x < shot.GetWidth(); ++x)
            if (Near(wxColour(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y)), special.Red(), special.Green(),
                     special.Blue(), 24)) {
                ++hintPixels;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GT(hintPixels, 50);
    EXPECT_NEAR((left + right) / 2.0, shot.GetWidth() / 2.0, 4.0);

    player->hintHidden = true;
    const wxImage hidden = Painted(player, "player-empty-hidden");
    int remaining = 0;
    for (int y = 0; y < hidden.GetHeight(); ++y)
        for (int x = 0; x < hidden.GetWidth(); ++x)
            if (!Near(wxColour(hidden.GetRed(x, y), hidden.GetGreen(x, y), hidden.GetBlue(x, y)), dark.Red(), dark.Green(),
                      dark.Blue(), 3))
                ++remaining;
    EXPECT_EQ(remaining, 0);
}

TEST_F(PlayerViewTest, FitModeCentresTheFrameAndOneToOneScrolls) {
    AttachVideo(1920, 1080);
    const wxSize client = player->GetClientSize();
    const ViewGeometry& g = player->GetGeometry();
    const float expected = std::min((client.x - 30) / 1920.0f, (client.y - 30) / 1080.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(g.zoom), expected);
    EXPECT_GE(g.marginLeft, 15);
    EXPECT_GE(g.marginTop, 15);
    EXPECT_GT(host.decoderLocks, 0);  // the size handler takes the decoder lock after the player lock

    player->SetZoomMode(1);
    EXPECT_EQ(player->GetGeometry().zoom, 1.0);
    EXPECT_EQ(player->GetGeometry().viewWidth, std::max(client.x, 100));
    EXPECT_LE(player->GetGeometry().scrollX + player->GetGeometry().viewWidth, 1920);
    // The same mode again does nothing: no relayout.
    const int locks = host.decoderLocks;
    player->SetZoomMode(1);
    EXPECT_EQ(host.decoderLocks, locks);
}

TEST_F(PlayerViewTest, FramesAreCopiedOncePerChangeAndDetectedUnlessExporting) {
    AttachVideo();
    host.MakeMasker(320, 240, nullptr);  // a detector without a model: every detection fails
    host.failDetection = false;
    player->SetCurrentFrame(0);
    player->SetCurrentFrame(0);
    EXPECT_EQ(host.processCalls, 2);
    picture[0] = 77;
    player->SetCurrentFrame(5);
    EXPECT_EQ(player->sourceBuffer[0], 77);
    picture[0] = 78;
    player->SetCurrentFrame(5);
    EXPECT_EQ(player->sourceBuffer[0], 77);  // the same frame is not taken again
    EXPECT_EQ(host.processCalls, 3);
    player->exporting = true;
    picture[0] = 79;
    player->SetCurrentFrame(6);
    EXPECT_EQ(player->sourceBuffer[0], 79);
    EXPECT_EQ(host.processCalls, 3);
    player->exporting = false;

    // A dispatcher holding the player lock around its decode copies through CopyFrameLocked.
    {
        PlayerLockGuard guard(player->GetLock());
        picture[0] = 80;
        EXPECT_TRUE(player->CopyFrameLocked(7, guard));
    }
    player->FinishFrameChange();
    EXPECT_EQ(player->sourceBuffer[0], 80);
    EXPECT_EQ(host.processCalls, 4);
}

TEST_F(PlayerViewTest, PlaybackWorkerFeedsFramesWhileTheWindowPaints) {
    AttachVideo();
    host.MakeMasker(320, 240, nullptr);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 1; i <= 40; ++i) {
            picture[0] = static_cast<unsigned char>(i);
            player->SetCurrentFrame(i);  // copies under the player lock, updates the masks
        }
        done = true;
    });
    // The GUI thread keeps painting (it takes the same lock) until the worker is through.
    for (int i = 0; i < 500 && !done; ++i) {
        player->Refresh();
        vptest::Pump(5);
    }
    worker.join();
    vptest::Pump(50);  // the repaints the worker asked for run here, on the GUI thread
    EXPECT_TRUE(done);
    EXPECT_EQ(player->currentFrame, 40);
    EXPECT_EQ(player->sourceBuffer[0], 40);
    EXPECT_EQ(host.processCalls, 40);
    ASSERT_TRUE(player->lock.try_lock());
    player->lock.unlock();
}

bool SamePixels(const wxImage& a, const wxImage& b) {
    return a.IsOk() && b.IsOk() && a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
           std::memcmp(a.GetData(), b.GetData(), static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

TEST(ScaleNearestToBitmap, GivesTheToolkitScalingsPixels) {
    const int w = 320, h = 240;
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>((i * 7919) >> 3);
    wxImage source(w, h, pixels.data(), true);
    struct Case {
        cv::Rect part;
        int width, height;
    };
    const Case cases[] = {
        {{0, 0, 320, 240}, 211, 157},  // shrink
        {{0, 0, 320, 240}, 517, 389},  // enlarge
        {{0, 0, 320, 240}, 160, 120},  // an even shrink (the toolkit averages)
        {{0, 0, 320, 240}, 320, 240},  // the same size
        {{37, 21, 150, 100}, 413, 277},  // a part of the frame, zoomed in
        {{0, 0, 320, 240}, 1, 1},
    };
    wxBitmap bitmap;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.part << " to " << c.width << "x" << c.height);
        const wxImage expected =
            source.GetSubImage(wxRect(c.part.x, c.part.y, c.part.width, c.part.height)).Scale(c.width, c.height, wxIMAGE_QUALITY_NORMAL);
        ScaleNearestToBitmap(pixels.data(), w, c.part, c.width, c.height, bitmap);
        EXPECT_TRUE(SamePixels(bitmap.ConvertToImage(), expected));
        // Once more into the same bitmap (it is reused).
        ScaleNearestToBitmap(pixels.data(), w, c.part, c.width, c.height, bitmap);
        EXPECT_TRUE(SamePixels(bitmap.ConvertToImage(), expected));
    }
}

TEST_F(PlayerViewTest, RenderingInTheDisplayBufferGivesTheEffectsPixels) {
    AttachVideo();
    host.MakeMasker(320, 240, nullptr);
    host.fakeFace = cv::Rect(90, 70, 80, 70);
    player->SetCurrentFrame(0);
    ASSERT_NE(player->effectMask, nullptr);
    for (int effect = 0; effect <= 2; ++effect) {
        SCOPED_TRACE(effect);
        host.effect = effect;
        // The effect laid over a copy of the source, as a separate matrix.
        cv::Mat expected(240, 320, CV_8UC3);
        BufferToMat(player->sourceBuffer, expected);
        RenderEffect(expected, *player->effectMask, effect, host.strength, host.feather);
        ASSERT_TRUE(player->Render());
        EXPECT_EQ(std::memcmp(player->displayBuffer, expected.data, expected.total() * 3), 0);
    }
}

TEST_F(PlayerViewTest, CachedPaintsShowWhatAFullPaintShows) {
    AttachVideo();
    host.MakeMasker(320, 240, nullptr);
    host.fakeFace = cv::Rect(100, 80, 60, 60);
    host.effect = 1;
    player->SetCurrentFrame(0);
    ASSERT_NE(player->effectMask, nullptr);
    // What a paint shows, and what a paint that makes everything again shows.
    auto check = [&](const std::string& name) {
        const wxImage cached = Painted(player, name);
        player->newContent = true;
        const wxImage full = Painted(player, name + "-full");
        EXPECT_TRUE(SamePixels(cached, full)) << name;
        return cached;
    };
    const wxImage first = Painted(player, "paint-cache-first");
    // A repaint of the same frame neither renders nor scales again.
    const int renders = player->paintRenders, scales = player->paintScales;
    EXPECT_TRUE(SamePixels(Painted(player, "paint-cache-repaint"), first));
    EXPECT_EQ(player->paintRenders, renders);
    EXPECT_EQ(player->paintScales, scales);
    EXPECT_TRUE(SamePixels(check("paint-cache-again"), first));

    // A new frame: the new picture shows.
    for (size_t i = 0; i < picture.size(); i += 3) picture[i] = static_cast<unsigned char>(255 - picture[i]);
    player->SetCurrentFrame(1);
    const wxImage second = check("paint-cache-frame");
    EXPECT_FALSE(SamePixels(second, first));
    // Another effect on the same frame.
    host.effect = 2;
    const wxImage pixelated = check("paint-cache-effect");
    EXPECT_FALSE(SamePixels(pixelated, second));
    // Another zoom: scaled again, not rendered again.
    player->SetZoomMode(1);
    const int rendersBeforeZoom = player->paintRenders, scalesBeforeZoom = player->paintScales;
    const wxImage oneToOne = Painted(player, "paint-cache-zoom");
    EXPECT_EQ(player->paintRenders, rendersBeforeZoom);
    EXPECT_EQ(player->paintScales, scalesBeforeZoom + 1);
    EXPECT_TRUE(SamePixels(check("paint-cache-zoom"), oneToOne));
    EXPECT_FALSE(SamePixels(oneToOne, pixelated));
    // Another size.
    player->SetZoomMode(0);
    frame->SetClientSize(700, 500);
    vptest::Pump(100);
    player->SetSize(frame->GetClientSize());
    player->Relayout();
    const wxImage resized = check("paint-cache-resized");
    EXPECT_NE(resized.GetWidth(), pixelated.GetWidth());
}

// While an export runs (or a range tool works) nothing is rendered, but a paint still draws the
// window: the picture last shown, at its place, never whatever the paint buffer held before.
TEST_F(PlayerViewTest, APaintDuringAnExportShowsThePictureLastShown) {
    AttachVideo(1280, 720);
    host.MakeMasker(1280, 720, nullptr);
    host.fakeFace = cv::Rect(500, 300, 120, 120);
    player->SetCurrentFrame(0);
    const wxImage shown = Painted(player, "paint-before-export");
    const wxSize client = player->GetClientSize();
    for (bool* flag : {&player->exporting, &player->toolBusy}) {
        *flag = true;
        // A frame of the export arrives; nothing is rendered for it.
        for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<unsigned char>(255 - picture[i]);
        player->SetCurrentFrame(flag == &player->exporting ? 9 : 10);
        // The paint buffer holds something else before the paint (as a toolkit paint buffer may).
        wxBitmap bitmap(client.x, client.y, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxGREEN_BRUSH);
            dc.Clear();
            const int renders = player->paintRenders;
            player->PaintView(dc, client);
            EXPECT_EQ(player->paintRenders, renders);
        }
        EXPECT_TRUE(SamePixels(bitmap.ConvertToImage(), shown)) << (flag == &player->exporting ? "exporting" : "tool busy");
        *flag = false;
    }
}

TEST_F(PlayerViewTest, LargeStillImageArrivesAtTheSizeLimit) {
    vptest::TempDir dir;
    const std::string path = dir.file("big.jpg");
    ASSERT_TRUE(cv::imwrite(path, cv::Mat(3000, 4000, CV_8UC3, cv::Scalar(10, 120, 200))));
    player->SetCurrentFrame(3);  // no media: nothing to copy, nothing happens
    EXPECT_EQ(player->sourceBuffer, nullptr);
    player->SetSourceKind(1);
    EXPECT_FALSE(player->LoadImage(dir.file("missing.jpg")));
    EXPECT_FALSE(player->imageLoaded);
    ASSERT_TRUE(player->LoadImage(path));
    EXPECT_EQ(player->width, 2560);
    EXPECT_EQ(player->height, 1920);
    EXPECT_EQ(player->exportSettings.outWidth, 2560);
    EXPECT_EQ(player->frameMat.size(), cv::Size(2560, 1920));
    EXPECT_EQ(player->displayImage->GetWidth(), 2560);
    EXPECT_NEAR(player->sourceBuffer[0], 200, 2);  // red first: the picture arrives as RGB
    EXPECT_EQ(VertexList::s_frameWidth, 2560);
    EXPECT_TRUE(player->imageLoaded);
    EXPECT_TRUE(player->newContent);
}

TEST_F(PlayerViewTest, ReleasingTheBuffersResetsTheExportRange) {
    AttachVideo();
    player->ReleaseFrameBuffers();
    EXPECT_EQ(player->exportSettings.startFrame, 1);
    EXPECT_EQ(player->exportSettings.endFrame, 0);
    EXPECT_EQ(player->exportSettings.frameCount, 0);
    EXPECT_EQ(player->sourceBuffer, nullptr);
    EXPECT_EQ(player->displayBuffer, nullptr);
    EXPECT_EQ(player->effectMask, nullptr);
    EXPECT_FALSE(player->videoLoaded);
}

TEST_F(PlayerViewTest, BlurredFaceIsPaintedFittedToTheWindow) {
    VP_REQUIRE_FILE(vptest::FacePhoto("selfie-1.jpg"));
    FaceDetector* detector = ptest::SharedDetector();
    if (!detector) GTEST_SKIP() << "detector model absent";
    player->SetSourceKind(1);
    ASSERT_TRUE(player->LoadImage(vptest::FacePhoto("selfie-1.jpg")));
    host.MakeMasker(player->width, player->height, detector);
    host.effect = 1;
    host.strength = 4;
    player->Relayout();
    player->UpdateMasks();
    const wxImage shot = Painted(player, "player-blurred-face");
    const int paints = player->paintCount;
    const wxImage screen = ScreenShot(player, "player-blurred-face-screen");
    EXPECT_GT(player->paintCount, paints);
    const ViewGeometry& g = player->GetGeometry();
    ASSERT_GT(g.viewWidth, 0);
    // The pixel at the view's centre is the rendered frame's pixel under it (nearest neighbour).
    const int sx = g.marginLeft + g.viewWidth / 2, sy = g.marginTop + g.viewHeight / 2;
    const int fx = static_cast<int>(static_cast<long long>(g.viewWidth / 2) * player->width / g.viewWidth);
    const int fy = static_cast<int>(static_cast<long long>(g.viewHeight / 2) * player->height / g.viewHeight);
    bool found = false;  // the scaler may round the source position either way
    for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) {
            const unsigned char* p = player->displayBuffer + (static_cast<size_t>(fy + dy) * player->width + fx + dx) * 3;
            found = Near(wxColour(shot.GetRed(sx, sy), shot.GetGreen(sx, sy), shot.GetBlue(sx, sy)), p[0], p[1], p[2], 3);
        }
    EXPECT_TRUE(found);
    // The window on the screen shows what the paint composed.
    if (screen.IsOk() && screen.GetWidth() == shot.GetWidth()) {
        int differing = 0;
        for (int y = 0; y < shot.GetHeight(); y += 7)
            for (int x = 0; x < shot.GetWidth(); x += 7)
                if (!Near(wxColour(screen.GetRed(x, y), screen.GetGreen(x, y), screen.GetBlue(x, y)), shot.GetRed(x, y),
                          shot.GetGreen(x, y), shot.GetBlue(x, y), 3))
                    ++differing;
        EXPECT_EQ(differing, 0);
    }
    const wxColour dark = GetThemeColor(DARK_BACKGROUND_COLOR);
    EXPECT_TRUE(Near(wxColour(shot.GetRed(3, 3), shot.GetGreen(3, 3), shot.GetBlue(3, 3)), dark.Red(), dark.Green(), dark.Blue()));
}

TEST_F(PlayerViewTest, ToolCommandsAndCursors) {
    EXPECT_FALSE(player->aiRefinement);
    player->HandleCommand(TOOL_PAINT_BRUSH);  // no media: the arrow
    EXPECT_EQ(player->shownCursor, -1);
    AttachVideo();
    struct Case { int id; int tool; int previous; int cursor; } cases[] = {
        {TOOL_PAINT_BRUSH, TOOL_PAINT_BRUSH, TOOL_PAINT_BRUSH, CURSOR_PAINT_BRUSH},
        {TOOL_DETECT, TOOL_DETECT, TOOL_PAINT_BRUSH, CURSOR_DETECT},
        {TOOL_MAGIC_WAND, TOOL_MAGIC_WAND, TOOL_DETECT, CURSOR_MAGIC_WAND},
        {TOOL_126, 126, TOOL_MAGIC_WAND, CURSOR_MAGIC_WAND},  // no cursor of its own: unchanged
        {TOOL_ELLIPSE, TOOL_ELLIPSE, 126, CURSOR_ELLIPSE},
    };
    for (const Case& c : cases) {
        player->HandleCommand(c.id);
        EXPECT_EQ(player->currentTool, c.tool) << c.id;
        EXPECT_EQ(player->previousTool, c.previous) << c.id;
        EXPECT_EQ(player->shownCursor, c.cursor) << c.id;
    }
    host.playing = true;
    player->HandleCommand(5);
    EXPECT_EQ(player->shownCursor, -1);
    host.playing = false;
    player->HandleCommand(TOOL_DETECT);

    // Without a layer panel and a current shape, the editing keys only update the cursor.
    for (int id : {7, 101, 102, 103, 6, 8, 0, 1, 2, 4, 100, 131, 132, 999}) {
        player->HandleCommand(id);
        EXPECT_EQ(player->clipboardList, nullptr) << id;
        EXPECT_EQ(player->currentTool, TOOL_DETECT) << id;
        EXPECT_EQ(player->shownCursor, CURSOR_DETECT) << id;
    }
    // Command 8 always goes to the dispatcher as 6.
    int sent6 = 0;
    for (auto& d : host.dispatched)
        if (d.first == EVT_MASK_LIST) ++sent6;
    EXPECT_EQ(sent6, 1);

    // Ctrl+C with a current shape copies it into the player's clipboard.
    VertexList shape;
    shape.Vertices() = {Vertex{1, 1}, Vertex{10, 1}, Vertex{10, 10}};
    player->currentList = &shape;
    player->HandleCommand(101);
    ASSERT_NE(player->clipboardList, nullptr);
    EXPECT_EQ(player->clipboardList->GetCount(), 3u);
    player->currentList = nullptr;

    // The event table routes a toggle event to the handler.
    wxCommandEvent toggle(wxEVT_TOGGLEBUTTON, TOOL_RECTANGLE);
    player->GetEventHandler()->ProcessEvent(toggle);
    EXPECT_EQ(player->currentTool, TOOL_RECTANGLE);
    EXPECT_EQ(player->shownCursor, CURSOR_RECTANGLE);
}

TEST_F(PlayerViewTest, SettersAndDispatchedCommands) {
    player->SetSimplifyLevel(1);
    EXPECT_EQ(player->simplifyTolerance, 19.803030014038086f);
    EXPECT_EQ(VertexList::s_simplifyEpsilon, 19.803030014038086f);
    player->SetSimplifyLevel(100);
    EXPECT_EQ(player->simplifyTolerance, 0.30303001403808594f);
    player->SetSimplifyLevel(94);

    player->GoToFrameWithAiUpdate(12);
    ASSERT_FALSE(host.dispatched.empty());
    EXPECT_EQ(host.dispatched.back().first, EVT_GET_RANDOM_FRAME_WITH_AI_UPDATE);
    EXPECT_EQ(host.dispatched.back().second.frameIndex, 12);

    EXPECT_EQ(Player::ConstrainToDiagonal({10, 10}, {20, 5}), cv::Point(20, 0));
    EXPECT_EQ(Player::ConstrainToDiagonal({10, 10}, {20, 25}), cv::Point(20, 20));
    unsigned char rgb[3];
    for (int i = 0; i < 50; ++i) {
        Player::RandomColour(rgb);
        EXPECT_GE(rgb[0], 1);
    }
    // The layer editor stays inert without the layer model.
    EXPECT_EQ(player->PasteMask(nullptr), nullptr);
    player->GrowMasksInRange();
    EXPECT_FALSE(player->SelectionHasShape());
    EXPECT_TRUE(player->SimplifyCurrent(nullptr, 1.0f));
}

TEST(ToolCursors, SizesAndHotSpotsOfTheTable) {
    struct Case { int id; int size; int hx, hy; } cases[] = {
        {CURSOR_PAINT_BRUSH, 31, 15, 15}, {CURSOR_ADD_VERTEX, 32, 13, 13}, {CURSOR_MOVE_VERTEX, 32, 13, 13},
        {CURSOR_ROTATE, 32, 16, 16},      {CURSOR_CROSS, 31, 14, 15},      {CURSOR_MOVE_MASK, 32, 15, 16},
        {CURSOR_MAGIC_WAND, 32, 10, 10},  {CURSOR_DETECT, 32, 10, 5},      {CURSOR_RECTANGLE, 32, 0, 0},
        {CURSOR_ELLIPSE, 32, 0, 0},       {CURSOR_HAND, 32, 16, 16},       {CURSOR_SHOW_FACE, 32, 10, 5},
    };
    wxImage sheet(12 * 34, 34);
    sheet.SetRGB(wxRect(0, 0, 12 * 34, 34), 128, 128, 128);
    int column = 0;
    for (const Case& c : cases) {
        const wxImage image = MakeToolCursorImage(c.id);
        ASSERT_TRUE(image.IsOk()) << GetToolCursorInfo(c.id).name;
        EXPECT_EQ(image.GetWidth(), c.size);
        EXPECT_EQ(image.GetHeight(), c.size);
        EXPECT_EQ(image.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_X), c.hx);
        EXPECT_EQ(image.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_Y), c.hy);
        EXPECT_TRUE(MakeToolCursor(c.id).IsOk());
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x)
                if (image.GetAlpha(x, y) > 0)
                    sheet.SetRGB(column * 34 + 1 + x, 1 + y, image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
        ++column;
    }
    sheet.Rescale(sheet.GetWidth() * 3, sheet.GetHeight() * 3, wxIMAGE_QUALITY_NORMAL);
    sheet.SaveFile(vptest::ArtifactDir() + "/player-cursors.png", wxBITMAP_TYPE_PNG);
    EXPECT_FALSE(MakeToolCursorImage(CURSOR_ERASER).IsOk());
    EXPECT_FALSE(MakeToolCursor(CURSOR_UPDATE_BRUSH).IsOk());
}

}  // namespace
