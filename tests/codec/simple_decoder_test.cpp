// The stream reader: output size, frame rate, draining, image sequences, broken and odd input.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "codec/decode.h"
#include "codec/simple_decoder.h"
#include "codec_test_util.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Owns one decoder and one reusable frame for a test. A failed open leaves the decoder pointer
// null, so the destructor must test it: closing a null decoder stops the program.
struct Reader {
    SimpleDecoder* sd = nullptr;
    AVFrame* frame = av_frame_alloc();
    ~Reader()
    {
        av_frame_free(&frame);
        if (sd)
            sdClose(&sd);
    }
    // Reads every remaining video frame; the count, or the first error other than the end.
    int64_t ReadAll()
    {
        int64_t n = 0;
        int ret;
        // The loop ends on the first negative result. Only the end of the stream gives the count;
        // another error is returned as its negative code, so a comparison with an expected count
        // fails and shows it.
        while ((ret = sdReadFrame(sd, SD_READ_VIDEO, frame)) >= 0) {
            EXPECT_EQ(0, sdConvertFrame(sd, frame, n));
            // The frame's buffers are released before the same AVFrame is filled again.
            av_frame_unref(frame);
            ++n;
        }
        return ret == AVERROR_EOF ? n : ret;
    }
};

// A size within the limit stays as it is, even when odd (1279 x 721). Above it the longer side
// becomes 1920 and the other goes to the nearest even number: 1001 * 1920 / 1999 = 961.4 gives
// 962, and 2160 * 1920 / 4096 = 1012.5 gives 1012.
TEST(OutputSize, LongerSideAtMost1920KeepingEvenSizes)
{
    const struct {
        int w, h, ow, oh;
    } cases[] = {
        {3840, 2160, 1920, 1080}, {4096, 2160, 1920, 1012}, {1999, 1001, 1920, 962}, {1000, 3000, 640, 1920},
        {1279, 721, 1279, 721},   {1920, 1920, 1920, 1920}, {2000, 2000, 1920, 1920}, {1920, 1081, 1920, 1081},
        {318, 178, 318, 178},     {1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        int w = 0, h = 0;
        sdOutputSize(c.w, c.h, &w, &h);
        EXPECT_EQ(c.ow, w) << c.w << "x" << c.h;
        EXPECT_EQ(c.oh, h) << c.w << "x" << c.h;
    }
}

// A rate of 0/0 counts as unknown and falls back to the second argument; when both are unknown the
// result is 0 and not a division by zero.
TEST(FrameRate, AverageRateElseTheFirstStreamsBaseRate)
{
    EXPECT_FLOAT_EQ(25.0f, sdFrameRate(AVRational{25, 1}, AVRational{0, 0}));
    EXPECT_NEAR(29.97, sdFrameRate(AVRational{0, 0}, AVRational{30000, 1001}), 0.001);
    EXPECT_FLOAT_EQ(0.0f, sdFrameRate(AVRational{0, 0}, AVRational{0, 0}));
    EXPECT_FLOAT_EQ(0.0f, sdFrameRate(AVRational{0, 1}, AVRational{30000, 1001}));  // 0/1 stays 0
    EXPECT_DOUBLE_EQ(0.5, rationalToDouble(AVRational{1, 2}));
}

// GoogleTest builds a new fixture object for each test, so each gets its own temporary folder,
// while the FFmpeg logging is set once for the suite.
class ReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { codectest::QuietFfmpeg(); }
    vptest::TempDir dir;
};

TEST_F(ReaderTest, BigFramesAreScaledDown)
{
    const struct {
        const char* size;
        int w, h;
    } cases[] = {{"3840x2160", 1920, 1080}, {"4096x2160", 1920, 1012}, {"1000x3000", 640, 1920}, {"1280x720", 1280, 720}};
    for (const auto& c : cases) {
        const std::string path =
            codectest::CachedTestClip(std::string("reader_") + c.size + ".avi", c.size, 2, "-c:v mjpeg -q:v 20 -pix_fmt yuvj420p");
        ASSERT_FALSE(path.empty());
        Reader r;
        // The comparison turns the result into 0 or 1, so any result that is not negative counts
        // as opened.
        ASSERT_EQ(0, sdOpen(&r.sd, path.c_str()) < 0) << c.size;
        EXPECT_EQ(c.w, r.sd->props->width) << c.size;
        EXPECT_EQ(c.h, r.sd->props->height) << c.size;
        EXPECT_EQ(2, r.ReadAll());
    }
}

