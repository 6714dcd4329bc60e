// The frame counter and the picture on the screen during playback and while stepping or seeking
// with the toolbar: a clip whose every frame is a flat colour of its own plays (or is stepped or
// sought through) while another thread takes screenshots (the X server's own pixels, one capture
// holding the picture, the counters and the whole toolbar strip) at random moments; each
// screenshot's picture and counter must name the same frame, and the toolbar must be drawn in it
// (neither black nor missing). The references are taken paused, frame by frame.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtk/gtk.h>
#include <wx/image.h>
#include <wx/thread.h>

#include "app/shortcuts.h"
#include "controls/slider.h"
#include "main_frame_gui_support.h"
#include "platform/child_process.h"

namespace {

using mwtest::Pump;
using mwtest::PumpUntil;

constexpr int kFrames = 50;

// A 1280 x 720 clip at 25 fps, frame n a flat colour that depends on n.
bool MakeColourClip(const std::string& ffmpeg, const std::string& path, std::string* error) {
    const std::string filter =
        "geq=r='mod(N*67,200)+30':g='mod(N*29+100,200)+30':b='mod(N*151+50,200)+30',scale=1280:720:flags=neighbor";
    ProcessResult made = RunProcess({ffmpeg, "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                                     "color=c=black:s=64x36:r=25", "-vf", filter, "-frames:v",
                                     std::to_string(kFrames), "-c:v", "libx264", "-preset", "veryfast", "-g", "10",
                                     "-pix_fmt", "yuv420p", "-y", path});
    if (!made.ok()) *error = made.error;
    return made.ok() && vptest::FileExists(path);
}

// One screenshot of a screen rectangle through the screen grabber, into `path`.
bool Grab(const std::string& import, const wxRect& r, const std::string& path) {
    const std::string crop = std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
                             "+" + std::to_string(r.y);
    return RunProcess({import, "-window", "root", "-crop", crop, path}).ok();
}

// The pixels of `part` of an image, as bytes (for exact comparison).
std::string Bytes(const wxImage& image, const wxRect& part) {
    return std::string(reinterpret_cast<const char*>(image.GetSubImage(part).GetData()),
                       static_cast<size_t>(part.width) * part.height * 3);
}

struct Colour {
    int r = 0, g = 0, b = 0;
};
Colour At(const wxImage& image, wxPoint p) { return {image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y)}; }
int Distance(const Colour& a, const Colour& c) { return std::abs(a.r - c.r) + std::abs(a.g - c.g) + std::abs(a.b - c.b); }
bool operator<(const Colour& a, const Colour& c) { return std::tie(a.r, a.g, a.b) < std::tie(c.r, c.g, c.b); }

// The share of the pixels of `part` that are exactly `colour`.
double Share(const wxImage& image, const wxRect& part, const Colour& colour) {
    long same = 0;
    for (int y = part.y; y < part.GetBottom() + 1; ++y)
        for (int x = part.x; x < part.GetRight() + 1; ++x) same += Distance(At(image, wxPoint(x, y)), colour) == 0;
    return static_cast<double>(same) / (static_cast<double>(part.width) * part.height);
}

Colour MostCommonColour(const wxImage& image, const wxRect& part) {
    std::map<Colour, long> counts;
    for (int y = part.y; y < part.GetBottom() + 1; ++y)
        for (int x = part.x; x < part.GetRight() + 1; ++x) ++counts[At(image, wxPoint(x, y))];
    auto most = counts.begin();
    for (auto c = counts.begin(); c != counts.end(); ++c)
        if (c->second > most->second) most = c;
    return most->first;
}

// Where the screenshots look (a point of the picture and the seconds and hundredths counters, in
// one capture), the references of every frame taken paused, the screenshots taken at random
// moments from another thread, and the verdict over them.
// The main window's player host, with a screenshot taken on every face detection run on the GUI
// thread (the screen then shows what was painted before the detection).
class GrabbingHost : public PlayerHost {
public:
    GrabbingHost(PlayerHost* real, std::function<void()> grab) : real_(real), grab_(std::move(grab)) {}
    void Dispatch(int id, PlayerCommand* data) override { real_->Dispatch(id, data); }
    AIFaceMasker* GetFaceMasker() override { return real_->GetFaceMasker(); }
    bool ProcessFrame(AIFaceMasker& masker, const cv::Mat& frame) override {
        if (wxThread::IsMain() && grab_) grab_();
        return real_->ProcessFrame(masker, frame);
    }
    int GetEffectIndex() override { return real_->GetEffectIndex(); }
    int GetStrength() override { return real_->GetStrength(); }
    int GetFeather() override { return real_->GetFeather(); }
    int GetPadding() override { return real_->GetPadding(); }
    void LockDecoder() override { real_->LockDecoder(); }
    void UnlockDecoder() override { real_->UnlockDecoder(); }
    bool IsPlaying() override { return real_->IsPlaying(); }
    int GetTrackingBaseFrame() override { return real_->GetTrackingBaseFrame(); }
    void ReportDetectionFailure(const wxString& text) override { real_->ReportDetectionFailure(text); }

private:
    PlayerHost* real_;
    std::function<void()> grab_;
};

