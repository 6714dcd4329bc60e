// The video export keeps the source's timing and sound, run end to end on clips the tests make:
// a clip whose frames do not all last the same, clips whose audio and video start apart, and
// audio that the chosen container cannot hold as it is. The pictures change and the sound beeps
// at known times; the exported file must show and sound them together, where the source does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <wx/filename.h>

#include "app/export_streams.h"
#include "app/export_tools.h"
#include "app/media_tools.h"
#include "app/player.h"
#include "clip_export_fixture.h"
#include "main_frame_gui_support.h"
#include "platform/child_process.h"
#include "test_support.h"

namespace {

using exporttest::ClipExportTest;
using exporttest::Probe;

bool Ffmpeg(std::vector<std::string> args, std::string* error = nullptr) {
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProcessResult r = RunProcess(argv);
    if (error) *error = r.error;
    return r.ok();
}

// What ffprobe says of a clip, in one run: where the first video and the first audio stream start
// on the file's clock (0 where it says nothing), the first audio stream's codec, the pictures'
// size, the file's duration and the presentation time of each frame of the first video stream.
struct ClipFacts {
    double videoStart = 0, audioStart = 0, duration = 0;
    std::string audioCodec;
    int width = 0, height = 0;
    std::vector<double> frameTimes;
};

ClipFacts ReadFacts(const std::string& file) {
    ProcessOptions options;
    options.outputLimit = size_t(1) << 26;
    const ProcessResult r = RunProcess(
        {"ffprobe", "-v", "error", "-show_entries",
         "stream=index,codec_type,codec_name,start_time,width,height:format=duration:frame=stream_index,pts_time", "-of",
         "compact", file},
        options);
    EXPECT_TRUE(r.ok()) << file << ": " << r.error;
    ClipFacts facts;
    int video = -1;
    bool audio = false;
    std::vector<std::pair<int, double>> frames;  // stream, time (the frames come before the streams)
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line)) {
        // "section|key=value|key=value..."
        std::istringstream fields(line);
        std::string section, field;
        std::getline(fields, section, '|');
        std::map<std::string, std::string> v;
        while (std::getline(fields, field, '|')) {
            const size_t equals = field.find('=');
            if (equals != std::string::npos) v[field.substr(0, equals)] = field.substr(equals + 1);
        }
        if (section == "frame" && !v["pts_time"].empty() && v["pts_time"] != "N/A") {
            frames.emplace_back(std::atoi(v["stream_index"].c_str()), std::atof(v["pts_time"].c_str()));
        } else if (section == "stream" && v["codec_type"] == "video" && video < 0) {
            video = std::atoi(v["index"].c_str());
            facts.videoStart = std::atof(v["start_time"].c_str());
            facts.width = std::atoi(v["width"].c_str());
            facts.height = std::atoi(v["height"].c_str());
        } else if (section == "stream" && v["codec_type"] == "audio" && !audio) {
            audio = true;
            facts.audioStart = std::atof(v["start_time"].c_str());
            facts.audioCodec = v["codec_name"];
        } else if (section == "format") {
            facts.duration = std::atof(v["duration"].c_str());
        }
    }
    for (const auto& [stream, time] : frames)
        if (stream == video) facts.frameTimes.push_back(time);
    return facts;
}

// The four scenes of the clips: black, white, red, blue (RGB).
int SceneOf(const cv::Mat& rgb) {
    const cv::Scalar m = cv::mean(rgb);
    static const double kScenes[4][3] = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 0, 255}};
    int best = 0;
    double bestDistance = 1e30;
    for (int s = 0; s < 4; ++s) {
        const double d = std::pow(m[0] - kScenes[s][0], 2) + std::pow(m[1] - kScenes[s][1], 2) +
                         std::pow(m[2] - kScenes[s][2], 2);
        if (d < bestDistance) {
            bestDistance = d;
            best = s;
        }
    }
    return best;
}

// The marks of a clip as ffmpeg decodes it, in one run: when the picture changes scene (the time
// of each frame whose scene differs from the frame's before, on the file's clock; every decoded
// frame once, at its own time) and when each beep starts (the sound decoded from the clock's zero,
// silence before the first sample; 5 ms windows, a beep where a loud window follows 0.3 s of
// quiet).
struct ClipMarks {
    std::vector<double> changes, beeps;
};