TEST_F(ReaderTest, HeldFramesAreDrainedAtTheEndThenEof)
{
    // B-frames: the decoder holds frames after the last packet.
    const std::string path =
        codectest::CachedTestClip("reader_b.mp4", "160x120", 37, "-c:v libx264 -preset ultrafast -bf 3 -g 12 -pix_fmt yuv420p");
    ASSERT_FALSE(path.empty());
    Reader r;
    ASSERT_GE(sdOpen(&r.sd, path.c_str()), 0);
    EXPECT_EQ(0u, r.sd->mediaType);
    EXPECT_EQ(37, r.sd->props->frameCount);
    EXPECT_EQ(37, r.ReadAll());
    // ReadAll has already met the end once; asking again must give the same answer rather than a
    // stale frame or another error.
    EXPECT_EQ(AVERROR_EOF, sdReadFrame(r.sd, SD_READ_VIDEO, r.frame));
    // A seek to the start delivers the key frame again.
    ASSERT_EQ(0, sdSeek(r.sd, 0));
    ASSERT_GE(sdReadFrame(r.sd, SD_READ_VIDEO, r.frame), 0);
    EXPECT_TRUE(r.frame->key_frame);
}

// A decoder that refuses every packet once (as a decoder does that still holds output).
int gRefusals = 0;
// Stands in for the decoder's send function. A packet seen for the first time is refused without
// reaching the decoder; the same packet offered again goes through. The address alone cannot tell
// packets apart, because a reader may reuse one AVPacket, so the file position is compared too. It
// starts at -2 since FFmpeg uses -1 for an unknown position. The null packet that starts draining
// is passed on at once.
int RefuseOnce(AVCodecContext* ctx, const AVPacket* packet)
{
    static const AVPacket* last = nullptr;
    static int64_t lastPos = -2;
    if (packet && (packet != last || packet->pos != lastPos)) {
        last = packet;
        lastPos = packet->pos;
        ++gRefusals;
        return AVERROR(EAGAIN);
    }
    return avcodec_send_packet(ctx, packet);
}

TEST_F(ReaderTest, PacketRefusedWithEagainIsSentAgain)
{
    const std::string path =
        codectest::CachedTestClip("reader_b.mp4", "160x120", 37, "-c:v libx264 -preset ultrafast -bf 3 -g 12 -pix_fmt yuv420p");
    ASSERT_FALSE(path.empty());
    Reader r;
    ASSERT_GE(sdOpen(&r.sd, path.c_str()), 0);
    // Replaced after the open, so only the reads below meet the refusals.
    r.sd->video->send = RefuseOnce;
    gRefusals = 0;
    EXPECT_EQ(37, r.ReadAll()) << "no packet is lost";
    // The 37 frames come from 37 packets, each refused at least once; a lower count would mean the
    // replaced function was not used for all of them.
    EXPECT_GE(gRefusals, 37);
}

TEST_F(ReaderTest, EveryFrameOfOneBytePacketsIsDelivered)
{
    // 1 x 1 grey raw video: every packet is one byte long and gives one frame.
    const std::string path = codectest::CachedClip(
        "reader_1x1.nut",
        [](const std::string& out, const void*) {
            return codectest::Ffmpeg("-f lavfi -i color=c=gray:size=2x2 -frames:v 10 -vf scale=1:1 -pix_fmt gray "
                                     "-c:v rawvideo '" + out + "'");
        },
        nullptr);
    ASSERT_FALSE(path.empty());
    Reader r;
    ASSERT_GE(sdOpen(&r.sd, path.c_str()), 0);
    EXPECT_EQ(1, r.sd->props->width);
    EXPECT_EQ(10, r.ReadAll());
}

