// The video and image exports run end to end on generated clips: the player shows every frame
// with its mask and effect, ffmpeg encodes and muxes, ffprobe checks the result.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <atomic>

#include <signal.h>
#include <sstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/log.h>
#include <sys/stat.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include "app/export_tools.h"
#include "app/media_tools.h"
#include "dialogs/export_image_dialog.h"
#include "dialogs/export_video_dialog.h"
#include <wx/choice.h>
#include "app/player.h"
#include "platform/child_process.h"
#include "platform/folders.h"
#include "child_processes.h"
#include "clip_export_fixture.h"
#include "gui_support.h"
#include "player_test_support.h"
#include "test_support.h"

namespace {

using exporttest::ClipExportTest;
using exporttest::DecodeRgb;
using exporttest::Probe;

// Collects every message sent to the toolkit's log while it is the active target.
class LogCapture : public wxLog {
public:
    LogCapture() : previous(wxLog::SetActiveTarget(this)) {}
    ~LogCapture() override { wxLog::SetActiveTarget(previous); }
    std::vector<wxString> lines;

protected:
    void DoLogRecord(wxLogLevel, const wxString& msg, const wxLogRecordInfo&) override { lines.push_back(msg); }

private:
    wxLog* previous;
};

class ExportE2E : public ClipExportTest {
protected:
    // Opens a clip as the main window would: frames, size, rate and the extracted audio track.
    void Open(const std::string& clip, bool withAudio) {
        ASSERT_NO_FATAL_FAILURE(OpenClip(clip, 16, "export"));
        const int w = host.frames[0].cols, h = host.frames[0].rows;
        ExportEnvironment& e = player->GetExportEnvironment();
        if (withAudio) {
            // The track extracted as the opening does (the clips' audio is AAC).
            const std::string track = AudioFilePath(std::string(userFolder.utf8_str()), AudioFileExtension("aac"));
            audio = wxString::FromUTF8(track);
            const ProcessResult r = RunProcess(AudioExtractCommand("ffmpeg", clip, track));
            ASSERT_TRUE(r.ok()) << r.error;
            e.audioPath = audio;
        }
        player->exportSettings.srcWidth = w;
        player->exportSettings.srcHeight = h;
        player->exportSettings.outWidth = w;
        player->exportSettings.outHeight = h;
        player->exportSettings.scale = 1.0f;
        player->exportSettings.cropOn = false;
    }

    std::string Out(const std::string& name) const { return outDir.file(name); }
    int FrameCount(const std::string& file) {
        return std::atoi(Probe({"-count_frames", "-select_streams", "v:0", "-show_entries", "stream=nb_read_frames",
                                "-of", "csv=p=0", file})
                             .c_str());
    }
    std::string Size(const std::string& file) {
        return Probe({"-select_streams", "v:0", "-show_entries", "stream=width,height", "-of", "csv=s=x:p=0", file});
    }
    std::string AudioCodec(const std::string& file) {
        return Probe({"-select_streams", "a:0", "-show_entries", "stream=codec_name", "-of", "csv=p=0", file});
    }
    double Duration(const std::string& file) {
        return std::atof(Probe({"-show_entries", "format=duration", "-of", "csv=p=0", file}).c_str());
    }
    int ExportFiles() {
        wxArrayString names;
        wxDir::GetAllFiles(userFolder, &names, "_plovex_image_*", wxDIR_FILES);
        return static_cast<int>(names.size());
    }

