// Damaged and joined videos opened in the main window as a user opens them (with the tools, under
// Xvfb): copies the test makes from clips of ffmpeg's test source. For each: the count the window
// shows from the open on is ffmpeg's decoded count; frame N reached by a seek from a fresh open is
// frame N of stepping from the start, before, at and after the damage and at the last frame; two
// linear decodes give the same pictures; a whole-clip export writes every frame in order, with the
// audio; and the damage holds the window no longer than half a second: the open no more than that
// longer than the intact source's open just before, the first seek past the damage no longer than
// that, and that seek goes back to the start of the file only within 120 frames of it (a longer
// way has a progress window). A hold is counted without the time the GUI thread waited for a
// processor, and the per-user folder is in memory, so neither a busy machine nor a busy disk
// stretches it. And damage that only a decode finds, met by a video export, and a clip whose first
// frames are damaged, which opens every time.
#include "main_frame_gui_support.h"
#include "progress_cancel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include <wx/timer.h>

#include "app/export_tools.h"
#include "codec/decode.h"
#include "codec/seek_table.h"
#include "codec_test_util.h"
#include "platform/child_process.h"

namespace {

// The longest time the GUI thread went without handling a timer event while the timer ran, less
// the time it waited meanwhile for a processor (what other programs on a busy machine add to it).
class LoopPing : public wxTimer {
public:
    void Begin() {
        last_ = vptest::ThreadNow();
        longest_ = 0;
        Start(10);
    }
    double End() {
        Stop();
        Note();
        return longest_;
    }
    void Notify() override { Note(); }

private:
    void Note() {
        const vptest::ThreadMoment now = vptest::ThreadNow();
        longest_ = std::max(longest_, vptest::HeldSeconds(last_, now));
        last_ = now;
    }
    vptest::ThreadMoment last_;
    double longest_ = 0;
};

// The number of frames ffmpeg decodes from the first video stream.
int DecodedFrames(const std::string& path) {
    ProcessResult r = RunProcess({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                  "-show_entries", "stream=nb_read_frames", "-of", "default=nw=1:nk=1",
                                  "file:" + path});
    return r.ok() ? std::atoi(r.output.c_str()) : -1;
}

bool HasAudio(const std::string& path) {
    ProcessResult r = RunProcess({"/usr/bin/ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of",
                                  "default=nw=1:nk=1", "file:" + path});
    return r.output.find("audio") != std::string::npos;
}

// The RGB pictures of a linear decode (stepping from the start) of path.
std::vector<std::vector<uint8_t>> LinearPictures(const std::string& path) {
    std::vector<std::vector<uint8_t>> pictures;
    DecodeOptions options{};
    options.rgbOnly = true;
    DecoderContext* dc = nullptr;
    if (decodeOpen(&dc, path.c_str(), false, nullptr, 10, nullptr, &options) != 0) {
        if (dc) decodeClose(&dc);
        return pictures;
    }
    const VideoProps* props = decodeGetProps(dc);
    for (int64_t n = 0; n < props->frameCount; ++n) {
        if (decodeGetFrame(dc, n) != n) break;
        pictures.emplace_back(props->rgb, props->rgb + static_cast<size_t>(props->width) * props->height * 3);
    }
    decodeClose(&dc);
    return pictures;
}

double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / a.size();
}

// --- The copies ----------------------------------------------------------------------------------

bool ReadAll(const std::string& path, std::string* data) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteAll(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out << data;
    return static_cast<bool>(out);
}

struct Source {
    const char* name;
    const char* args;  // ffmpeg's arguments after the inputs
    const char* video;
    bool audio;
};

// Every source is made once per build folder.
std::string SourcePath(const Source& s) {
    return codectest::CachedClip(
        std::string("damaged_source_") + s.name,
        [](const std::string& path, const void* a) {
            const Source* s = static_cast<const Source*>(a);
            std::string inputs = std::string("-f lavfi -i ") + s->video;
            if (s->audio) inputs += " -f lavfi -i sine=frequency=440:sample_rate=48000";
            return codectest::Ffmpeg(inputs + " " + s->args + (s->audio ? " -shortest" : "") + " '" + path + "'");
        },
        &s);
}