TEST_F(ReaderTest, OneFrameVideoIsAVideoNotASequence)
{
    const std::string path = codectest::CachedTestClip("reader_single.mp4", "160x120", 1, "-c:v libx264 -pix_fmt yuv420p");
    ASSERT_FALSE(path.empty());
    Reader r;
    ASSERT_GE(sdOpen(&r.sd, path.c_str()), 0);
    // A sequence would have MEDIATYPE_SEQUENCE here; a frame count of one must not be enough to
    // choose that path.
    EXPECT_EQ(0u, r.sd->mediaType);
    EXPECT_EQ(1, r.ReadAll());
}

TEST_F(ReaderTest, SizeChangeInTheStreamIsScaledToTheFirstSize)
{
    // Raw H.264 streams of different sizes and pixel formats one after the other: the big one
    // first, so that a scaler kept for it would read past the smaller frames.
    const std::string a = codectest::CachedTestClip("reader_a.h264", "160x120", 5, "-c:v libx264 -pix_fmt yuv420p");
    const std::string b = codectest::CachedTestClip("reader_b.h264", "640x480", 5, "-c:v libx264 -pix_fmt yuv444p");
    const std::string ba = dir.file("ba.h264");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    // Raw H.264 streams can be joined byte by byte. The order big, small, big, small changes size
    // and format three times, and 4 * 5 frames make the 20 expected below.
    ASSERT_EQ(0, system(("cat '" + b + "' '" + a + "' '" + b + "' '" + a + "' > '" + ba + "'").c_str()));
    Reader r;
    ASSERT_GE(sdOpen(&r.sd, ba.c_str()), 0);
    EXPECT_EQ(640, r.sd->props->width);
    // Kept to show that the size changes do not reallocate the output picture, since callers may
    // hold this pointer.
    const uint8_t* rgb = r.sd->props->rgb;
    EXPECT_EQ(20, r.ReadAll());
    EXPECT_EQ(rgb, r.sd->props->rgb) << "the pictures stay where they are";
    EXPECT_EQ(640, r.sd->props->width);
    // The scalers were made again for the last frame's size and format.
    EXPECT_EQ(160, r.sd->scalerWidth);
    EXPECT_EQ(120, r.sd->scalerHeight);
    EXPECT_EQ(AV_PIX_FMT_YUV420P, r.sd->scalerFormat);
}

TEST_F(ReaderTest, SequenceRunAroundTheNamedImage)
{
    const std::string seq = dir.file("seq");
    fs::create_directory(seq);
    ASSERT_TRUE(codectest::Ffmpeg("-f lavfi -i testsrc2=size=64x48:rate=25 -frames:v 57 -start_number 1 '" + seq +
                                  "/img%04d.png'"));
    Reader r;
    // The run is found in both directions from the named number, 42, and the width of its digits
    // gives the %04d of the pattern.
    ASSERT_GE(sdOpen(&r.sd, (seq + "/img0042.png").c_str()), 0);
    EXPECT_EQ(static_cast<uint32_t>(MEDIATYPE_SEQUENCE), r.sd->mediaType);
    EXPECT_STREQ((seq + "/img%04d.png").c_str(), r.sd->pattern);
    EXPECT_EQ(1, r.sd->seqFirst);
    EXPECT_EQ(57, r.sd->seqLast);
    EXPECT_EQ(57, r.sd->props->frameCount);
    EXPECT_EQ(nullptr, r.sd->format) << "a sequence holds no open input between reads";
    // Seeking to position 10 makes the next read deliver img0011.png.
    ASSERT_EQ(0, sdSeek(r.sd, 10));
    ASSERT_GE(sdReadFrame(r.sd, SD_READ_VIDEO, r.frame), 0);
    // The frame carries its position in the sequence, counted from 0, and not the image's number:
    // position 10 is number seqFirst + 10 = 11.
    EXPECT_EQ(10, r.frame->pkt_dts);
    EXPECT_EQ(10, r.sd->seqIndex);
    av_frame_unref(r.frame);
    // Images 12 to 57 are left, which is 46.
    EXPECT_EQ(57 - 11, r.ReadAll());
    EXPECT_EQ(AVERROR_EOF, sdReadFrame(r.sd, SD_READ_VIDEO, r.frame));
}