    wxString audio;
};

TEST_F(ExportE2E, ContainersWithAudio) {
    const std::string clip = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(clip);
    Open(clip, true);
    const int frames = static_cast<int>(host.frames.size());
    for (const char* name : {"out.mp4", "out.MOV", "out.mkv", "out.AVI"}) {
        SCOPED_TRACE(name);
        messages.clear();
        const std::string path = Out(name);
        ASSERT_EQ(player->ExportFrames(wxString::FromUTF8(path)), 0) << (messages.empty() ? "" : messages[0]);
        EXPECT_TRUE(messages.empty()) << messages[0];
        EXPECT_EQ(FrameCount(path), frames);
        EXPECT_EQ(Size(path), "320x240");
        EXPECT_EQ(AudioCodec(path), "aac");
        EXPECT_NEAR(Duration(path), 2.0, 0.15);
        EXPECT_EQ(ExportFiles(), 0) << "the numbered frames are removed";
    }
    EXPECT_EQ(percents.back(), 100);
    EXPECT_FALSE(player->exporting);
    EXPECT_EQ(host.shown.back(), 0) << "the frame shown before the export is shown again";
}

// The exported streams start and last as the source's: the AAC track keeps its encoder priming
// on the way through the extracted file (a bare ADTS file would lose it and start 1024 samples late).
TEST_F(ExportE2E, StreamsKeepTheSourceStartAndDuration) {
    const std::string clip = home.file("aac_source.mp4");
    const ProcessResult made = RunProcess({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                           "testsrc=size=160x120:rate=25", "-f", "lavfi", "-i",
                                           "sine=frequency=440:sample_rate=48000", "-t", "2", "-c:v", "libx264",
                                           "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", clip});
    ASSERT_TRUE(made.ok()) << made.error;
    Open(clip, true);
    // start_time and duration of one stream, in seconds.
    auto times = [](const std::string& file, const char* stream) {
        const std::string line = Probe({"-select_streams", stream, "-show_entries", "stream=start_time,duration", "-of",
                                        "csv=p=0", file});
        std::pair<double, double> t{-1.0, -1.0};
        std::sscanf(line.c_str(), "%lf,%lf", &t.first, &t.second);
        return t;
    };
    for (const char* name : {"timed.mp4", "timed.mov"}) {
        SCOPED_TRACE(name);
        const std::string path = Out(name);
        ASSERT_EQ(player->ExportFrames(wxString::FromUTF8(path)), 0) << (messages.empty() ? "" : messages[0]);
        for (const char* stream : {"v:0", "a:0"}) {
            SCOPED_TRACE(stream);
            const auto source = times(clip, stream), exported = times(path, stream);
            ASSERT_GT(source.second, 1.9);
            EXPECT_NEAR(exported.first, source.first, 0.001);
            EXPECT_NEAR(exported.second, source.second, 0.001);
        }
        EXPECT_NEAR(Duration(path), Duration(clip), 0.001);
    }
}

TEST_F(ExportE2E, PartOfTheRangeCutsTheAudioAndScales) {
    const std::string clip = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(clip);
    Open(clip, true);
    player->exportSettings.startFrame = 11;
    player->exportSettings.endFrame = 35;  // 25 frames: one second
    player->exportSettings.outWidth = 160;
    player->exportSettings.outHeight = 120;
    player->exportSettings.scale = 2.0f;
    const std::string path = Out("part.mkv");
    ASSERT_EQ(player->ExportFrames(wxString::FromUTF8(path)), 0);
    EXPECT_EQ(FrameCount(path), 25);
    EXPECT_EQ(Size(path), "160x120");
    EXPECT_EQ(AudioCodec(path), "aac");
    EXPECT_NEAR(Duration(path), 1.0, 0.15);
}

TEST_F(ExportE2E, ClipWithoutAudio) {
    const std::string clip = vptest::Fixture("h264_noaudio.mp4");
    VP_REQUIRE_FILE(clip);
    Open(clip, false);
    const std::string path = Out("silent.mp4");
    ASSERT_EQ(player->ExportFrames(wxString::FromUTF8(path)), 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(FrameCount(path), static_cast<int>(host.frames.size()));
    EXPECT_EQ(AudioCodec(path), "");
}

TEST_F(ExportE2E, AudioThatCannotBeMuxedIsReported) {
    const std::string clip = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(clip);
    Open(clip, false);
    // An audio file that is no audio: the mux fails, the video is written without and the user is told.
    const wxString bogus = userFolder + "/_plovex_video_2.aac";
    wxFFile(bogus, "w").Write("not audio at all");
    player->GetExportEnvironment().audioPath = bogus;
    const std::string path = Out("noaudio.mp4");
    ASSERT_EQ(player->ExportFrames(wxString::FromUTF8(path)), 0);
    EXPECT_EQ(AudioCodec(path), "");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].Find("no audio"), wxNOT_FOUND) << messages[0];
}

TEST_F(ExportE2E, FailuresLeaveTheOutputAlone) {
    const std::string clip = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(clip);
    Open(clip, true);
    const std::string existing = Out("existing.mp4");
    wxFFile(wxString::FromUTF8(existing), "w").Write("precious");
    auto unchanged = [&] {
        wxString text;
        wxFFile(wxString::FromUTF8(existing)).ReadAll(&text);
        return text == "precious";
    };

    {  // too short a range: said so, nothing written
        SCOPED_TRACE("short range");
        messages.clear();
        player->exportSettings.startFrame = 1;
        player->exportSettings.endFrame = 15;
        EXPECT_EQ(player->ExportFrames(wxString::FromUTF8(existing)), -1);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].Find("too short"), wxNOT_FOUND) << messages[0];
        EXPECT_TRUE(unchanged());
        player->exportSettings.endFrame = player->frameCount;
    }
    {  // ffmpeg missing
        SCOPED_TRACE("no ffmpeg");
        messages.clear();
        vptest::ScopedEnv path("PATH", home.path().c_str());
        if (FindTool("ffmpeg").empty()) {
            EXPECT_EQ(player->ExportFrames(wxString::FromUTF8(existing)), -1);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].Find("ffmpeg"), wxNOT_FOUND);
            EXPECT_TRUE(unchanged());
        }
    }
    {  // a folder that cannot be written, as root too: its path is a file
        SCOPED_TRACE("folder that is a file");
        messages.clear();
        const wxString notFolder = wxString::FromUTF8(outDir.file("not_a_folder"));
        wxFFile(notFolder, "w").Write("x");
        EXPECT_EQ(player->ExportFrames(notFolder + "/x.mp4"), 1);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].Find("cannot be written"), wxNOT_FOUND) << messages[0];
        EXPECT_NE(messages[0].Find(SystemErrorText(ENOTDIR)), wxNOT_FOUND) << messages[0];
        EXPECT_FALSE(wxFileName::Exists(notFolder + "/x.mp4"));
    }
    {  // a read-only file is refused whoever runs the program (root included) and stays as it was
        SCOPED_TRACE("read-only file");
        messages.clear();
        const std::string readOnly = Out("read_only.mp4");
        wxFFile(wxString::FromUTF8(readOnly), "w").Write("keep me");
        ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
        EXPECT_EQ(player->ExportFrames(wxString::FromUTF8(readOnly)), 1);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].Find("read-only"), wxNOT_FOUND) << messages[0];
        EXPECT_NE(messages[0].Find("Cannot create the file"), wxNOT_FOUND) << "the program's message is kept";
        wxString text;
        wxFFile(wxString::FromUTF8(readOnly)).ReadAll(&text);
        EXPECT_EQ(text, "keep me");
        chmod(readOnly.c_str(), 0644);
    }
    {  // the encoder cannot write its video: it says why, the output stays
        SCOPED_TRACE("encoder output blocked");
        messages.clear();
        const wxString blocker = ExportEncodedVideo(userFolder, "mp4");
        wxMkdir(blocker);  // a folder where the encoded video should go
        EXPECT_NE(player->ExportFrames(wxString::FromUTF8(existing)), 0);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].Find("could not be encoded"), wxNOT_FOUND) << messages[0];
        EXPECT_TRUE(unchanged());
        wxRmdir(blocker);
    }
    {  // cancel
        SCOPED_TRACE("cancel");
        messages.clear();
        cancelAt = 50;
        EXPECT_EQ(player->ExportFrames(wxString::FromUTF8(existing)), 1);
        EXPECT_TRUE(messages.empty());
        EXPECT_TRUE(unchanged());
        const std::string fresh = Out("fresh.mp4");
        EXPECT_EQ(player->ExportFrames(wxString::FromUTF8(fresh)), 1);
        EXPECT_FALSE(wxFileExists(wxString::FromUTF8(fresh))) << "no empty file is left behind";
        cancelAt = -1;
    }
    EXPECT_EQ(ExportFiles(), 0);
    EXPECT_FALSE(player->exporting);
}