ClipMarks ReadMarks(const std::string& file, const ClipFacts& facts) {
    ClipMarks marks;
    const size_t pixels = static_cast<size_t>(facts.width) * facts.height;
    EXPECT_GT(pixels, 0u) << file;
    if (pixels == 0) return marks;
    vptest::TempDir folder;
    const std::string sound = folder.file("sound.raw");
    ProcessOptions options;
    options.outputLimit = size_t(1) << 28;
    const ProcessResult r = RunProcess({"ffmpeg", "-nostdin", "-loglevel", "error", "-copyts", "-i", file, "-map",
                                        "0:v:0", "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "-",
                                        "-map", "0:a:0", "-af", "aresample=async=1:first_pts=0", "-ac", "1", "-ar",
                                        "16000", "-f", "s16le", "-y", sound},
                                       options);
    EXPECT_TRUE(r.ok()) << r.error;
    const size_t frames = r.output.size() / (pixels * 3);
    EXPECT_EQ(frames, facts.frameTimes.size()) << file;
    auto scene = [&](size_t i) {
        return SceneOf(cv::Mat(facts.height, facts.width, CV_8UC3, const_cast<char*>(r.output.data()) + i * pixels * 3));
    };
    for (size_t i = 1; i < std::min(frames, facts.frameTimes.size()); ++i)
        if (scene(i) != scene(i - 1)) marks.changes.push_back(facts.frameTimes[i]);

    const std::string bytes = exporttest::FileBytes(sound);
    const size_t samples = bytes.size() / 2;
    const auto* pcm = reinterpret_cast<const int16_t*>(bytes.data());
    constexpr size_t kWindow = 80;  // 5 ms
    int quiet = 0;
    for (size_t at = 0; at + kWindow <= samples; at += kWindow) {
        double sum = 0;
        for (size_t k = 0; k < kWindow; ++k) sum += double(pcm[at + k]) * pcm[at + k];
        const bool loud = std::sqrt(sum / kWindow) > 2000.0;
        if (loud && quiet >= 60) {
            // The first loud sample of the window.
            size_t first = at;
            while (first < at + kWindow && std::abs(pcm[first]) < 2000) ++first;
            marks.beeps.push_back(static_cast<double>(first) / 16000.0);
        }
        quiet = loud ? 0 : quiet + 1;
    }
    return marks;
}

// Makes a clip of four scenes of `scene` seconds (8 s in all by default): the picture is black,
// white, red and blue from 0, 2, 4 and 6 s on the file's clock, a beep of 0.1 s starts at 2, 4 and
// 6 s (for scenes of 2 s); the video starts at videoStart, the audio at audioStart (each cut to
// start there). Variable rate: 25 frames a second for the first two scenes, then 12.5.
bool MakeMarkedClip(const std::string& folder, const std::string& path, double videoStart, double audioStart,
                    bool variableRate, const std::string& audioCodec, std::string* error, double scene = 2.0) {
    // AAC in an MP4 audio file keeps its encoder delay (Matroska would lose it on the way).
    const std::string video = folder + "/marked_video.mkv",
                      audio = folder + (audioCodec == "aac" ? "/marked_audio.m4a" : "/marked_audio.mka");
    const std::string d = std::to_string(scene);
    std::string chain = "color=black:s=64x48:r=25:d=" + d + "[a];color=white:s=64x48:r=25:d=" + d +
                        "[b];color=red:s=64x48:r=25:d=" + d + "[c];color=blue:s=64x48:r=25:d=" + d +
                        "[d];[a][b][c][d]concat=n=4";
    if (variableRate) chain += ",select='lt(t\\," + std::to_string(2 * scene) + ")+not(mod(n\\,2))'";
    chain += ",trim=start=" + std::to_string(videoStart) + ",setpts=PTS-STARTPTS[v]";
    if (!Ffmpeg({"-filter_complex", chain, "-map", "[v]", "-fps_mode", "vfr", "-c:v", "libx264", "-preset",
                 "ultrafast", "-pix_fmt", "yuv420p", video},
                error))
        return false;
    const std::string beeps = "aevalsrc='if(lt(mod(t\\," + d + ")\\,0.1)*gte(t\\," + std::to_string(0.75 * scene) +
                              ")\\,0.5*sin(2*PI*1000*t)\\,0)':s=48000:d=" + std::to_string(4 * scene) +
                              ",atrim=start=" + std::to_string(audioStart) + ",asetpts=PTS-STARTPTS";
    if (!Ffmpeg({"-filter_complex", beeps, "-c:a", audioCodec, audio}, error)) return false;
    std::vector<std::string> mux;
    if (videoStart > 0) mux.insert(mux.end(), {"-itsoffset", std::to_string(videoStart)});
    mux.insert(mux.end(), {"-i", video});
    if (audioStart > 0) mux.insert(mux.end(), {"-itsoffset", std::to_string(audioStart)});
    mux.insert(mux.end(), {"-i", audio, "-c", "copy", path});
    return Ffmpeg(mux, error);
}