TEST_F(ReaderTest, SequenceNames)
{
    const std::string d = dir.path();
    // Makes frame0.jpg to frame9.jpg, numbers without leading zeros, so the pattern has a plain
    // %d.
    ASSERT_TRUE(codectest::Ffmpeg("-f lavfi -i color=c=red:size=32x24 -frames:v 10 -start_number 0 '" + d + "/frame%d.jpg'"));
    fs::copy_file(d + "/frame3.jpg", d + "/photo.jpg");
    {
        // Image 0 belongs to the run only when it is the one named.
        Reader r;
        ASSERT_GE(sdOpen(&r.sd, (d + "/frame7.jpg").c_str()), 0);
        EXPECT_STREQ((d + "/frame%d.jpg").c_str(), r.sd->pattern);
        EXPECT_EQ(1, r.sd->seqFirst);
        EXPECT_EQ(9, r.sd->seqLast);
        EXPECT_EQ(9, r.ReadAll());
    }
    {
        Reader r;
        ASSERT_GE(sdOpen(&r.sd, (d + "/frame0.jpg").c_str()), 0);
        // With image 0 named, the run is 0 to 9 and has 10 images; from frame7.jpg above it was 1
        // to 9.
        EXPECT_EQ(0, r.sd->seqFirst);
        EXPECT_EQ(10, r.sd->props->frameCount);
    }
    {
        // No number: the pattern photo%d.jpg and number 0; photo0.jpg does not exist.
        Reader r;
        ASSERT_GE(sdOpen(&r.sd, (d + "/photo.jpg").c_str()), 0);
        EXPECT_STREQ((d + "/photo%d.jpg").c_str(), r.sd->pattern);
        EXPECT_EQ(1, r.sd->props->frameCount);
        // The open succeeds because the named photo.jpg exists, but reads go through the pattern,
        // so the missing photo0.jpg shows up only here.
        EXPECT_EQ(-ENOENT, sdReadFrame(r.sd, SD_READ_VIDEO, r.frame));
    }
}

TEST_F(ReaderTest, PercentInSequenceNamesIsTakenLiterally)
{
    // A '%' in the name must not change which files are read.
    const std::string d = dir.file("50% off %d");
    fs::create_directory(d);
    // The images are written under a plain name first, because ffmpeg would treat each % in an
    // output path as part of its own number pattern; the renames then put the literal %d into the
    // names.
    ASSERT_TRUE(codectest::Ffmpeg("-f lavfi -i testsrc2=size=32x24 -frames:v 3 -start_number 1 '" + dir.path() + "/a_%d.png'"));
    for (int i = 1; i <= 3; ++i)
        fs::rename(dir.path() + "/a_" + std::to_string(i) + ".png", d + "/a%d_" + std::to_string(i) + ".png");
    Reader r;
    // Both the folder and the file name hold a %d. Only the final 2 is the image number, so the
    // run must be 1 to 3.
    ASSERT_GE(sdOpen(&r.sd, (d + "/a%d_2.png").c_str()), 0);
    EXPECT_EQ(1, r.sd->seqFirst);
    EXPECT_EQ(3, r.sd->seqLast);
    EXPECT_EQ(3, r.ReadAll());
}

TEST_F(ReaderTest, SequenceImagesOfAnotherSize)
{
    const std::string d = dir.path();
    const std::string images[] = {
        codectest::CachedTestClip("reader_64x48.png", "64x48", 1, "-update 1"),
        codectest::CachedTestClip("reader_640x480_rgba.png", "640x480", 1, "-update 1 -pix_fmt rgba"),
        codectest::CachedTestClip("reader_16x12_gray.png", "16x12", 1, "-update 1 -pix_fmt gray"),
    };
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(images[i].empty());
        fs::copy_file(images[i], d + "/s" + std::to_string(i + 1) + ".png");
    }
    Reader r;
    ASSERT_GE(sdOpen(&r.sd, (d + "/s1.png").c_str()), 0);
    EXPECT_EQ(3, r.sd->props->frameCount);
    // The 640 x 480 RGBA and 16 x 12 grey images are each converted to the size of the first one,
    // so the output stays 64 x 48.
    EXPECT_EQ(3, r.ReadAll());
    EXPECT_EQ(64, r.sd->props->width);
}