TEST_F(ExportE2E, DetectionFailuresAreCounted) {
    const std::string clip = vptest::Fixture("h264_noaudio.mp4");
    VP_REQUIRE_FILE(clip);
    Open(clip, false);
    host.failDetection = true;
    const std::string path = Out("failed.mp4");
    ASSERT_EQ(player->ExportFrames(wxString::FromUTF8(path)), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].Find(wxString::Format("%d of the exported frames", static_cast<int>(host.frames.size()))),
              wxNOT_FOUND)
        << messages[0];
}

// The face clip exported with Blur and with Pixelate at the default settings: the detector finds
// no face above its threshold in the exported frames where the source had one.
TEST_F(ExportE2E, FacesAreHidden) {
    const std::string clip = vptest::Fixture("face_zoom.mp4");
    VP_REQUIRE_FILE(clip);
    detector = ptest::SharedDetector();
    if (!detector) GTEST_SKIP() << "detector model absent or not loadable";
    Open(clip, true);
    auto countFaces = [&](const std::vector<cv::Mat>& frames, std::vector<float>* best) {
        int withFace = 0;
        for (const cv::Mat& f : frames) {
            std::vector<FaceDetection> faces;
            EXPECT_TRUE(detector->Detect(f, faces));
            float top = 0.0f;
            for (const FaceDetection& d : faces) top = std::max(top, d.confidence);
            if (best) best->push_back(top);
            withFace += !faces.empty();
        }
        return withFace;
    };
    // Twenty frames of the zoom, as the range of the export.
    host.realDetection = true;
    player->exportSettings.startFrame = 16;
    player->exportSettings.endFrame = 35;
    const std::vector<cv::Mat> range(host.frames.begin() + 15, host.frames.begin() + 35);
    const int sourceFaces = countFaces(range, nullptr);
    ASSERT_GT(sourceFaces, 0);
    for (auto [effect, name] : {std::pair{1, "blur.mp4"}, {2, "pixelate.mp4"}}) {
        SCOPED_TRACE(name);
        host.effect = effect;
        const std::string path = Out(name);
        ASSERT_EQ(player->ExportFrames(wxString::FromUTF8(path)), 0);
        const std::vector<cv::Mat> exported = DecodeRgb(path);
        ASSERT_EQ(exported.size(), range.size());
        std::vector<float> best;
        const int left = countFaces(exported, &best);
        std::ostringstream scores;
        for (float s : best) scores << s << " ";
        EXPECT_EQ(left, 0) << "source frames with a face: " << sourceFaces << "; best scores after export: "
                           << scores.str();
        std::printf("[ figures  ] %s: %d of %zu source frames with a face; exported frames with one: %d\n", name,
                    sourceFaces, range.size(), left);
    }
}