const Source kMjpeg{"mjpeg.avi", "-c:v mjpeg -q:v 5 -pix_fmt yuvj420p", "testsrc2=size=160x120:rate=25:duration=2.4", false};
const Source kMp4{"h264.mp4", "-c:v libx264 -preset ultrafast -g 25 -bf 3 -pix_fmt yuv420p -c:a aac -b:a 48k",
                  "testsrc2=size=160x120:rate=25:duration=10", true};
const Source kMov{"h264.mov", "-c:v libx264 -preset ultrafast -g 25 -bf 3 -pix_fmt yuv420p -c:a aac -b:a 48k",
                  "testsrc2=size=160x120:rate=25:duration=10", true};
const Source kMkv{"h264.mkv", "-c:v libx264 -preset ultrafast -g 25 -bf 3 -pix_fmt yuv420p -c:a aac -b:a 48k",
                  "testsrc2=size=160x120:rate=25:duration=10", true};
const Source kMpeg4{"mpeg4.avi", "-c:v mpeg4 -q:v 5 -g 12 -bf 2", "testsrc2=size=160x120:rate=25:duration=4", false};
const Source kTsPart{"part.ts", "-c:v libx264 -preset ultrafast -g 25 -bf 2 -pix_fmt yuv420p -c:a mp2",
                     "testsrc2=size=160x120:rate=25:duration=10", true};
const Source kPsPart{"part.mpg", "-c:v mpeg2video -q:v 4 -g 12 -bf 2", "testsrc2=size=176x144:rate=25:duration=6",
                     false};
// Long and small: 30 s at 10 frames a second.
const Source kLong{"long.mp4", "-c:v libx264 -preset ultrafast -g 25 -bf 3 -pix_fmt yuv420p -c:a aac -b:a 48k",
                   "testsrc2=size=160x120:rate=10:duration=30", true};
// A key frame every 6 seconds.
const Source kLongGop{"long_gop.mp4",
                      "-c:v libx264 -preset ultrafast -g 150 -keyint_min 150 -sc_threshold 0 -bf 3 -pix_fmt yuv420p "
                      "-c:a aac -b:a 48k",
                      "testsrc2=size=160x120:rate=25:duration=18", true};
// Larger frames, so that a pass over them takes a moment.
const Source kMjpegLarge{"mjpeg_large.avi", "-c:v mjpeg -q:v 5 -pix_fmt yuvj420p",
                         "testsrc2=size=640x480:rate=25:duration=16", false};

// A 640x360 clip with audio whose first frames are damaged past their headers.
const Source kWide{"h264_wide_8s.mp4", "-c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac",
                   "testsrc2=size=640x360:rate=25:duration=8", true};

enum class Damage { Huffman, SliceOfFF, ScanZeroed, Index, Joined, Sampling, SliceZeroed, SliceFlipped, FirstBytes };

struct DamagedCase {
    const char* name;
    const Source* source;
    Damage damage;
    int packet;     // the damaged packet (file order), or with keyPacket >= 0 ...
    int keyPacket;  // ... this key packet (from 0), or the packet right after it (afterKey)
    bool afterKey;
};

// The packet to damage.
int PacketOf(const DamagedCase& c, const std::string& source) {
    if (c.keyPacket < 0) return c.packet;
    const std::vector<bool> keys = codectest::PacketKeys(source);
    int seen = -1;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] && ++seen == c.keyPacket) return static_cast<int>(i) + (c.afterKey ? 1 : 0);
    return -1;
}

// An AVI whose index gives the video packets other timestamps than a linear read: one video
// entry of the index is made another stream's, so every later entry counts one frame less.
bool SpoiledIndexCopy(const std::string& src, const std::string& dst) {
    std::string data;
    if (!ReadAll(src, &data)) return false;
    const size_t index = data.rfind("idx1");
    if (index == std::string::npos) return false;
    int seen = 0;
    for (size_t at = index + 8; at + 16 <= data.size(); at += 16)
        if (data.compare(at, 4, "00dc") == 0 && ++seen == 41) {
            data.replace(at, 4, "01dc");
            return WriteAll(dst, data);
        }
    return false;
}

// 15 bytes of the first 64 KB replaced, at places and by values of a fixed pseudo-random
// sequence, after the start of the media data (the file's headers, at its end, are kept): the
// first frames' picture data.
bool FirstBytesReplaced(const std::string& src, const std::string& dst) {
    std::string data;
    if (!ReadAll(src, &data)) return false;
    const size_t mdat = data.find("mdat");
    const size_t end = 65536;
    if (mdat == std::string::npos || mdat + 8 + 64 >= end || data.size() < end) return false;
    const size_t start = mdat + 8 + 64;
    uint64_t x = 2;
    auto next = [&x] { return x = x * 6364136223846793005ull + 1442695040888963407ull; };
    for (int k = 0; k < 15; ++k) {
        const size_t at = start + (next() >> 33) % (end - start);
        data[at] = static_cast<char>((next() >> 25) & 255);
    }
    return WriteAll(dst, data);
}