TEST_F(ReaderTest, LongSequencePatternIsRefused)
{
    // The name is 200 + 1 + 40 + 4 + 4 = 249 characters, under the 255 bytes that common Linux
    // file systems allow, so the file does exist and the -1 below is not a missing file.
    std::string name = dir.path() + "/" + std::string(200, 'x') + "%" + std::string(40, 'y') + "0001.png";
    const std::string image = codectest::CachedTestClip("reader_16x12_gray.png", "16x12", 1, "-update 1 -pix_fmt gray");
    ASSERT_FALSE(image.empty());
    fs::copy_file(image, name);
    Reader r;
    EXPECT_EQ(-1, sdOpen(&r.sd, name.c_str()));
    EXPECT_EQ(nullptr, r.sd);
}

TEST_F(ReaderTest, FramesOfOtherStreamsAreNotDelivered)
{
    const std::string path = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(path);
    Reader r;
    ASSERT_GE(sdOpen(&r.sd, path.c_str()), 0);
    // The flags choose which streams may deliver: the video frames met on the way must not be
    // handed out in place of another stream's.
    EXPECT_EQ(AVERROR_STREAM_NOT_FOUND, sdReadFrame(r.sd, SD_READ_OTHER, r.frame));
    EXPECT_EQ(0, sdReadFrame(r.sd, SD_READ_VIDEO | SD_READ_OTHER, r.frame));  // the video stream's index
}

// Names that FFmpeg would read as a protocol or an address are only file names: each opens the
// file of that name in the current folder (its own frames), or is refused; nothing else is read.
TEST_F(ReaderTest, NamesThatLookLikeAddressesOpenTheirOwnFile)
{
    // The frame count tells which file was really read: 7 for the oddly named copies, 3 or 5 for
    // the files their names would lead to as addresses. Read as a protocol, file:b.mp4 would give
    // 5 and the concat name would not give 7.
    const std::string three = codectest::CachedTestClip("reader_names_3.mp4", "32x24", 3, "-c:v mpeg4");
    const std::string five = codectest::CachedTestClip("reader_names_5.mp4", "32x24", 5, "-c:v mpeg4");
    const std::string seven = codectest::CachedTestClip("reader_names_7.mp4", "32x24", 7, "-c:v mpeg4");
    ASSERT_FALSE(three.empty() || five.empty() || seven.empty());
    fs::copy_file(three, dir.path() + "/a");
    fs::copy_file(five, dir.path() + "/b.mp4");
    fs::copy_file(five, dir.path() + "/x.mp4");
    const char* names[] = {"concat:a|b.mp4", "http:x.mp4",   "pipe:0.mp4",  "file:b.mp4",
                           "subfile,,start,0,end,0,,:b.mp4", "cache:b.mp4", "async:b.mp4", "data:b.mp4"};
    for (const char* name : names)
        fs::copy_file(seven, dir.path() + "/" + name);
    ASSERT_EQ(0, mkfifo((dir.path() + "/fifo.mp4").c_str(), 0600));

    char old[4096];
    ASSERT_NE(nullptr, getcwd(old, sizeof old));
    ASSERT_EQ(0, chdir(dir.path().c_str()));
    // Standard input is empty, so a name read as "pipe:0" could not pass for its own file.
    const int savedInput = dup(0);
    const int nothing = open("/dev/null", O_RDONLY);
    ASSERT_GE(nothing, 0);
    dup2(nothing, 0);
    close(nothing);
    for (const char* name : names) {
        Reader r;
        ASSERT_GE(sdOpen(&r.sd, name), 0) << name;
        EXPECT_EQ(7, r.ReadAll()) << name;
        // A rewind opens the same file again, also after the current folder changed.
        ASSERT_EQ(0, chdir("/"));
        EXPECT_EQ(0, sdRewind(r.sd)) << name;
        EXPECT_EQ(7, r.ReadAll()) << name;
        ASSERT_EQ(0, chdir(dir.path().c_str()));
    }
    // A missing file keeps its own error, while a path that exists but is no regular file, such as
    // a FIFO or a device, gives EINVAL. The decoder pointer must stay null in each case.
    const struct {
        const char* name;
        int error;
    } refused[] = {
        {"http:missing.mp4", AVERROR(ENOENT)},
        {"concat:a|missing.mp4", AVERROR(ENOENT)},
        {"fifo.mp4", AVERROR(EINVAL)},  // would wait for a writer for ever
        {"/dev/zero", AVERROR(EINVAL)},
        {"", AVERROR(ENOENT)},
    };
    for (const auto& c : refused) {
        Reader r;
        EXPECT_EQ(c.error, sdOpen(&r.sd, c.name)) << c.name;
        EXPECT_EQ(nullptr, r.sd) << c.name;
    }
    dup2(savedInput, 0);
    close(savedInput);
    ASSERT_EQ(0, chdir(old));
}