// The overlapped export writes the same file, byte for byte, as the frame-by-frame path: each
// frame shown and rendered by the player, its raw pixels encoded and muxed. Its frames are the
// rendered frames, closely: at least as close as the frames of the former JPEG route.
TEST_F(ExportE2E, OverlappedExportEqualsTheFrameByFramePath) {
    const std::string clip = vptest::Fixture("h264_noaudio.mp4");
    VP_REQUIRE_FILE(clip);
    Open(clip, false);
    host.fakeFace = cv::Rect(60, 40, 120, 140);
    const int w = player->width, h = player->height, frames = static_cast<int>(host.frames.size());
    struct Case {
        const char* name;
        int effect;
        float scale;
        bool crop;
    } cases[] = {{"blur.mp4", 1, 1.0f, false}, {"pixelate.avi", 2, 2.0f, false}, {"check.mkv", 0, 1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.effect = c.effect;
        ExportSettings& s = player->exportSettings;
        s.scale = c.scale;
        s.outWidth = static_cast<int>(w / c.scale);
        s.outHeight = static_cast<int>(h / c.scale);
        s.cropOn = c.crop;
        if (c.crop) {
            s.outWidth = 200;
            s.cropPosition = 40;
        }
        const std::string path = Out(c.name);
        ASSERT_EQ(player->ExportFrames(wxString::FromUTF8(path)), 0) << (messages.empty() ? "" : messages[0]);

        // The frame-by-frame path: shown, rendered, sized; kept raw and as the JPEG files of before.
        const wxString folder = wxString::FromUTF8(outDir.file(std::string("ref_") + c.name));
        ASSERT_TRUE(wxMkdir(folder));
        const wxString raw = folder + "/frames.rgb";
        wxFFile rawFile(raw, "wb");
        std::vector<cv::Mat> rendered;
        for (int i = 0; i < frames; ++i) {
            player->GoToFrameWithAiUpdate(i);
            ASSERT_TRUE(player->Render());
            cv::Mat frame(h, w, CV_8UC3);
            std::memcpy(frame.data, player->displayBuffer, static_cast<size_t>(w) * h * 3);
            const cv::Mat rgb = ExportPictureRgb(frame, s, true).clone();
            ASSERT_TRUE(rgb.isContinuous());
            rawFile.Write(rgb.data, rgb.total() * 3);
            rendered.push_back(rgb);
            const cv::Mat picture = ExportPicture(player->displayBuffer, w, h, s, true);
            ASSERT_TRUE(cv::imwrite(std::string(ExportFrameFile(folder, i + 1).utf8_str()), picture,
                                    {cv::IMWRITE_JPEG_QUALITY, 95}));
        }
        rawFile.Close();
        const cv::Size size = rendered[0].size();
        ASSERT_EQ(size, ExportPictureSize(w, h, s, true));
        const wxString extension = ExportExtension(wxString::FromUTF8(path));
        const bool avi = IsAviExtension(extension);
        const wxString encoded = ExportEncodedVideo(folder, extension), reference = folder + "/reference." + extension;
        // The encoding of the raw RGB frames as the export made it before it converted them itself:
        // the encoder's own filter made their 4:2:0 pictures.
        Argv rgbRoute = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-framerate", "25.000000", "-f",
                         "rawvideo", "-pix_fmt", "rgb24", "-video_size",
                         std::to_string(size.width) + "x" + std::to_string(size.height), "-i", MediaArgument(raw)};
        const std::string quality = std::to_string(ExportQualityValue(s.quality, avi));
        if (avi)
            rgbRoute.insert(rgbRoute.end(), {"-qscale", quality, "-an"});
        else
            rgbRoute.insert(rgbRoute.end(), {"-crf", quality});
        rgbRoute.insert(rgbRoute.end(), {"-vf", "scale=flags=area+accurate_rnd+full_chroma_int,format=yuv420p"});
        // The file is tagged with the colours the export wrote (this untagged clip's: BT.601 at
        // limited range; AVI none); the pictures are those of before.
        const Argv colours = ExportColourOptions(ExportColoursFor(SourceColours{}, extension));
        rgbRoute.insert(rgbRoute.end(), colours.begin(), colours.end());
        rgbRoute.insert(rgbRoute.end(), {"-y", MediaArgument(encoded)});
        ASSERT_TRUE(RunProcess(rgbRoute).ok());
        ASSERT_TRUE(RunProcess(MuxArgv("ffmpeg", encoded, wxString(), reference)).ok());
        // The encoded packets, hashed one by one (a Matroska file also holds random ids, so only
        // the other containers are compared whole).
        auto packets = [](const std::string& file) {
            return RunProcess({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", file, "-map", "0:v", "-c", "copy",
                               "-f", "framemd5", "-"})
                .output;
        };
        const std::string expectedPackets = packets(std::string(reference.utf8_str()));
        ASSERT_FALSE(expectedPackets.empty());
        EXPECT_EQ(packets(path), expectedPackets);
        if (extension != "mkv") {
            wxString exported, expected;
            wxFFile(wxString::FromUTF8(path), "rb").ReadAll(&exported, wxConvISO8859_1);
            wxFFile(reference, "rb").ReadAll(&expected, wxConvISO8859_1);
            EXPECT_TRUE(exported == expected) << "the exported file differs from the frame-by-frame one";
        }

        // Close to the rendered frames, and no further than the JPEG route's frames.
        const wxString jpegRoute = folder + "/jpeg." + extension;
        ASSERT_TRUE(RunProcess(EncodeArgv("ffmpeg", 25.0f, ExportFramePattern(folder), s.quality, avi, jpegRoute)).ok());
        auto meanPsnr = [&](const std::vector<cv::Mat>& decoded) {
            EXPECT_EQ(decoded.size(), rendered.size());
            double sum = 0;
            const size_t n = std::min(decoded.size(), rendered.size());
            for (size_t i = 0; i < n; ++i) sum += cv::PSNR(decoded[i], rendered[i]);
            return n ? sum / static_cast<double>(n) : 0.0;
        };
        const double rawPsnr = meanPsnr(DecodeRgb(path));
        const double jpegPsnr = meanPsnr(DecodeRgb(std::string(jpegRoute.utf8_str())));
        std::printf("[ figures  ] %s: mean PSNR against the rendered frames %.2f dB (JPEG route %.2f dB)\n", c.name,
                    rawPsnr, jpegPsnr);
        EXPECT_GT(rawPsnr, 20.0);
        EXPECT_GE(rawPsnr, jpegPsnr - 0.1);
    }
    EXPECT_EQ(ExportFiles(), 0);
    EXPECT_FALSE(wxFileName::Exists(ExportFrameStream(userFolder), wxFILE_EXISTS_ANY)) << "the pipe is removed";
}