class ExportStreams : public ClipExportTest {
protected:
    // Opens a clip as the main window does: the frames, the average rate, each frame's own time,
    // the first audio track extracted as the open extracts it, and the source's path; the clip's
    // facts go to `source`.
    void Open(const std::string& clip) {
        ASSERT_NO_FATAL_FAILURE(OpenClip(clip, 16, "export streams", true));
        const int w = host.frames[0].cols, h = host.frames[0].rows;
        source = ReadFacts(clip);
        times = source.frameTimes;
        ASSERT_EQ(times.size(), host.frames.size());
        const double first = times.front();
        for (double& t : times) t -= first;
        const double last = times.size() > 1 ? times.back() - times[times.size() - 2] : 0.04;
        times.push_back(times.back() + last);
        player->fps = static_cast<float>(static_cast<double>(host.frames.size()) / times.back());
        ExportEnvironment& e = player->GetExportEnvironment();
        e.frameTime = [this](int64_t i) { return i >= 0 && i < int64_t(times.size()) ? times[i] : -1.0; };
        e.sourcePath = wxString::FromUTF8(clip);
        const std::string& codec = source.audioCodec;
        if (!codec.empty()) {
            const std::string track = AudioFilePath(std::string(userFolder.utf8_str()), AudioFileExtension(codec));
            const ProcessResult r = RunProcess(AudioExtractCommand("ffmpeg", clip, track));
            ASSERT_TRUE(r.ok()) << r.error;
            e.audioPath = wxString::FromUTF8(track);
        }
        ExportSettings& s = player->exportSettings;
        s.srcWidth = s.outWidth = w;
        s.srcHeight = s.outHeight = h;
        s.scale = 1.0f;
        s.cropOn = false;
        s.quality = 10;  // the scenes' colours survive the encoding of so small a picture
    }
    std::string Export(const std::string& name, int start, int end) {
        player->exportSettings.startFrame = start;
        player->exportSettings.endFrame = end;
        messages.clear();
        const std::string path = outDir.file(name);
        EXPECT_EQ(player->ExportFrames(wxString::FromUTF8(path)), 0) << (messages.empty() ? "" : messages[0]);
        return path;
    }

    ClipFacts source;
    std::vector<double> times;  // each frame's time from frame 0's, then the end of the last frame
};

// The marks of an export, against the source's (scenes of `scene` seconds): each scene change
// where the source's is (counted from the first exported frame), and each beep with its scene
// change, within one frame.
void ExpectMarksInPlace(const ClipMarks& source, const std::string& exported, const ClipFacts& facts,
                        double firstFrameInSource, int expectedMarks, double scene = 2.0) {
    const std::vector<double>&sourceChanges = source.changes, &sourceBeeps = source.beeps;
    ASSERT_EQ(sourceChanges.size(), 3u) << "the clip's scenes";
    ASSERT_EQ(sourceBeeps.size(), 3u) << "the clip's beeps";
    // In sync within a frame (a video that starts 0.5 s late has no frame at the marks' times).
    for (int k = 0; k < 3; ++k) ASSERT_NEAR(sourceBeeps[k], sourceChanges[k], 0.021) << "the clip is in sync";
    ASSERT_FALSE(facts.frameTimes.empty());
    const double firstFrameOut = facts.frameTimes.front();
    const ClipMarks marks = ReadMarks(exported, facts);
    const std::vector<double>&changes = marks.changes, &beeps = marks.beeps;
    auto list = [](const std::vector<double>& v) {
        std::ostringstream text;
        for (double t : v) text << t << " ";
        return text.str();
    };
    ASSERT_EQ(static_cast<int>(changes.size()), expectedMarks) << list(changes) << "; source: " << list(sourceChanges);
    ASSERT_EQ(static_cast<int>(beeps.size()), expectedMarks) << list(beeps) << "; source: " << list(sourceBeeps);
    size_t skipped = 0;  // marks before the first exported frame
    while (skipped < sourceChanges.size() && sourceChanges[skipped] < firstFrameInSource) ++skipped;
    ASSERT_LE(skipped + changes.size(), sourceChanges.size());
    for (size_t k = 0; k < changes.size(); ++k) {
        SCOPED_TRACE("mark " + std::to_string(k + skipped));
        const double expected = sourceChanges[k + skipped] - firstFrameInSource + firstFrameOut;
        // One frame: a frame of the part that lasts 0.08 s at 12.5 a second.
        const double frame = sourceChanges[k + skipped] >= 2 * scene ? 0.08 : 0.04;
        EXPECT_NEAR(changes[k], expected, frame) << "the picture changes where the source's does";
        EXPECT_NEAR(beeps[k], changes[k], frame) << "the sound goes with the picture";
        EXPECT_NEAR(beeps[k], sourceBeeps[k + skipped] - firstFrameInSource + firstFrameOut, frame);
    }
}