std::string DamagedPath(const DamagedCase& c) {
    const std::string source = SourcePath(*c.source);
    if (source.empty()) return std::string();
    struct Args {
        const DamagedCase* c;
        std::string source;
    } args{&c, source};
    return codectest::CachedClip(
        std::string("damaged_") + c.name,
        [](const std::string& path, const void* a) {
            const Args* args = static_cast<const Args*>(a);
            switch (args->c->damage) {
            case Damage::Huffman:
                return codectest::SpoiledPacketCopy(args->source, path, PacketOf(*args->c, args->source),
                                                    codectest::PacketDamage::HuffmanTable);
            case Damage::SliceOfFF:
                return codectest::SpoiledPacketCopy(args->source, path, PacketOf(*args->c, args->source),
                                                    codectest::PacketDamage::SliceHeaderOfFF);
            case Damage::ScanZeroed:
                return codectest::SpoiledPacketCopy(args->source, path, PacketOf(*args->c, args->source),
                                                    codectest::PacketDamage::ScanZeroed);
            case Damage::Sampling:
                return codectest::SpoiledPacketCopy(args->source, path, PacketOf(*args->c, args->source),
                                                    codectest::PacketDamage::Sampling);
            case Damage::SliceZeroed:
                return codectest::SpoiledPacketCopy(args->source, path, PacketOf(*args->c, args->source),
                                                    codectest::PacketDamage::SliceDataZeroed);
            case Damage::SliceFlipped:
                return codectest::SpoiledPacketCopy(args->source, path, PacketOf(*args->c, args->source),
                                                    codectest::PacketDamage::SliceDataFlipped);
            case Damage::FirstBytes:
                return FirstBytesReplaced(args->source, path);
            case Damage::Index:
                return SpoiledIndexCopy(args->source, path);
            case Damage::Joined: {
                std::string one;
                return ReadAll(args->source, &one) && WriteAll(path, one + one);
            }
            }
            return false;
        },
        &args);
}

const DamagedCase kCases[] = {
    {"huffman_start.avi", &kMjpeg, Damage::Huffman, 0, -1, false},
    {"huffman_middle.avi", &kMjpeg, Damage::Huffman, 30, -1, false},
    {"huffman_end.avi", &kMjpeg, Damage::Huffman, 59, -1, false},
    {"ff_p_slice.mp4", &kMp4, Damage::SliceOfFF, 0, 2, true},
    {"ff_idr.mp4", &kMp4, Damage::SliceOfFF, 0, 2, false},
    {"ff_p_slice.mov", &kMov, Damage::SliceOfFF, 0, 2, true},
    {"ff_idr.mov", &kMov, Damage::SliceOfFF, 0, 2, false},
    {"ff_p_slice.mkv", &kMkv, Damage::SliceOfFF, 0, 2, true},
    {"ff_idr.mkv", &kMkv, Damage::SliceOfFF, 0, 2, false},
    {"scan_zeroed.avi", &kMjpeg, Damage::ScanZeroed, 30, -1, false},
    // Damage inside the picture data, every header sound: only a decode finds it.
    {"zeroed_idr_data.mp4", &kMp4, Damage::SliceZeroed, 0, 2, false},
    {"flipped_p_data.mp4", &kMp4, Damage::SliceFlipped, 0, 2, true},
    {"zeroed_idr_data.mov", &kMov, Damage::SliceZeroed, 0, 2, false},
    {"flipped_p_data.mov", &kMov, Damage::SliceFlipped, 0, 2, true},
    {"index_stamps.avi", &kMpeg4, Damage::Index, 40, -1, false},
    {"joined.ts", &kTsPart, Damage::Joined, 250, -1, false},
    {"joined.mpg", &kPsPart, Damage::Joined, 150, -1, false},
    {"long_ff_p_slice.mp4", &kLong, Damage::SliceOfFF, 0, 1, true},
    // Near the end of the long clip (25 s into 30).
    {"long_late_ff_p_slice.mp4", &kLong, Damage::SliceOfFF, 0, 10, true},
    // Its frames come by the key frame 150 frames before theirs: the progress window's way.
    {"long_gop_ff_p_slice.mp4", &kLongGop, Damage::SliceOfFF, 0, 2, true},
};