// While the export runs, the window behind the progress window keeps showing the frame: a window
// that passes over the player and goes again leaves the picture, not a black hole.
TEST_F(ExportE2E, TheWindowKeepsItsFrameDuringTheExport) {
    const std::string clip = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(clip);
    Open(clip, false);
    frame->Show();
    player->SetZoomMode(0);
    ASSERT_TRUE(vptest::PumpUntil([&] { return player->paintCount > 0; }));
    vptest::Pump(200);
    auto brightness = [&] {
        const wxImage shot = vptest::Capture(player);
        if (!shot.IsOk()) return -1.0;
        const unsigned char* p = shot.GetData();
        const size_t bytes = static_cast<size_t>(shot.GetWidth()) * shot.GetHeight() * 3;
        double sum = 0;
        for (size_t i = 0; i < bytes; ++i) sum += p[i];
        return sum / static_cast<double>(bytes);
    };
    const double before = brightness();
    ASSERT_GT(before, 10.0) << "the frame is shown before the export";
    double during = -1.0;
    player->GetExportEnvironment().progress = [&](int percent, const wxString&) {
        if (percent >= 50 && during < 0) {
            auto* over = new wxFrame(nullptr, wxID_ANY, "over", player->GetScreenPosition(), player->GetSize(),
                                     wxBORDER_NONE | wxSTAY_ON_TOP);
            over->SetBackgroundColour(*wxBLACK);
            over->Show();
            vptest::Pump(200);
            over->Destroy();
            vptest::Pump(300);
            during = brightness();
            vptest::SaveScreenshot(frame, "export_window_during_export");
        }
        return true;
    };
    ASSERT_EQ(player->ExportFrames(wxString::FromUTF8(Out("shown.mp4"))), 0) << (messages.empty() ? "" : messages[0]);
    EXPECT_GT(during, before * 0.8) << "before the export " << before << ", during it " << during;
}

// An export onto an existing file on a disk too small for the result: the file keeps its bytes,
// nothing is left beside it, and the message keeps the program's words and adds the reason.
TEST_F(ExportE2E, AFullDiskLeavesTheExistingFileAsItWas) {
    const std::string clip = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(clip);
    exporttest::SmallDisk disk(16);
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << disk.why();
    Open(clip, true);
    struct Case {
        const char* name;
        bool video;
        const char* programWords;
    } cases[] = {{"clip_blurred.mp4", true, "Cannot create the file"},
                 {"clip_blurred.png", false, "cannot be written"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const std::string target = disk.file(c.name);
        wxFFile(wxString::FromUTF8(target), "w").Write("precious");
        const wxString path = wxString::FromUTF8(target);
        if (c.video)
            EXPECT_EQ(player->ExportFrames(path), 1);
        else
            EXPECT_FALSE(player->ExportImage(path));
        EXPECT_EQ(exporttest::FileBytes(target), "precious");
        EXPECT_EQ(exporttest::FolderNames(disk.path()), std::vector<std::string>{c.name}) << "no partial file beside it";
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].Find(c.programWords), wxNOT_FOUND) << messages[0];
        EXPECT_NE(messages[0].Find("no space left on the disk of " + wxString::FromUTF8(disk.path())), wxNOT_FOUND)
            << messages[0];
        wxRemoveFile(path);
    }
    EXPECT_EQ(ExportFiles(), 0);
}

// A video exported onto another file system than the per-user folder is copied there at the end,
// with the progress window still up: the copy shows progress and its Cancel is in reach; Cancel
// leaves the existing file as it was and nothing beside it.
TEST_F(ExportE2E, TheCopyOntoAnotherDiskKeepsCancelInReach) {
    const std::string clip = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(clip);
    exporttest::SmallDisk disk(16384);
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << disk.why();
    Open(clip, true);
    const std::string target = disk.file("existing.mp4");
    // Whether the copy's temporary file (a hidden name beside the target) is there.
    auto copying = [&] {
        for (const std::string& name : exporttest::FolderNames(disk.path()))
            if (!name.empty() && name[0] == '.') return true;
        return false;
    };
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled during the copy" : "copied");
        messages.clear();
        wxFFile(wxString::FromUTF8(target), "w").Write("precious");
        int callsDuringTheCopy = 0;
        player->GetExportEnvironment().progress = [&](int, const wxString&) {
            if (!copying()) return true;
            ++callsDuringTheCopy;
            return !cancel;
        };
        const int result = player->ExportFrames(wxString::FromUTF8(target));
        EXPECT_GE(callsDuringTheCopy, 1) << "no progress while the video was copied onto the other disk";
        EXPECT_TRUE(messages.empty()) << messages[0];
        EXPECT_EQ(exporttest::FolderNames(disk.path()), std::vector<std::string>{"existing.mp4"})
            << "nothing beside the target";
        if (cancel) {
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(exporttest::FileBytes(target) == "precious") << "the target was replaced";
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_FALSE(exporttest::FileBytes(target) == "precious") << "the video was not copied";
        }
        for (const wxString& temporary : {ExportEncodedVideo(userFolder, "mp4"), ExportMuxedVideo(userFolder, "mp4")})
            EXPECT_FALSE(wxFileName::Exists(temporary, wxFILE_EXISTS_ANY)) << temporary;
        EXPECT_FALSE(player->exporting);
    }
}