struct TimingCase {
    const char* name;
    double videoStart, audioStart;
    bool variableRate;
    const char* output;
    double partFrom;  // < 0: the whole video; else the part from the frame shown at this time
    double partTo;    // the part ends with the frame shown before this time
    int marks;        // scene changes and beeps in the export
};

const TimingCase kTimingCases[] = {
    {"variable rate, whole, MP4", 0, 0, true, "vfr_whole.mp4", -1, 0, 3},
    {"variable rate, part, MP4", 0, 0, true, "vfr_part.mp4", 3.0, 8.0, 2},
    {"variable rate, whole, AVI", 0, 0, true, "vfr_whole.avi", -1, 0, 3},
    {"variable rate, part, MKV", 0, 0, true, "vfr_part.mkv", 1.0, 5.0, 2},
    {"video 0.5 s after the audio, whole, MP4", 0.5, 0, false, "vlate_whole.mp4", -1, 0, 3},
    {"video 0.5 s after the audio, part, MP4", 0.5, 0, false, "vlate_part.mp4", 2.06, 8.0, 2},
    {"video 0.5 s after the audio, whole, AVI", 0.5, 0, false, "vlate_whole.avi", -1, 0, 3},
    {"audio 0.48 s after the video, whole, MP4", 0, 0.48, false, "alate_whole.mp4", -1, 0, 3},
    {"audio 0.48 s after the video, part, MKV", 0, 0.48, false, "alate_part.mkv", 0.2, 5.0, 2},
    {"audio 0.48 s after the video, whole, AVI", 0, 0.48, false, "alate_whole.avi", -1, 0, 3},
    {"audio 0.48 s after the video, part, AVI", 0, 0.48, false, "alate_part.avi", 0.2, 5.0, 2},
};

// A frame shown at a time in the source is shown at that time in the export (counted from the
// first exported frame, within one frame), and its sound with it: for frames of their own lengths,
// and for sound that starts before or after the pictures, whole and in part.
TEST_F(ExportStreams, PicturesAndSoundKeepTheSourcesTimes) {
    std::string lastClip;
    ClipMarks sourceMarks;
    for (const TimingCase& c : kTimingCases) {
        SCOPED_TRACE(c.name);
        const std::string clip = home.file("marked_" + std::to_string(c.videoStart) + "_" +
                                           std::to_string(c.audioStart) + (c.variableRate ? "_vfr" : "") + ".mp4");
        if (clip != lastClip) {
            std::string error;
            ASSERT_TRUE(MakeMarkedClip(home.path(), clip, c.videoStart, c.audioStart, c.variableRate, "aac", &error))
                << error;
            if (frame) frame->Destroy();
            frame = nullptr;
            ASSERT_NO_FATAL_FAILURE(Open(clip));
            sourceMarks = ReadMarks(clip, source);
            lastClip = clip;
        }
        const int count = static_cast<int>(host.frames.size());
        const double videoStart = source.videoStart;
        int start = 1, end = count;
        if (c.partFrom >= 0) {
            // The frames shown from partFrom (on the file's clock) to partTo.
            start = end = 0;
            for (int i = 0; i < count; ++i) {
                const double t = videoStart + times[i];
                if (start == 0 && t >= c.partFrom - 1e-6) start = i + 1;
                if (t < c.partTo - 1e-6) end = i + 1;
            }
        }
        const std::string path = Export(c.output, start, end);
        EXPECT_TRUE(messages.empty()) << messages[0];
        const ClipFacts exported = ReadFacts(path);
        EXPECT_EQ(static_cast<int>(exported.frameTimes.size()), end - start + 1) << "every frame, once";
        ExpectMarksInPlace(sourceMarks, path, exported, videoStart + times[start - 1], c.marks);
        if (c.partFrom < 0 && std::string(c.output).find(".avi") == std::string::npos) {
            // The whole video in a container with time stamps: both streams start as in the source.
            EXPECT_NEAR(exported.audioStart - exported.videoStart, source.audioStart - source.videoStart, 0.04);
        }
    }
}