// Every frame of an export in order: each exported picture is nearer to its own frame of the
// linear decode than to the frames beside it.
void ExpectFramesInOrder(const std::vector<std::vector<uint8_t>>& exported, const std::vector<std::vector<uint8_t>>& steps) {
    ASSERT_EQ(steps.size(), exported.size());
    int misplaced = 0;
    for (size_t i = 0; i < exported.size(); ++i) {
        const double own = MeanDifference(exported[i], steps[i]);
        const double earlier = i > 0 ? MeanDifference(exported[i], steps[i - 1]) : 1e9;
        const double later = i + 1 < steps.size() ? MeanDifference(exported[i], steps[i + 1]) : 1e9;
        if (own >= earlier || own >= later) {
            if (++misplaced <= 3) ADD_FAILURE() << "exported frame " << i << " is not frame " << i;
        }
    }
    EXPECT_EQ(0, misplaced);
}

class DamagedWindow : public mwtest::ToolsFrameTest {
protected:
    // The per-user folder (the settings the open writes and syncs, the streams the tools copy) in
    // memory where the system has a memory file system: the holds are the program's, not the
    // disk's under other programs' writes.
    void SetUp() override {
        mwtest::ToolsFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure() || vptest::MemoryFolder().empty()) return;
        memoryHome = std::make_unique<vptest::TempDir>(vptest::MemoryFolder());
        config.reset();
        config = std::make_unique<vptest::ScopedEnv>("XDG_CONFIG_HOME", memoryHome->path().c_str());
    }
    // Opens path as the file selector does; the longest hold of the GUI thread goes to *held.
    bool Open(const std::string& path, double* held) {
        ping.Begin();
        const bool opened = frame->OpenMediaWithTools(wxString::FromUTF8(path), 3);
        *held = ping.End();
        return opened;
    }
    // Shows frame n as the video toolbar does (a frame whose way the decoder leaves to the
    // window's progress window comes once the window has run it); its picture, and the longest
    // hold of the GUI thread meanwhile. *rewound: whether the request itself went back to the start
    // of the file (-1 when it left its way to the progress window).
    std::vector<uint8_t> Show(int n, double* held = nullptr, int* rewound = nullptr) {
        ping.Begin();
        const int64_t rewinds = frame->decoder ? frame->decoder->rewinds : 0;
        frame->GoToFrame(n);
        if (rewound)
            *rewound = frame->DecoderWaitsForRescan() || !frame->decoder ? -1 : frame->decoder->rewinds > rewinds;
        vptest::PumpUntil([&] { return !frame->DecoderWaitsForRescan() && frame->GetCurrentFrame() == n; }, 20000);
        const double longest = ping.End();
        if (held) *held = longest;
        EXPECT_EQ(n, frame->GetCurrentFrame());
        if (!frame->decoder) return {};
        const VideoProps* props = decodeGetProps(frame->decoder);
        return std::vector<uint8_t>(props->rgb, props->rgb + static_cast<size_t>(props->width) * props->height * 3);
    }
    LoopPing ping;
    std::unique_ptr<vptest::TempDir> memoryHome;
};

class DamagedVideo : public DamagedWindow, public ::testing::WithParamInterface<DamagedCase> {};

const double kLongestHold = 0.5;