using childtest::ChildStopper;
using childtest::ChildWith;

// An encoder that stops reading (stopped with SIGSTOP) does not stop the window: the progress
// goes on being shown, Cancel is reached and ends the encoder, and nothing reaches the target.
TEST_F(ExportE2E, AStuckEncoderLeavesCancelInReach) {
    const std::string clip = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(clip);
    Open(clip, true);
    const std::string existing = Out("existing.mp4");
    wxFFile(wxString::FromUTF8(existing), "w").Write("precious");
    pid_t encoder = 0;
    int callsWhileStuck = 0;
    player->GetExportEnvironment().progress = [&](int percent, const wxString&) {
        if (encoder == 0 && percent >= 20) {
            // Looked for again on later calls: the frames may come this far before the encoder
            // child has started its program (its command line is the test's until then).
            encoder = ChildWith("rawvideo");
            if (encoder > 0) kill(encoder, SIGSTOP);
            return true;
        }
        if (encoder > 0) ++callsWhileStuck;
        return callsWhileStuck < 40;  // then Cancel, confirmed
    };
    EXPECT_EQ(player->ExportFrames(wxString::FromUTF8(existing)), 1);
    EXPECT_GE(callsWhileStuck, 40) << "the progress went on while the encoder was stuck";
    ASSERT_GT(encoder, 0) << "the encoder runs";
    EXPECT_NE(kill(encoder, 0), 0) << "the stuck encoder was ended";
    EXPECT_EQ(exporttest::FileBytes(existing), "precious");
    EXPECT_EQ(exporttest::FolderNames(outDir.path()), std::vector<std::string>{"existing.mp4"});
    EXPECT_FALSE(wxFileName::Exists(ExportFrameStream(userFolder), wxFILE_EXISTS_ANY));
    EXPECT_FALSE(wxFileName::Exists(ExportEncodedVideo(userFolder, "mp4"), wxFILE_EXISTS_ANY));
    EXPECT_FALSE(player->exporting);
}

// A stopped source probe or audio cut (both run beside the frames) or muxer (after them) does not
// stop the window: the progress goes on being shown, without a gap of half a second, Cancel is
// reached and ends the tool, its temporaries go and nothing reaches the target. Without Cancel the
// tool is ended at its time limit and the export fails saying so.
TEST_F(ExportE2E, AStoppedAudioCutOrMuxerLeavesCancelInReach) {
    const std::string clip = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(clip);
    Open(clip, true);
    // The source named as the main window names it: its streams are probed.
    player->GetExportEnvironment().sourcePath = wxString::FromUTF8(clip);
    const wxString cutAudio = CutAudioPath(audio);
    const std::string cutWord(wxFileName(cutAudio).GetFullName().utf8_str());
    const std::string muxWord(wxFileName(ExportMuxedVideo(userFolder, "mp4")).GetFullName().utf8_str());
    struct Case {
        const char* name;
        std::string word;  // in the tool's command line only
        bool part;         // a part of the video: the audio is cut first
        int limitMs;       // 0: cancelled; else the tools' time limit, never cancelled
        int result;
        const char* message;  // in the one message shown, if any
    } cases[] = {{"source probe, cancelled", "stream=codec_type", false, 0, 1, nullptr},
                 {"audio cut, cancelled", cutWord, true, 0, 1, nullptr},
                 {"muxer, cancelled", muxWord, false, 0, 1, nullptr},
                 {"muxer past its time limit", muxWord, false, 1000, -1,
                  "could not be written.\nffmpeg did not finish within 1 second and was stopped."}};
    const std::string existing = Out("existing.mp4");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->exportSettings.startFrame = c.part ? 11 : 1;
        player->exportSettings.endFrame = c.part ? 35 : player->frameCount;
        player->GetExportEnvironment().toolTimeLimitMs = c.limitMs;
        // Under load the tool may end before it is seen: the export is then made again.
        std::unique_ptr<ChildStopper> stopper;
        int callsWhileStopped = 0, result = 0;
        double longestGap = 0;
        for (int attempt = 0; attempt < 5 && !(stopper && stopper->Stopped()); ++attempt) {
            messages.clear();
            wxFFile(wxString::FromUTF8(existing), "w").Write("precious");
            stopper = std::make_unique<ChildStopper>(c.word, 5000);
            callsWhileStopped = 0;
            longestGap = 0;
            // The gaps between the progress calls, without the time the GUI thread waited for a
            // processor (what a busy machine adds).
            vptest::ThreadMoment last = vptest::ThreadNow();
            player->GetExportEnvironment().progress = [&](int, const wxString&) {
                const vptest::ThreadMoment now = vptest::ThreadNow();
                if (!stopper->Stopped()) {
                    last = now;
                    return true;
                }
                if (callsWhileStopped > 0) longestGap = std::max(longestGap, vptest::HeldSeconds(last, now));
                last = now;
                return ++callsWhileStopped < 20 || c.limitMs > 0;  // then Cancel, confirmed
            };
            result = player->ExportFrames(wxString::FromUTF8(existing));
        }
        ASSERT_TRUE(stopper->Stopped()) << "the tool ran";
        EXPECT_EQ(result, c.result) << (messages.empty() ? "" : messages[0]);
        EXPECT_GE(callsWhileStopped, c.limitMs > 0 ? 5 : 20) << "the progress went on while the tool was stopped";
        EXPECT_LT(longestGap, 0.5) << "the window answered all along";
        EXPECT_FALSE(stopper->KilledForSafety()) << "the export waited for the stopped tool without end";
        EXPECT_NE(kill(stopper->Pid(), 0), 0) << "the stopped tool was ended";
        if (c.message) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].Find(c.message), wxNOT_FOUND) << messages[0];
        } else {
            EXPECT_TRUE(messages.empty()) << messages[0];
        }
        EXPECT_TRUE(exporttest::FileBytes(existing) == "precious") << "the target was replaced";
        EXPECT_EQ(exporttest::FolderNames(outDir.path()), std::vector<std::string>{"existing.mp4"});
        for (const wxString& temporary : {ExportFrameStream(userFolder), ExportEncodedVideo(userFolder, "mp4"),
                                          ExportMuxedVideo(userFolder, "mp4"), cutAudio})
            EXPECT_FALSE(wxFileName::Exists(temporary, wxFILE_EXISTS_ANY)) << temporary;
        EXPECT_FALSE(player->exporting);
    }
}