// A clip whose frames come at one rate but for one frame that is missing (a camera's dropped
// frame): every frame keeps its own time in the export, the ones after the gap too (at the clip's
// average rate they would each come a frame early, against their sound).
TEST_F(ExportStreams, AClipWithOneDroppedFrameKeepsEachFramesTime) {
    const std::string clip = home.file("dropped.mp4");
    std::string error;
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=4", "-vf", "select='not(eq(n\\,50))'",
                        "-fps_mode", "vfr", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip},
                       &error))
        << error;
    ASSERT_NO_FATAL_FAILURE(Open(clip));
    ASSERT_EQ(source.frameTimes.size(), 99u) << "the clip lacks one frame";
    const std::string path = Export("dropped_out.mp4", 1, static_cast<int>(host.frames.size()));
    EXPECT_TRUE(messages.empty()) << messages[0];
    const std::vector<double> exported = ReadFacts(path).frameTimes;
    ASSERT_EQ(exported.size(), source.frameTimes.size()) << "every frame, once";
    for (size_t k = 0; k < exported.size(); ++k)
        EXPECT_NEAR(exported[k] - exported[0], source.frameTimes[k] - source.frameTimes[0], 0.002) << "frame " << k;
}

// Audio the chosen container cannot hold as it is goes in encoded into the container's usual
// format, also where only ffmpeg knows it cannot (the copy it refuses is encoded instead); audio
// it holds is copied packet for packet. A second audio track is mentioned.
TEST_F(ExportStreams, AudioIsCopiedWhereTheContainerHoldsItAndEncodedElsewhere) {
    struct Case {
        const char* name;
        const char* codec;  // of the source's audio
        const char* source;
        const char* output;
        const char* exported;  // the exported audio's codec
        bool copied;
        bool refused;  // the export's table lets the copy be tried; ffmpeg refuses it
    } cases[] = {
        {"PCM in MOV to MP4", "pcm_s16le", "pcm.mov", "pcm.mp4", "aac", false, false},
        {"PCM in MOV to MOV", "pcm_s16le", "pcm.mov", "pcm_copy.mov", "pcm_s16le", true, false},
        {"FLAC in MKV to MP4", "flac", "flac.mkv", "flac.mp4", "aac", false, false},
        {"Opus in MKV to AVI", "libopus", "opus.mkv", "opus.avi", "mp3", false, false},
        {"AAC in MP4 to MKV", "aac", "aac.mp4", "aac_copy.mkv", "aac", true, false},
        // A camera's MOV: AVI holds PCM, but not big-endian PCM.
        {"big-endian PCM in MOV to AVI", "pcm_s16be", "pcm_be.mov", "pcm_be.avi", "mp3", false, true},
    };
    // The bytes of the audio packets, one after the other.
    auto audioBytes = [](const std::string& file) {
        ProcessOptions options;
        options.outputLimit = size_t(1) << 26;
        return RunProcess({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", file, "-map", "0:a:0", "-c", "copy", "-f",
                           "data", "-"},
                          options)
            .output;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string clip = home.file(c.source);
        std::string error;
        ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=2", "-f", "lavfi", "-i",
                            "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "libx264", "-preset",
                            "ultrafast", "-pix_fmt", "yuv420p", "-c:a", c.codec, clip},
                           &error))
            << error;
        if (frame) frame->Destroy();
        frame = nullptr;
        ASSERT_NO_FATAL_FAILURE(Open(clip));
        if (c.refused) {
            ASSERT_TRUE(ExportAudioCopies(wxFileName(c.output).GetExt(), c.codec)) << "the copy is tried first";
        }
        const std::string path = Export(c.output, 1, static_cast<int>(host.frames.size()));
        EXPECT_TRUE(messages.empty()) << messages[0];
        const ClipFacts exported = ReadFacts(path);
        EXPECT_EQ(exported.audioCodec, c.exported);
        EXPECT_NEAR(exported.duration, 2.0, 0.1);
        if (c.copied) {
            const std::string bytes = audioBytes(clip);
            EXPECT_GT(bytes.size(), 1000u);
            EXPECT_TRUE(audioBytes(path) == bytes) << "copied unchanged";
        }
    }

    // Two audio tracks: the first is exported, and the user is told of the other.
    const std::string twoTracks = home.file("two_tracks.mp4");
    std::string error;
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=1", "-f", "lavfi", "-i",
                        "sine=frequency=440:duration=1", "-f", "lavfi", "-i", "sine=frequency=880:duration=1", "-map",
                        "0", "-map", "1", "-map", "2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                        "yuv420p", "-c:a", "aac", twoTracks},
                       &error))
        << error;
    if (frame) frame->Destroy();
    frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(Open(twoTracks));
    const std::string path = Export("two_tracks_out.mp4", 1, static_cast<int>(host.frames.size()));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].utf8_string(), "The video has 2 audio tracks; only the first one is in the exported video.");
    EXPECT_EQ(Probe({"-select_streams", "a", "-show_entries", "stream=index", "-of", "csv=p=0", path}), "1");
}