class PlayerCounterTest : public mwtest::FrameTest {
protected:
    // Opens the colour clip and takes the references (a fatal failure when it cannot).
    void OpenAndTakeReferences() {
        const std::string ffmpeg = FindTool("ffmpeg");
        import = FindTool("import");
        ASSERT_FALSE(ffmpeg.empty() || import.empty()) << "needs ffmpeg and the screen grabber import";
        const std::string clip = home.file("colours.mp4");
        std::string error;
        ASSERT_TRUE(MakeColourClip(ffmpeg, clip, &error)) << error;
        ASSERT_TRUE(frame->OpenMedia(wxString::FromUTF8(clip), 0));
        ASSERT_EQ(frame->GetFrameCount(), kFrames);
        frame->Raise();
        Pump(300);

        Player* player = frame->player;
        VideoToolbar* toolbar = Toolbar();
        const ViewGeometry& g = player->GetGeometry();
        const wxRect seconds = toolbar->GetSecondsCounter()->GetScreenRect();
        const wxRect hundredths = toolbar->GetHundredthsCounter()->GetScreenRect();
        const wxRect counters = seconds.Union(hundredths);
        const wxPoint origin = player->GetScreenPosition();
        const int pictureX = std::min(std::max(counters.x + counters.width / 2, origin.x + g.marginLeft + 4),
                                      origin.x + g.marginLeft + g.viewWidth - 5);
        const wxPoint picture(pictureX, origin.y + g.marginTop + g.viewHeight - 6);
        const wxRect strip = toolbar->GetScreenRect();
        region = counters.Union(wxRect(picture, wxSize(1, 1))).Union(strip);
        counterPart = wxRect(counters.GetPosition() - region.GetPosition(), counters.GetSize());
        stripPart = wxRect(strip.GetPosition() - region.GetPosition(), strip.GetSize());
        picturePoint = picture - region.GetPosition();
        ASSERT_GT(counters.width, 0);
        ASSERT_GT(strip.width, 0);

        pictureOf.assign(kFrames, Colour());
        for (int n = 0; n < kFrames; ++n) {
            CommandData data;
            data.frame = n;
            frame->Dispatch(EVT_GET_RANDOM_FRAME_WITH_AI_UPDATE, &data);
            ASSERT_TRUE(PumpUntil([&] { return player->renderedFrame == n; }));
            Pump(40);
            const std::string path = home.file("reference.png");
            ASSERT_TRUE(Grab(import, region, path));
            wxImage shot(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
            ASSERT_TRUE(shot.IsOk());
            pictureOf[n] = At(shot, picturePoint);
            counterOf[Bytes(shot, counterPart)] = n;
            if (n == 0) stripBackground = MostCommonColour(shot, stripPart);
            const double share = Share(shot, stripPart, stripBackground);
            stripShare = n == 0 ? share : std::min(stripShare, share);
            stripContent = n == 0 ? 1 - share : std::min(stripContent, 1 - share);
        }
        ASSERT_EQ(counterOf.size(), static_cast<size_t>(kFrames)) << "the counters of two frames look alike";
        ASSERT_GT(stripShare, 0.3) << "the toolbar's own background is most of its strip";
        ASSERT_GT(stripContent, 0.02) << "the toolbar's buttons, counters and slider are drawn over it";
    }

    void StartSampling() {
        sampling = true;
        sampler = std::thread([this] {
            std::mt19937 random(5);
            for (int i = 0; sampling; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(random() % 25));
                const std::string path = home.file("sample-" + std::to_string(i) + ".png");
                if (Grab(import, region, path)) AddSample(path);
            }
        });
    }

    void AddSample(const std::string& path) {
        std::lock_guard<std::mutex> guard(samplesLock);
        samples.push_back(path);
    }