// A FIFO among the images of a sequence would stop the reader for ever: it ends the run there.
TEST_F(ReaderTest, AFifoEndsASequenceRun)
{
    const std::string seq = dir.file("seq");
    fs::create_directory(seq);
    ASSERT_TRUE(codectest::Ffmpeg("-f lavfi -i testsrc2=size=32x24:rate=25 -frames:v 3 -start_number 1 '" + seq +
                                  "/img%02d.png'"));
    // One FIFO sits directly after the last image and one directly before the first, so the search
    // meets one at either end.
    ASSERT_EQ(0, mkfifo((seq + "/img04.png").c_str(), 0600));
    ASSERT_EQ(0, mkfifo((seq + "/img00.png").c_str(), 0600));
    Reader r;
    ASSERT_GE(sdOpen(&r.sd, (seq + "/img02.png").c_str()), 0);
    EXPECT_EQ(1, r.sd->seqFirst);
    EXPECT_EQ(3, r.sd->seqLast);
    EXPECT_EQ(3, r.ReadAll());
    // The two errors tell an entry that exists but cannot be used as an image (4) from one that is
    // not there at all (5).
    EXPECT_EQ(-EINVAL, sdSequenceFrameExists(r.sd, 4));
    EXPECT_EQ(-ENOENT, sdSequenceFrameExists(r.sd, 5));
    // A FIFO does not count as an existing file, although the path is there.
    EXPECT_EQ(0, fileExists((seq + "/img04.png").c_str()));
    EXPECT_EQ(1, fileExists((seq + "/img01.png").c_str()));
}

TEST(AbsolutePath, RelativeNamesAreTakenFromTheCurrentFolder)
{
    char old[4096];
    ASSERT_NE(nullptr, getcwd(old, sizeof old));
    std::string path;
    EXPECT_EQ(0, sdAbsolutePath("/a/b.mp4", &path));
    EXPECT_EQ("/a/b.mp4", path);
    // From the root folder the result must have a single slash, /pipe:0, whereas from /tmp one has
    // to be added between folder and name.
    ASSERT_EQ(0, chdir("/"));
    EXPECT_EQ(0, sdAbsolutePath("pipe:0", &path));
    EXPECT_EQ("/pipe:0", path);
    ASSERT_EQ(0, chdir("/tmp"));
    EXPECT_EQ(0, sdAbsolutePath("concat:a|b", &path));
    EXPECT_EQ("/tmp/concat:a|b", path);
    EXPECT_EQ(AVERROR(ENOENT), sdAbsolutePath("", &path));
    ASSERT_EQ(0, chdir(old));
}

TEST(ReaderDeathTest, CallerMistakesStopTheProgram)
{
    EXPECT_DEATH(sdOpen(nullptr, "x"), "sd != NULL");
    // The pointer must be null before an open, so that the file name is the only mistake in the
    // next check; the close check then uses the same null pointer.
    SimpleDecoder* sd = nullptr;
    EXPECT_DEATH(sdOpen(&sd, nullptr), "fileName != NULL");
    EXPECT_DEATH(sdClose(&sd), "sd != NULL && \\*sd != NULL");
}

}  // namespace