// The same export from the main window's own open: the window hands the export the source (where
// its streams start, its audio's codec) with the track it extracted and the decoder's frame times.
class ExportInTheWindow : public mwtest::FrameTest {
protected:
    void SetUp() override {
        if (FindTool("ffmpeg").empty() || FindTool("ffprobe").empty()) GTEST_SKIP() << "ffmpeg or ffprobe absent";
        mwtest::FrameTest::SetUp();
    }
    void TearDown() override {
        if (frame) frame->CloseMediaWithTools();
        mwtest::FrameTest::TearDown();
    }
    vptest::TempDir clips;
};

// Scenes of 1.2 s (a clip of 4.8 s, each scene change on a frame kept at either rate): the window
// detects the faces of every exported frame for real, so its clips are shorter.
TEST_F(ExportInTheWindow, TheSoundKeepsItsPlaceAndPcmBecomesAac) {
    const double scene = 1.2;
    struct Case {
        const char* name;
        double videoStart, audioStart;
        const char* codec;
        const char* source;
        const char* exportedCodec;
        bool variableRate;
    } cases[] = {{"AAC starting 0.48 s after the pictures", 0, 0.48, "aac", "alate.mp4", "aac", false},
                 {"PCM in MOV, the pictures 0.5 s after the sound", 0.5, 0, "pcm_s16le", "vlate.mov", "aac", false},
                 // The frames' times are the decoder's own (the window hands the export decodeFrameTime).
                 {"variable rate, 25 then 12.5 frames a second", 0, 0, "aac", "vfr.mp4", "aac", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string clip = clips.file(c.source), out = clips.file(std::string("exported_") + c.source + ".mp4");
        std::string error;
        ASSERT_TRUE(
            MakeMarkedClip(clips.path(), clip, c.videoStart, c.audioStart, c.variableRate, c.codec, &error, scene))
            << error;
        ASSERT_TRUE(frame->OpenMediaWithTools(wxString::FromUTF8(clip), 3)) << (messages.empty() ? "" : messages[0]);
        ExportEnvironment& env = frame->player->GetExportEnvironment();
        env.showBusyInfo = false;
        env.progress = [](int, const wxString&) { return true; };
        env.showMessage = [this](const wxString& text) { messages.push_back(text); };
        ExportSettings& s = frame->player->exportSettings;
        s.startFrame = 1;
        s.endFrame = frame->player->frameCount;
        s.srcWidth = s.outWidth = frame->player->width;
        s.srcHeight = s.outHeight = frame->player->height;
        s.scale = 1.0f;
        s.cropOn = false;
        s.quality = 10;
        messages.clear();
        ASSERT_EQ(frame->player->ExportFrames(wxString::FromUTF8(out)), 0) << (messages.empty() ? "" : messages[0]);
        EXPECT_TRUE(messages.empty()) << messages[0];
        const ClipFacts source = ReadFacts(clip), exported = ReadFacts(out);
        EXPECT_EQ(exported.audioCodec, c.exportedCodec);
        ExpectMarksInPlace(ReadMarks(clip, source), out, exported, source.videoStart, 3, scene);
        EXPECT_NEAR(exported.audioStart - exported.videoStart, source.audioStart - source.videoStart, 0.04);
        frame->CloseMediaWithTools();
    }
}

}  // namespace