// The face count of an export is the faces of the exported frames: one face in each frame gives
// as many faces as frames, whichever frame was shown before (and is shown again after).
TEST_F(ExportE2E, TheFaceCountIsThatOfTheExportedFrames) {
    const std::string clip = vptest::Fixture("h264_noaudio.mp4");
    VP_REQUIRE_FILE(clip);
    Open(clip, false);
    host.fakeFace = cv::Rect(60, 40, 120, 140);
    const int frames = static_cast<int>(host.frames.size());
    struct Case {
        const char* name;
        int start, end, shown;
    } cases[] = {{"whole.mp4", 1, frames, 10}, {"part.mp4", 11, 35, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->GoToFrameWithAiUpdate(c.shown);
        player->exportSettings.startFrame = c.start;
        player->exportSettings.endFrame = c.end;
        wxString lastMessage;
        player->GetExportEnvironment().progress = [&](int, const wxString& message) {
            lastMessage = message;
            return true;
        };
        ASSERT_EQ(player->ExportFrames(wxString::FromUTF8(Out(c.name))), 0) << (messages.empty() ? "" : messages[0]);
        const int exported = c.end - c.start + 1;
        EXPECT_EQ(player->exportFaceCount, exported);
        EXPECT_EQ(lastMessage, wxString::Format("%d faces detected", exported));
        EXPECT_EQ(host.shown.back(), c.shown);
    }
}

// A frame that cannot be decoded in the middle of an export is left out: the export goes on, the
// file holds every other frame in order, and the message at the end says how many were left out.
TEST_F(ExportE2E, FramesThatCannotBeDecodedAreLeftOut) {
    const std::string clip = vptest::Fixture("h264_noaudio.mp4");
    VP_REQUIRE_FILE(clip);
    Open(clip, false);
    const int frames = static_cast<int>(host.frames.size());
    player->GoToFrameWithAiUpdate(5);  // so that the first frame is not the one shown
    host.undecodable = {0, 7, 30, frames - 1};
    const std::string path = Out("holes.mp4");
    ASSERT_EQ(player->ExportFrames(wxString::FromUTF8(path)), 0) << (messages.empty() ? "" : messages[0]);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].utf8_string(), "4 frames could not be decoded and were left out of the video.");
    EXPECT_EQ(launched.size(), 0u) << "ExportFrames itself launches nothing";
    // Each exported frame is closest to the source frame it should be.
    std::vector<int> kept;
    for (int i = 0; i < frames; ++i)
        if (!host.undecodable.count(i)) kept.push_back(i);
    const std::vector<cv::Mat> exported = DecodeRgb(path);
    ASSERT_EQ(exported.size(), kept.size());
    for (size_t j = 0; j < exported.size(); ++j) {
        int best = -1;
        double bestPsnr = 0;
        for (int i = 0; i < frames; ++i) {
            const double p = cv::PSNR(exported[j], host.frames[i]);
            if (p > bestPsnr) {
                bestPsnr = p;
                best = i;
            }
        }
        EXPECT_EQ(best, kept[j]) << "exported frame " << j;
    }

    EXPECT_EQ(host.shown.back(), 5) << "the frame shown before is shown again";

    // When no frame at all can be decoded, the export fails and the target stays as it was.
    for (int i = 0; i < frames; ++i)
        if (i != 5) host.undecodable.insert(i);
    player->exportSettings.startFrame = 11;
    messages.clear();
    const std::string existing = Out("existing.mp4");
    wxFFile(wxString::FromUTF8(existing), "w").Write("precious");
    EXPECT_EQ(player->ExportFrames(wxString::FromUTF8(existing)), -1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].Find("Frame 11 could not be shown"), wxNOT_FOUND) << messages[0];
    EXPECT_EQ(exporttest::FileBytes(existing), "precious");
    EXPECT_EQ(ExportFiles(), 0);
    EXPECT_FALSE(player->exporting);
}

