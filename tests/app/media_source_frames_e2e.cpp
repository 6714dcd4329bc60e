// What the main window decodes is the source's own frames, with or without an audio track: clips
// the test makes (Motion JPEG with audio in AVI and MOV, intact and with one packet zeroed; an
// MPEG-4 AVI with MP3 whose first packet's chunk is spoiled, so that a stream copy of it decodes
// to fewer frames than the file) are opened as the file selector opens them, and the count the
// window shows and every picture it decodes equal ffmpeg's own decode of the file.
#include "main_frame_gui_support.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "codec/decode.h"
#include "codec_test_util.h"
#include "platform/child_process.h"

namespace {

// ffmpeg's decode of the first video stream of path, every decoded picture once (no frame repeated
// or dropped for a constant rate), as packed RGB.
std::vector<std::vector<uint8_t>> FfmpegPictures(const std::string& path, int width, int height) {
    ProcessOptions options;
    options.outputLimit = size_t(1) << 30;
    const ProcessResult r = RunProcess({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-i", "file:" + path, "-map",
                                        "0:v:0", "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"},
                                       options);
    std::vector<std::vector<uint8_t>> pictures;
    const size_t size = static_cast<size_t>(width) * height * 3;
    if (size == 0) return pictures;
    for (size_t at = 0; at + size <= r.output.size(); at += size)
        pictures.emplace_back(r.output.begin() + at, r.output.begin() + at + size);
    return pictures;
}

int Probe(const std::string& path, const char* entry) {
    const ProcessResult r = RunProcess({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                        "-show_entries", std::string("stream=") + entry, "-of", "default=nw=1:nk=1",
                                        "file:" + path});
    return r.ok() ? std::atoi(r.output.c_str()) : -1;
}

// The mean difference of two pictures per byte (a large number when their sizes differ).
double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / a.size();
}

enum class Damage { None, ZeroedPacket, SpoiledFirstChunk };

struct SourceCase {
    const char* name;
    const char* video;  // the lavfi source
    std::vector<std::string> codecs;
    Damage damage;
};

const std::vector<std::string> kMjpegWithAudio = {"-c:v", "mjpeg", "-q:v", "5", "-pix_fmt", "yuvj420p",
                                                  "-c:a",  "pcm_s16le"};
const char* const kSmall = "testsrc2=size=160x120:rate=25:duration=4";

const SourceCase kCases[] = {
    {"mjpeg_audio.avi", kSmall, kMjpegWithAudio, Damage::None},
    {"mjpeg_audio.mov", kSmall, kMjpegWithAudio, Damage::None},
    {"mjpeg_audio_zeroed.avi", kSmall, kMjpegWithAudio, Damage::ZeroedPacket},
    {"mjpeg_audio_zeroed.mov", kSmall, kMjpegWithAudio, Damage::ZeroedPacket},
    {"mpeg4_mp3_first_chunk.avi", "testsrc2=size=480x270:rate=25:duration=4",
     {"-c:v", "mpeg4", "-q:v", "5", "-g", "12", "-bf", "2", "-c:a", "libmp3lame", "-b:a", "64k"},
     Damage::SpoiledFirstChunk},
};

// 104 bytes from the size field of the first chunk after the AVI's "movi" list on, replaced by
// other bytes (the headers before it kept).
bool SpoilFirstChunk(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const size_t movi = data.find("movi");
    if (movi == std::string::npos || movi + 8 + 104 > data.size()) return false;
    for (size_t k = 0; k < 104; ++k) data[movi + 8 + k] = static_cast<char>((k * 37 + 11) & 0xff);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
    return static_cast<bool>(out);
}

std::string MakeSource(const SourceCase& c, const std::string& folder) {
    const std::string path = folder + "/" + c.name;
    const std::string intact = c.damage == Damage::ZeroedPacket ? path + ".intact" + std::strrchr(c.name, '.') : path;
    std::vector<std::string> argv = {"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", c.video,
                                     "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100"};
    argv.insert(argv.end(), c.codecs.begin(), c.codecs.end());
    argv.insert(argv.end(), {"-shortest", "file:" + intact});
    if (!RunProcess(argv).ok()) return std::string();
    switch (c.damage) {
    case Damage::None:
        return path;
    case Damage::ZeroedPacket:
        return codectest::SpoiledPacketCopy(intact, path, 40, codectest::PacketDamage::Zeroed) ? path : std::string();
    case Damage::SpoiledFirstChunk:
        return SpoilFirstChunk(path) ? path : std::string();
    }
    return std::string();
}

class SourceFrames : public mwtest::ToolsFrameTest, public ::testing::WithParamInterface<SourceCase> {
protected:
    // The picture the window decodes for frame n, reached as the video toolbar reaches it.
    std::vector<uint8_t> Show(int n) {
        frame->GoToFrame(n);
        vptest::PumpUntil([&] { return !frame->DecoderWaitsForRescan() && frame->GetCurrentFrame() == n; }, 20000);
        EXPECT_EQ(n, frame->GetCurrentFrame());
        if (!frame->decoder) return {};
        const VideoProps* props = decodeGetProps(frame->decoder);
        return std::vector<uint8_t>(props->rgb, props->rgb + static_cast<size_t>(props->width) * props->height * 3);
    }
};

}  // namespace

TEST_P(SourceFrames, TheWindowsCountAndPicturesAreThoseOfTheFile) {
    PTEST_REQUIRE_DETECTOR();
    codectest::QuietFfmpeg();
    const SourceCase& c = GetParam();
    const std::string path = MakeSource(c, home.path());
    ASSERT_FALSE(path.empty()) << "the clip could not be made";
    const int expected = Probe(path, "nb_read_frames");
    ASSERT_GT(expected, 0);
    const std::vector<std::vector<uint8_t>> reference =
        FfmpegPictures(path, Probe(path, "width"), Probe(path, "height"));
    ASSERT_EQ(static_cast<size_t>(expected), reference.size());

    ASSERT_TRUE(frame->OpenMediaWithTools(wxString::FromUTF8(path), 3)) << (messages.empty() ? "" : messages.back());
    EXPECT_FALSE(frame->audioPath.empty()) << "the audio track was extracted";
    EXPECT_EQ(expected, frame->GetFrameCount()) << "the count at the open";
    EXPECT_EQ(expected, Toolbar()->GetFrameCount());
    EXPECT_EQ(expected, frame->player->exportSettings.endFrame);
    // Every frame, stepping from the start: ffmpeg's picture of the file under the same number
    // (the conversion to RGB may round a byte here and there, a lossy copy differs throughout).
    int differing = 0;
    for (int n = 0; n < std::min(expected, frame->GetFrameCount()); ++n) {
        const double difference = MeanDifference(Show(n), reference[n]);
        if (difference > 0.5 && ++differing <= 3)
            ADD_FAILURE() << "frame " << n << " differs from ffmpeg's by " << difference << " per byte";
    }
    EXPECT_EQ(0, differing) << "frames that are not the file's";
    EXPECT_TRUE(messages.empty()) << messages.front();
}

INSTANTIATE_TEST_SUITE_P(Sources, SourceFrames, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SourceCase>& info) {
                             return codectest::TestName(info.param.name);
                         });