TEST_P(DamagedVideo, CountSeeksStepsExportAndTheWindowAgree) {
    PTEST_REQUIRE_DETECTOR();
    codectest::QuietFfmpeg();
    const DamagedCase& c = GetParam();
    const std::string path = DamagedPath(c);
    ASSERT_FALSE(path.empty()) << "the damaged copy could not be made";
    const int expected = DecodedFrames(path);
    ASSERT_GT(expected, 0);

    // The count from the open on. The open of the intact source, just before, holds the window as
    // long as an open does on this machine at this time (the first frame's faces detected, the
    // window laid out and painted): the damaged copy's open holds it no more than half a second
    // longer.
    double intactHeld = 0, held = 0;
    ASSERT_TRUE(Open(SourcePath(*c.source), &intactHeld)) << (messages.empty() ? "" : messages.back());
    frame->CloseMediaWithTools();
    ASSERT_TRUE(Open(path, &held)) << (messages.empty() ? "" : messages.back());
    EXPECT_LT(held, intactHeld + kLongestHold)
        << "the window was held during the open (the intact source's open held it " << intactHeld << " s)";
    EXPECT_EQ(expected, frame->GetFrameCount()) << "the count at the open";
    EXPECT_EQ(expected, Toolbar()->GetFrameCount());
    EXPECT_EQ(expected, frame->player->exportSettings.endFrame);

    // Stepping from the start, twice: the same pictures (the decode does not hang on threads).
    const std::string decoded = frame->videoPath.utf8_string();
    const std::vector<std::vector<uint8_t>> steps = LinearPictures(decoded);
    ASSERT_EQ(static_cast<size_t>(expected), steps.size()) << "stepping reaches every frame";
    EXPECT_TRUE(steps == LinearPictures(decoded)) << "two linear decodes differ";

    // Seeks from a fresh open: after the damage first, then at it, before it and the last frame.
    const int last = expected - 1;
    // The damaged packet's place stands for the frame at the damage (the join for joined files).
    const int at = std::min(c.keyPacket >= 0 ? PacketOf(c, SourcePath(*c.source)) : c.packet, last);
    ASSERT_GE(at, 0);
    const int after = std::min(at + 12, last), before = std::max(at - 3, 0);
    double seekHeld = 0;
    int rewound = 0;
    const SeekTableEntry* interval = seekTableFind(frame->decoder->table, after);
    ASSERT_NE(interval, nullptr);
    const int64_t key = interval->keyframeID;
    EXPECT_TRUE(Show(after, &seekHeld, &rewound) == steps[after]) << "frame " << after << " by a seek";
    EXPECT_LT(seekHeld, kLongestHold) << "the first seek past the damage held the window";
    if (key > 120) {
        EXPECT_NE(1, rewound) << "the first seek past the damage decoded from the start of the file, " << key
                              << " frames before its interval's key frame, without a progress window";
    }
    for (int n : {at, before, last, after + 1 <= last ? after + 1 : last})
        EXPECT_TRUE(Show(n) == steps[n]) << "frame " << n << " by a seek";
    frame->CloseMediaWithTools();
    ASSERT_TRUE(Open(path, &held));
    EXPECT_TRUE(Show(last) == steps[last]) << "the last frame by a seek from a fresh open";
    EXPECT_TRUE(Show(at) == steps[at]) << "frame " << at << " by a seek after the last";
    for (int n = std::max(0, at - 2); n <= std::min(last, at + 2); ++n)
        EXPECT_TRUE(Show(n) == steps[n]) << "frame " << n << " by a step";

    // A whole-clip export: every frame, in order, with the audio.
    const std::string out = home.file("whole.mp4");
    ASSERT_EQ(ExportWhole(out), 0) << (messages.empty() ? "" : messages.back());
    EXPECT_EQ(expected, DecodedFrames(out)) << "every frame exported";
    EXPECT_EQ(c.source->audio, HasAudio(out)) << "the audio track";
    ExpectFramesInOrder(LinearPictures(out), steps);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

INSTANTIATE_TEST_SUITE_P(Copies, DamagedVideo, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DamagedCase>& info) {
                             return codectest::TestName(info.param.name);
                         });

// A packet whose headers read as sound but that the decoder cannot decode (JPEG sampling factors
// it has no path for): the open counts the packets (60), and the whole-clip export is the decode
// that meets the damage. The frame numbers are made again there, with the progress window, and
// the export goes on with the corrected ones: every decodable frame, in order; the message says
// that one frame was left out; the window shows the corrected count and keeps the media open.
TEST_F(DamagedWindow, AnExportThatMeetsDamageNoHeaderShowsGoesOnWithTheCorrectedFrameNumbers) {
    PTEST_REQUIRE_DETECTOR();
    codectest::QuietFfmpeg();
    const DamagedCase c{"sampling_middle.avi", &kMjpeg, Damage::Sampling, 30, -1, false};
    const std::string path = DamagedPath(c);
    ASSERT_FALSE(path.empty()) << "the damaged copy could not be made";
    const int expected = DecodedFrames(path);
    ASSERT_EQ(59, expected);
    double held = 0;
    ASSERT_TRUE(Open(path, &held)) << (messages.empty() ? "" : messages.back());
    EXPECT_EQ(60, frame->GetFrameCount()) << "the packets' count: the headers hide the damage";
    const std::vector<std::vector<uint8_t>> steps = LinearPictures(frame->videoPath.utf8_string());
    ASSERT_EQ(static_cast<size_t>(expected), steps.size());

    const std::string out = home.file("whole.mp4");
    ASSERT_EQ(ExportWhole(out), 0) << (messages.empty() ? "" : messages.back());
    EXPECT_EQ(expected, DecodedFrames(out)) << "every decodable frame exported";
    ExpectFramesInOrder(LinearPictures(out), steps);
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(ExportSkippedFramesText(1), messages[0]);
    EXPECT_TRUE(frame->videoLoaded);
    EXPECT_EQ(expected, frame->GetFrameCount());
    EXPECT_EQ(expected, Toolbar()->GetFrameCount());
    EXPECT_EQ(expected, frame->player->exportSettings.endFrame);
    EXPECT_TRUE(Show(40) == steps[40]) << "frame 40 after the export";
}