TEST_F(ExportE2E, StillImageFormats) {
    const std::string clip = vptest::Fixture("h264_noaudio.mp4");
    VP_REQUIRE_FILE(clip);
    Open(clip, false);
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {{"a.png", true}, {"a.jpg", true}, {"a.bmp", true},  {"a.tif", true},
                 {"a.xpm", true}, {"a.gif", true}, {"a.GIF", true},  {"a.PNG", true},
                 {"noext", false}, {"a.webq", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const wxString path = wxString::FromUTF8(Out(c.name));
        EXPECT_EQ(player->ExportImage(path), c.ok) << (messages.empty() ? "" : messages[0]);
        EXPECT_EQ(wxFileExists(path), c.ok);
        EXPECT_EQ(messages.empty(), c.ok);
        if (c.ok) {
            wxImage image;
            wxLogNull quiet;
            EXPECT_TRUE(image.LoadFile(path)) << "readable";
            if (image.IsOk()) {
                EXPECT_EQ(image.GetSize(), wxSize(320, 240));
            }
        }
    }
    // The GIF path scales and crops like the others.
    player->exportSettings.cropOn = true;
    player->exportSettings.cropRatioIndex = 3;
    player->exportSettings.outWidth = 240;
    player->exportSettings.outHeight = 240;
    player->exportSettings.scale = 1.0f;
    const wxString gif = wxString::FromUTF8(Out("square.gif"));
    ASSERT_TRUE(player->ExportImage(gif));
    EXPECT_EQ(Size(std::string(gif.utf8_str())), "240x240");
    // An unwritable folder is reported and nothing is written.
    messages.clear();
    EXPECT_FALSE(player->ExportImage("/proc/veilpix-no/a.png"));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_FALSE(player->exporting);
}

// A successful export logs nothing: the clean-up removes only the temporaries that exist.
TEST_F(ExportE2E, SuccessfulExportsLogNothing) {
    const std::string clip = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(clip);
    Open(clip, true);
    for (const char* name : {"quiet.mp4", "quiet.png", "quiet.jpg", "quiet.gif"}) {
        SCOPED_TRACE(name);
        const wxString path = wxString::FromUTF8(Out(name));
        LogCapture log;
        if (wxString(name).EndsWith(".mp4"))
            ASSERT_EQ(player->ExportFrames(path), 0) << (messages.empty() ? "" : messages[0]);
        else
            ASSERT_TRUE(player->ExportImage(path)) << (messages.empty() ? "" : messages[0]);
        wxLog::FlushActive();
        EXPECT_TRUE(log.lines.empty()) << log.lines.size() << " lines, first: " << log.lines[0];
        EXPECT_TRUE(messages.empty()) << messages[0];
        wxArrayString left;
        wxDir::GetAllFiles(userFolder, &left, "tmp.*", wxDIR_FILES);
        EXPECT_TRUE(left.empty()) << "an intermediate file is left: " << left[0];
    }
}

// The two flows: dialog, file choice (a name without extension gets the chosen one), export, and
// the result handed to the launcher instead of the system's default application.
TEST_F(ExportE2E, FlowsChooseTheFileAndLaunchTheVideo) {
    const std::string clip = vptest::Fixture("h264_noaudio.mp4");
    VP_REQUIRE_FILE(clip);
    Open(clip, false);
    ExportEnvironment& e = player->GetExportEnvironment();
    wxString offeredName, offeredFolder, chosen = wxString::FromUTF8(Out("flow"));
    int offeredIndex = -1;
    e.mediaFolder = "/media/clips";
    player->exportSettings.defaultSaveFolder.clear();
    e.selectFile = [&](const wxString&, const wxString& folder, const wxString& name, const wxString&, int* index) {
        offeredName = name;
        offeredFolder = folder;
        offeredIndex = *index;
        if (chosen.EndsWith("still")) *index = 3;  // PNG
        return chosen;
    };
    e.runDialog = [](wxWindow* w) {
        if (auto* video = dynamic_cast<ExportVideoDialog*>(w)) video->formatList->SetSelection(3);  // MKV
        auto* dialog = dynamic_cast<ExportCropDialog*>(w);
        // What OK settles, without a modal loop.
        dialog->scale = SettleCropOnOk(dialog->srcWidth, dialog->srcHeight, dialog->cropRatio, &dialog->outWidth,
                                       &dialog->outHeight);
        return static_cast<int>(wxID_OK);
    };
    player->ExportVideoDialog();
    EXPECT_EQ(offeredName, "h264_noaudio_blurred.mkv") << "the extension in lower case";
    EXPECT_EQ(offeredFolder, "/media/clips") << "first use: the media's own folder";
    ASSERT_EQ(launched.size(), 1u) << (messages.empty() ? "" : messages[0]);
    EXPECT_EQ(launched[0], chosen + ".mkv");
    EXPECT_TRUE(wxFileExists(chosen + ".mkv"));
    EXPECT_EQ(player->exportSettings.defaultSaveFolder, wxString::FromUTF8(outDir.path()));

    chosen = wxString::FromUTF8(Out("still"));
    player->ExportImageDialog();
    EXPECT_EQ(offeredIndex, 2) << "JPEG is offered first";
    EXPECT_EQ(offeredName, "h264_noaudio_blurred.jpg") << "the name follows the selected filter";
    EXPECT_EQ(offeredFolder, wxString::FromUTF8(outDir.path())) << "then the last folder saved in";
    EXPECT_TRUE(wxFileExists(chosen + ".png"));
    EXPECT_EQ(launched.size(), 1u) << "an image export launches nothing";
}

}  // namespace