    // Stops the sampling and checks that every screenshot shows the toolbar drawn and, where its
    // counters are readable, the picture of the frame they name; at least `least` are readable.
    void StopSamplingAndJudge(int least) {
        sampling = false;
        if (sampler.joinable()) sampler.join();
        int read = 0, disagree = 0, blank = 0, shots = 0;
        std::string detail, blankDetail;
        for (const std::string& path : samples) {
            wxImage shot(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
            if (!shot.IsOk()) continue;
            ++shots;
            // The toolbar strip is drawn in every screenshot: its background and what is drawn over
            // it (buttons, counters, slider) cover about as much of it as in the references. A
            // strip gone black shows little background; a toolbar not drawn leaves only background.
            const double share = Share(shot, stripPart, stripBackground);
            if ((share < stripShare / 2 || 1 - share < stripContent / 2) && ++blank <= 5)
                blankDetail += " " + std::to_string(static_cast<int>(100 * share)) + "% background, " +
                               std::to_string(static_cast<int>(100 * Share(shot, stripPart, Colour()))) + "% black;";
            const auto counter = counterOf.find(Bytes(shot, counterPart));
            if (counter == counterOf.end()) continue;  // the counters are not ones of the references
            int best = 0;
            for (int n = 1; n < kFrames; ++n)
                if (Distance(At(shot, picturePoint), pictureOf[n]) < Distance(At(shot, picturePoint), pictureOf[best]))
                    best = n;
            ++read;
            if (best != counter->second && ++disagree <= 10)
                detail += " counter " + std::to_string(counter->second + 1) + " over frame " + std::to_string(best + 1) +
                          ";";
        }
        EXPECT_GE(read, least) << "of " << samples.size() << " screenshots";
        EXPECT_EQ(disagree, 0) << "of " << read << " screenshots:" << detail;
        EXPECT_EQ(blank, 0) << "of " << shots << " screenshots the toolbar was black or not drawn (reference: "
                            << static_cast<int>(100 * stripShare) << "% background):" << blankDetail;
    }

    // Opens the clip, then runs `go` with a function that posts one step or seek and waits for
    // its frame; judges the screenshots at the end.
    void Run(const std::function<void(const std::function<void(wxEvent&, int)>&)>& go) {
        ASSERT_NO_FATAL_FAILURE(OpenAndTakeReferences());
        Player* player = frame->player;
        VideoToolbar* toolbar = Toolbar();
        CommandData first;
        first.frame = 0;
        frame->Dispatch(EVT_GET_RANDOM_FRAME_WITH_AI_UPDATE, &first);
        ASSERT_TRUE(PumpUntil([&] { return player->renderedFrame == 0; }));
        PlayerHost* real = player->host;
        int grabs = 0;
        GrabbingHost grabbing(real, [&] {
            // What was painted so far reaches the X server (a detection blocks the GUI thread,
            // whose next event loop pass would send it).
            gdk_display_flush(gdk_display_get_default());
            const std::string path = home.file("detecting-" + std::to_string(grabs++) + ".png");
            if (Grab(import, region, path)) AddSample(path);
        });
        player->host = &grabbing;
        StartSampling();
        int moves = 0;
        go([&](wxEvent& event, int expected) {
            ++moves;
            wxPostEvent(toolbar, event);
            EXPECT_TRUE(PumpUntil([&] { return player->renderedFrame == expected; })) << "frame " << expected + 1;
            Pump(30);
        });
        player->host = real;
        EXPECT_GE(grabs, moves);
        StopSamplingAndJudge(moves);
    }

    std::string import;
    wxRect region, counterPart, stripPart;
    Colour stripBackground;
    double stripShare = 0, stripContent = 0;
    wxPoint picturePoint;
    std::vector<Colour> pictureOf;
    std::map<std::string, int> counterOf;
    std::atomic<bool> sampling{false};
    std::thread sampler;
    std::mutex samplesLock;
    std::vector<std::string> samples;
};

TEST_F(PlayerCounterTest, TheCounterAndThePictureOnTheScreenNameTheSameFrameDuringPlayback) {
    PTEST_REQUIRE_DETECTOR();
    if (FindTool("ffmpeg").empty() || FindTool("import").empty())
        GTEST_SKIP() << "needs ffmpeg and the screen grabber import";
    ASSERT_NO_FATAL_FAILURE(OpenAndTakeReferences());
    // Playback, three times through, with screenshots at random moments from another thread.
    StartSampling();
    for (int round = 0; round < 3; ++round) {
        CommandData first;
        first.frame = 0;
        frame->Dispatch(EVT_GET_RANDOM_FRAME_WITH_AI_UPDATE, &first);
        Pump(100);
        frame->Dispatch(EVT_PLAY_PAUSE, static_cast<const CommandData*>(nullptr));
        EXPECT_TRUE(frame->IsPlaying());
        EXPECT_TRUE(PumpUntil([&] { return !frame->IsPlaying(); }, 30000));
    }
    StopSamplingAndJudge(20);
}

// Paused, the toolbar's buttons step through the clip and its slider seeks (each click or move
// posted as the control posts it); the counters change in the paint that shows the frame's
// picture, never before it while the frame's faces are detected, and the toolbar stays drawn:
// screenshots at random moments and one at the start of every detection on the GUI thread.
TEST_F(PlayerCounterTest, TheCounterAndThePictureOnTheScreenNameTheSameFrameWhenSteppingWithTheButtons) {
    PTEST_REQUIRE_DETECTOR();
    if (FindTool("ffmpeg").empty() || FindTool("import").empty())
        GTEST_SKIP() << "needs ffmpeg and the screen grabber import";
    Run([&](const std::function<void(wxEvent&, int)>& post) {
        VideoToolbar* toolbar = Toolbar();
        auto click = [&](int id, int expected) {
            // The buttons follow the frame shown in the window's idle update, as the user sees them.
            wxWindow* button = id == ID_NEXT_FRAME ? static_cast<wxWindow*>(toolbar->GetNextButton())
                                                   : static_cast<wxWindow*>(toolbar->GetPreviousButton());
            EXPECT_TRUE(PumpUntil([&] { return button->IsEnabled(); }));
            wxCommandEvent event(wxEVT_BUTTON, id);
            post(event, expected);
        };
        for (int n = 1; n < kFrames; ++n) click(ID_NEXT_FRAME, n);
        for (int n = kFrames - 2; n >= kFrames - 20; --n) click(ID_PREVIOUS_FRAME, n);
    });
}

TEST_F(PlayerCounterTest, TheCounterAndThePictureOnTheScreenNameTheSameFrameWhenSeekingWithTheSlider) {
    PTEST_REQUIRE_DETECTOR();
    if (FindTool("ffmpeg").empty() || FindTool("import").empty())
        GTEST_SKIP() << "needs ffmpeg and the screen grabber import";
    Run([&](const std::function<void(wxEvent&, int)>& post) {
        MySlider* slider = Toolbar()->GetSeekSlider();
        std::mt19937 random(11);
        int shown = 0;
        for (int i = 0; i < 60; ++i) {
            int n = static_cast<int>(random() % kFrames);
            if (n == shown) n = (n + 1) % kFrames;
            // The slider moves, then reports the move, as a drag does.
            slider->SetValue(n + 1);
            wxCommandEvent event(wxEVT_SLIDER, VideoToolbar::kSeekSliderId);
            post(event, n);
            shown = n;
        }
    });
}

// The face count changes with the frame it counts: a clip of a face photo whose faces are covered
// in every other group of five frames plays; whenever the counters change, the face count shown
// beside them is the count of the frame shown, set in the same update (before the paint), and it is
// that frame's own: faces on the frames that show the photo, none on the covered ones (a frame
// given the faces of a frame detected on another lane has the count of the other group at a
// group's edge).
TEST_F(PlayerCounterTest, TheFaceCountChangesWithTheCountersOfItsFrame) {
    PTEST_REQUIRE_DETECTOR();
    const std::string ffmpeg = FindTool("ffmpeg");
    if (ffmpeg.empty()) GTEST_SKIP() << "needs ffmpeg";
    const std::string photo = vptest::FacePhoto("selfie-1.jpg");
    if (!vptest::FileExists(photo)) GTEST_SKIP() << "shared face photo absent, test skipped: " << photo;
    const std::string clip = home.file("faces.mp4");
    ProcessResult made = RunProcess({ffmpeg, "-nostdin", "-loglevel", "error", "-loop", "1", "-framerate", "25", "-i",
                                     photo, "-vf",
                                     "scale=640:-2,drawbox=x=0:y=0:w=iw:h=ih:color=black:t=fill:enable='lt(mod(n,10),5)'",
                                     "-frames:v", "40", "-c:v", "libx264", "-preset", "veryfast", "-g", "10",
                                     "-pix_fmt", "yuv420p", "-y", clip});
    ASSERT_TRUE(made.ok()) << made.error;
    ASSERT_TRUE(frame->OpenMedia(wxString::FromUTF8(clip), 0));
    Pump(200);
    Player* player = frame->player;
    int updates = 0, stale = 0, withFaces = 0, notItsOwn = 0;
    std::string detail;
    MyFrame::countersHook = [&](int shown) {
        if (player->currentFrame != shown) return;  // a seek's counters, before its frame arrives
        ++updates;
        const int faces = player->ShownFaceCount();
        withFaces += faces > 0;
        stale += frame->GetStatusText(2) != FacesText(faces);
        const bool covered = shown % 10 < 5;
        if ((faces > 0) == covered && ++notItsOwn <= 10)
            detail += " frame " + std::to_string(shown + 1) + " " + std::to_string(faces) + " faces;";
    };
    frame->Dispatch(EVT_PLAY_PAUSE, static_cast<const CommandData*>(nullptr));
    EXPECT_TRUE(PumpUntil([&] { return !frame->IsPlaying(); }, 30000));
    MyFrame::countersHook = nullptr;
    EXPECT_GE(updates, 30);
    EXPECT_GT(withFaces, 0);
    EXPECT_LT(withFaces, updates);
    EXPECT_EQ(stale, 0) << "of " << updates << " counter updates";
    EXPECT_EQ(notItsOwn, 0) << "of " << updates << " frames shown:" << detail;
}

}  // namespace