// Frame 0 damaged past its headers (bytes of its picture data replaced): the decoder meets the
// damage only when it decodes frame 0, possibly in frame 0's own request at the open. The window
// opens the file every time, as ffmpeg decodes it (a table the first request finds wrong is made
// again behind the progress window), with ffmpeg's count, and shows the linear decode's frames.
TEST_F(DamagedWindow, AFileWhoseFirstFrameIsDamagedOpensEveryTime) {
    PTEST_REQUIRE_DETECTOR();
    codectest::QuietFfmpeg();
    const DamagedCase c{"first_64k_bytes.mp4", &kWide, Damage::FirstBytes, 0, -1, false};
    const std::string path = DamagedPath(c);
    ASSERT_FALSE(path.empty()) << "the damaged copy could not be made";
    const int expected = DecodedFrames(path);
    ASSERT_GT(expected, 0);
    std::vector<std::vector<uint8_t>> steps;
    for (int start = 0; start < 4; ++start) {
        double held = 0;
        ASSERT_TRUE(Open(path, &held)) << "start " << start + 1 << ": " << (messages.empty() ? "" : messages.back());
        EXPECT_EQ(expected, frame->GetFrameCount()) << "the count at start " << start + 1;
        EXPECT_EQ(expected, Toolbar()->GetFrameCount());
        if (steps.empty()) steps = LinearPictures(frame->videoPath.utf8_string());
        ASSERT_EQ(static_cast<size_t>(expected), steps.size());
        EXPECT_TRUE(Show(0) == steps[0]) << "frame 0 at start " << start + 1;
        EXPECT_TRUE(Show(expected - 1) == steps[expected - 1]) << "the last frame at start " << start + 1;
        frame->CloseMediaWithTools();
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// Cancel in the progress window of that pass, during the export: the export ends as cancelled
// (nothing written), and the media is closed once the export has ended, without a message; the
// next open works.
TEST_F(DamagedWindow, CancelInTheRescanWindowDuringAnExportEndsTheExportAndThenClosesTheMedia) {
    PTEST_REQUIRE_DETECTOR();
    codectest::QuietFfmpeg();
    const DamagedCase c{"sampling_large.avi", &kMjpegLarge, Damage::Sampling, 20, -1, false};
    const std::string path = DamagedPath(c);
    ASSERT_FALSE(path.empty()) << "the damaged copy could not be made";
    double held = 0;
    ASSERT_TRUE(Open(path, &held)) << (messages.empty() ? "" : messages.back());
    ASSERT_EQ(400, frame->GetFrameCount());

    const std::string out = home.file("whole.mp4");
    int result = 0;
    {
        mwtest::CancelPresser press(0);
        result = ExportWhole(out);
        EXPECT_TRUE(press.pressed) << "no progress window with Cancel during the export";
    }
    EXPECT_EQ(1, result) << "the export ends as cancelled";
    EXPECT_FALSE(vptest::FileExists(out));
    EXPECT_TRUE(vptest::PumpUntil([&] { return !frame->videoLoaded; }, 5000)) << "the media stays open";
    EXPECT_EQ(frame->decoder, nullptr);
    EXPECT_TRUE(messages.empty()) << messages.front();
    ASSERT_TRUE(Open(SourcePath(kMjpeg), &held));
    EXPECT_TRUE(frame->videoLoaded);
}

}  // namespace
