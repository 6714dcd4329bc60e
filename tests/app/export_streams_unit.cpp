// The rules by which the video export keeps the source's timing and sound: the source's streams
// as ffprobe lists them, where the audio goes, copy or encode by container, the muxer's vector,
// the frames' time stamps, and the stream of raw frames with their times that the encoder reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/export_streams.h"
#include "app/export_timed_stream.h"
#include "app/export_yuv_converter.h"
#include "clip_export_fixture.h"
#include "platform/child_process.h"
#include "test_support.h"

namespace {

// Only the first stream of each kind gives its values: the second audio stream is merely counted,
// and the late mjpeg video stream must leave the start of 0.5 and the time base of 1/15360 as they
// are.
TEST(ExportSourceStreamsTest, TheFirstVideoAndAudioStreamsAreRead) {
    const std::string output =
        "[STREAM]\ncodec_name=h264\ncodec_type=video\ntime_base=1/15360\nstart_time=0.500000\n[/STREAM]\n"
        "[STREAM]\ncodec_name=pcm_s16le\ncodec_type=audio\ntime_base=1/48000\nstart_time=0.000000\n[/STREAM]\n"
        "[STREAM]\ncodec_name=aac\ncodec_type=audio\ntime_base=1/44100\nstart_time=0.100000\n[/STREAM]\n"
        "[STREAM]\ncodec_name=mjpeg\ncodec_type=video\ntime_base=1/90000\nstart_time=7.000000\n[/STREAM]\n";
    ExportSourceStreams s;
    ASSERT_TRUE(ParseSourceStreams(output, &s));
    EXPECT_TRUE(s.videoStartKnown && s.audioStartKnown);
    EXPECT_DOUBLE_EQ(s.videoStart, 0.5);
    EXPECT_EQ(s.videoTimeBaseNum, 1);
    EXPECT_EQ(s.videoTimeBaseDen, 15360);
    EXPECT_EQ(s.audioCodec, "pcm_s16le");
    EXPECT_EQ(s.audioStreams, 2);
    // The offset is the audio's start less the video's, 0.0 - 0.5 = -0.5, so a negative one means
    // that the pictures begin after the sound.
    EXPECT_DOUBLE_EQ(s.AudioOffset(), -0.5);

    // A start ffprobe does not know is no offset; nothing listed is no answer.
    ASSERT_TRUE(ParseSourceStreams("[STREAM]\ncodec_type=video\nstart_time=N/A\n[/STREAM]\n[STREAM]\n"
                                   "codec_type=audio\ncodec_name=aac\nstart_time=0.3\n[/STREAM]\n",
                                   &s));
    // The struct still held a known video start from the parse above, so a parse must reset what
    // it does not find. The audio's start of 0.3 alone gives no offset.
    EXPECT_FALSE(s.videoStartKnown);
    EXPECT_DOUBLE_EQ(s.AudioOffset(), 0.0);
    // A transport stream lists its program's streams first, then the file's: each stream once.
    const std::string program = "[STREAM]\ncodec_name=h264\ncodec_type=video\ntime_base=1/90000\nstart_time=1.48\n"
                                "[/STREAM]\n[STREAM]\ncodec_name=aac\ncodec_type=audio\ntime_base=1/90000\n"
                                "start_time=1.456778\n[/STREAM]\n";
    ASSERT_TRUE(ParseSourceStreams("[PROGRAM]\n" + program + "[/PROGRAM]\n" + program, &s));
    // Both listings hold the same audio stream, so counting every section would give 2. The offset
    // is 1.456778 - 1.48.
    EXPECT_EQ(s.audioStreams, 1);
    EXPECT_NEAR(s.AudioOffset(), -0.023222, 1e-9);
    EXPECT_FALSE(ParseSourceStreams("", &s));
    EXPECT_FALSE(ParseSourceStreams("Invalid data found when processing input\n", &s));
}

// The plan turns times on the pictures' clock into times on the audio track's own clock by taking
// the offset away. For the part from 1.56 to 7.5 with offset -0.5, the cut runs from 2.06 to 8.0.
// With offset 0.48, a part from 0.2 would begin at -0.28 in the track, so the cut starts at 0 and
// the missing 0.28 s becomes the delay.
TEST(ExportAudioPlanTest, TheSoundKeepsItsPlaceAgainstThePictures) {
    struct Case {
        const char* label;
        // The offset is the audio's start less the video's; t0 and t1 bound the exported part in
        // seconds, counted from the first picture.
        double offset, t0, t1;
        // For AVI the plan never delays a stream by time stamps alone: late sound gets silence
        // before it, and late pictures have the sound ahead of them cut off.
        bool whole, avi;
        ExportAudioPlan expected;
    } cases[] = {
        {"in step, whole", 0, 0, 8, true, false, {true, false, 0, -1, 0, 0, false}},
        {"sound later, whole", 0.48, 0, 8, true, false, {true, false, 0, -1, 0.48, 0, false}},
        {"pictures later, whole", -0.5, 0, 7.5, true, false, {true, false, 0, -1, 0, 0.5, false}},
        {"pictures later, whole AVI: the sound before them goes", -0.5, 0, 7.5, true, true,
         {true, true, 0.5, -1, 0, 0, false}},
        {"sound later, whole AVI: silence before it", 0.48, 0, 8, true, true, {true, false, 0, -1, 0.48, 0, true}},
        {"in step, part", 0, 3, 8, false, false, {true, true, 3, 8, 0, 0, false}},
        {"sound later, part from before it", 0.48, 0.2, 5, false, false, {true, true, 0, 4.52, 0.28, 0, false}},
        {"sound later, part from before it, AVI", 0.48, 0.2, 5, false, true, {true, true, 0, 4.52, 0.28, 0, true}},
        {"pictures later, part", -0.5, 1.56, 7.5, false, false, {true, true, 2.06, 8.0, 0, 0, false}},
        {"a part that ends before the sound begins", 3.0, 0, 2, false, false, {false, false, 0, -1, 0, 0, false}},
        {"an offset below a millisecond", 0.0004, 0, 8, true, true, {true, false, 0, -1, 0, 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ExportAudioPlan p = PlanExportAudio(c.offset, c.t0, c.t1, c.whole, c.avi);
        EXPECT_EQ(p.audio, c.expected.audio);
        EXPECT_EQ(p.cut, c.expected.cut);
        EXPECT_NEAR(p.cutFrom, c.expected.cutFrom, 1e-9);
        // A cutTo of -1 stands for no end: the track is used to its last sample.
        EXPECT_NEAR(p.cutTo, c.expected.cutTo, 1e-9);
        EXPECT_NEAR(p.audioDelay, c.expected.audioDelay, 1e-9);
        EXPECT_NEAR(p.videoDelay, c.expected.videoDelay, 1e-9);
        EXPECT_EQ(p.silenceBefore, c.expected.silenceBefore);
    }
}

// The table mixes upper and lower case on purpose, since the extension comes from a file name and
// its case must not change the answer.
TEST(ExportAudioPlanTest, CopiedWhereTheContainerHoldsTheCodec) {
    struct Case {
        const char* extension;
        const char* codec;
        bool copies;
    } cases[] = {
        {"mp4", "aac", true},        {"MP4", "pcm_s16le", false}, {"mp4", "flac", false},   {"mp4", "vorbis", false},
        {"mp4", "opus", true},       {"mov", "pcm_s24le", true},  {"mov", "opus", false},   {"mov", "alac", true},
        {"avi", "mp3", true},        {"avi", "pcm_s16le", true},  {"AVI", "opus", false},   {"avi", "flac", false},
        {"mkv", "flac", true},       {"mkv", "opus", true},       {"webm", "vorbis", true}, {"mp4", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportAudioCopies(c.extension, c.codec), c.copies) << c.extension << " " << c.codec;
    EXPECT_EQ(ExportAudioEncoder("mp4"), "aac");
    EXPECT_EQ(ExportAudioEncoder("MOV"), "aac");
    // This is the name of ffmpeg's encoder, not of the codec: a file written with it is listed by
    // ffprobe as mp3.
    EXPECT_EQ(ExportAudioEncoder("avi"), "libmp3lame");
    EXPECT_EQ(ExportAudioEncoder("mkv"), "");
}

TEST(ExportAudioPlanTest, TheMuxersVectors) {
    const std::string ff = "/usr/bin/ffmpeg";
    // The vectors built through with() share this head, so the rows below spell out only what
    // differs. They are compared element by element, which makes the order of arguments part of
    // the test.
    const Argv start = {ff, "-nostdin", "-hide_banner", "-loglevel", "error"};
    auto with = [&](Argv rest) {
        Argv a = start;
        a.insert(a.end(), rest.begin(), rest.end());
        return a;
    };
    auto mux = [](double audioDelay, double videoDelay, bool encode, const char* encoder, bool silence,
                  const char* track = "/u/a.m4a") {
        ExportMuxAudio m;
        m.track = track;
        m.audioDelay = audioDelay;
        m.videoDelay = videoDelay;
        m.encode = encode;
        m.encoder = encoder;
        m.silenceBefore = silence;
        return m;
    };
    // The encoder is named here but encode is false, so it must not show up in the vector.
    EXPECT_EQ(MuxAudioArgv(ff, "/u/v.mp4", mux(0, 0, false, "aac", false), "/o/x.mp4"),
              MuxArgv(ff, "/u/v.mp4", "/u/a.m4a", "/o/x.mp4"))
        << "a copy without offsets is the mux it always was";
    // ffmpeg applies -itsoffset to the input that follows it, so its place decides which stream is
    // delayed: before the track for late sound, before the video for late pictures. Silence is
    // made by a filter instead, and filtered sound cannot be copied, so that row names the encoder
    // although encode is false. adelay counts in milliseconds, hence 0.28 s becomes 280.
    struct Case {
        const char* label;
        ExportMuxAudio audio;
        const char* output;
        Argv expected;
    } cases[] = {
        {"the sound later", mux(0.48, 0, false, "aac", false), "/o/x.mov",
         with({"-i", "file:/u/v.mp4", "-itsoffset", "0.480000", "-i", "file:/u/a.m4a", "-c:v", "copy", "-c:a", "copy",
               "-y", "file:/o/x.mov"})},
        {"the pictures later, encoded", mux(0, 0.5, true, "aac", false), "/o/x.mp4",
         with({"-itsoffset", "0.500000", "-i", "file:/u/v.mp4", "-i", "file:/u/a.m4a", "-c:v", "copy", "-c:a", "aac",
               "-y", "file:/o/x.mp4"})},
        {"silence before the sound in AVI", mux(0.28, 0, false, "libmp3lame", true), "/o/x.avi",
         with({"-i", "file:/u/v.mp4", "-i", "file:/u/a.m4a", "-c:v", "copy", "-c:a", "libmp3lame", "-af",
               "adelay=delays=280:all=1", "-avoid_negative_ts", "disabled", "-y", "file:/o/x.avi"})},
        {"no sound", mux(0, 0.5, false, "", false, ""), "/o/x.mp4",
         with({"-itsoffset", "0.500000", "-i", "file:/u/v.mp4", "-c:v", "copy", "-y", "file:/o/x.mp4"})},
    };
    for (const Case& c : cases) EXPECT_EQ(MuxAudioArgv(ff, "/u/v.mp4", c.audio, c.output), c.expected) << c.label;
    // With -ss and -to after the input, both are positions in the track, so this cut keeps 8 -
    // 2.06 = 5.94 s.
    ExportAudioPlan part;
    part.cut = true;
    part.cutFrom = 2.06;
    part.cutTo = 8;
    EXPECT_EQ(AudioCutPlanArgv(ff, "/u/a.m4a", part, "/u/ab.m4a"),
              with({"-i", "file:/u/a.m4a", "-ss", "2.060000", "-to", "8.000000", "-acodec", "copy", "-y",
                    "file:/u/ab.m4a"}));
    // A negative end leaves -to out altogether; passed on as a number it would not mean the end of
    // the track.
    part.cutTo = -1;
    EXPECT_EQ(AudioCutPlanArgv(ff, "/u/a.m4a", part, "/u/ab.m4a"),
              with({"-i", "file:/u/a.m4a", "-ss", "2.060000", "-acodec", "copy", "-y", "file:/u/ab.m4a"}));
    // The time base given here goes to the encoder as it is, and passthrough keeps ffmpeg from
    // repeating or dropping frames to reach an even rate. Together they let the stamps written
    // into the stream reach the encoded video.
    EXPECT_EQ(EncodeTimedStreamArgv(ff, "/u/_plovex_image_stream", 1, 15360, 7, false, "/u/_plovex_video_3.mp4"),
              with({"-f", "nut", "-i", "file:/u/_plovex_image_stream", "-crf", "25", "-vf", "format=yuv420p",
                    "-fps_mode", "passthrough", "-enc_time_base", "1/15360", "-y", "file:/u/_plovex_video_3.mp4"}));
}

TEST(ExportFrameTimes, ConstantRatesStayAndOwnTimesGetStamps) {
    // Each list ends with the end of the last frame, so it is one longer than the number of
    // frames: 101 times for the 100 frames of the constant clip.
    std::vector<double> constant, jitter, variable, dropped;
    for (int i = 0; i <= 100; ++i) constant.push_back(i / 25.0);
    for (int i = 0; i <= 100; ++i) jitter.push_back(i / 29.97 + ((i % 3) - 1) * 0.0016);  // 1/600 rounding
    // 100 frames of 0.04 s and 50 of 0.08 s fill 4 s each: 150 frames in 8 s, an average of 18.75
    // a second.
    for (int i = 0; i <= 150; ++i) variable.push_back(i <= 100 ? i / 25.0 : 4.0 + (i - 100) / 12.5);
    // 25 frames a second with frame 50 missing: 99 frames in 4 s, the average rate 24.75.
    for (int i = 0; i <= 100; ++i)
        if (i != 50) dropped.push_back(i / 25.0);
    EXPECT_TRUE(ExportFramesAtConstantRate(constant, 25.0));
    // The times stray from an even 29.97 by up to 1.6 ms either way, which is rounding and must
    // not count as a variable rate.
    EXPECT_TRUE(ExportFramesAtConstantRate(jitter, 29.97));
    EXPECT_FALSE(ExportFramesAtConstantRate(variable, 150 / 8.0));
    // At 24 a second the time at index 100 would be 4.167 s instead of 4.0 s, though every single
    // step is off by less than 2 ms. Comparing neighbouring frames alone could miss this.
    EXPECT_FALSE(ExportFramesAtConstantRate(constant, 24.0)) << "a rate that drifts from the times";
    // At the average rate the frame at index 50 is due at 50 / 24.75 = 2.020 s but belongs at 2.04
    // s. The error is only half a frame, so a tolerance that wide would let the gap through.
    EXPECT_FALSE(ExportFramesAtConstantRate(dropped, 24.75))
        << "one dropped frame (at one rate the frames after it would come early)";
    EXPECT_FALSE(ExportFramesAtConstantRate(dropped, 25.0)) << "one dropped frame, at the clip's own rate";

    // A second part whose clock starts again follows the first, one frame after it.
    std::vector<double> joined = {0, 0.04, 0.08, 0.0, 0.04, 0.08, 0.12};
    // The clock falls back from 0.08 to 0, so the second part is moved by 0.08 plus one frame of
    // 1/25 s: its 0 becomes 0.12 and its 0.12 becomes 0.24.
    ExportTimesGoingOn(&joined, 25.0);
    const std::vector<double> goingOn = {0, 0.04, 0.08, 0.12, 0.16, 0.20, 0.24};
    ASSERT_EQ(joined.size(), goingOn.size());
    for (size_t k = 0; k < joined.size(); ++k) EXPECT_NEAR(joined[k], goingOn[k], 1e-9) << k;
    std::vector<double> steady = variable;
    ExportTimesGoingOn(&steady, 18.75);
    // The comparison is exact, so times that already rise must come back without any rounding.
    EXPECT_EQ(steady, variable) << "times that go on stay";

    int num = 0, den = 0;
    ExportTimeBase(variable, 18.75, false, 1, 12800, &num, &den);
    // Packing both numbers into one value checks them in a single comparison: it holds for
    // 1/12800.
    EXPECT_EQ(num * 100000 + den, 100000 + 12800) << "the source's";
    ExportTimeBase(variable, 18.75, false, 1, 25, &num, &den);
    // A tick of 1/25 s is as long as the shortest frame here. These times would even fall on such
    // ticks, yet the finer base is expected.
    EXPECT_EQ(den, 90000) << "too coarse a source's";
    ExportTimeBase(variable, 18.75, true, 1, 12800, &num, &den);
    // The shortest frame, 0.04 s, sets the tick rather than the average rate of 18.75, so the
    // frames of 0.08 s take two ticks each.
    EXPECT_EQ(den, 25) << "AVI: a tick for the shortest frame";
    ExportTimeBase(jitter, 29.97, true, 1, 600, &num, &den);
    // The jitter shortens some frames to about 0.0302 s, or 33 a second, so the test takes a range
    // instead of one exact value.
    EXPECT_GE(den, 30);
    EXPECT_LE(den, 120);

    int64_t pts = 0, duration = 0;
    ExportTimeStamp(4.08, 4.16, 1, 12800, 52000, &pts, &duration);
    // 4.08 s x 12800 = 52224, which is already past the previous stamp of 52000 and stays as it
    // is; 0.08 s gives 1024 ticks.
    EXPECT_EQ(pts, 52224);
    EXPECT_EQ(duration, 1024);
    ExportTimeStamp(0.04, 0.041, 1, 25, 1, &pts, &duration);
    // 0.04 s x 25 is tick 1, which the previous frame already holds, so the stamp moves on to 2:
    // stamps must strictly rise. The length of 0.001 s would round to 0 ticks and is raised to 1.
    EXPECT_EQ(pts, 2) << "after the frame before";
    EXPECT_EQ(duration, 1) << "at least a tick";
}

// The raw frames with their times, read back by ffprobe and ffmpeg as the encoder reads them: each
// frame's time, and its 4:2:0 picture to the byte.
TEST(ExportTimedStreamTest, EveryFrameKeepsItsTimeAndItsPixels) {
    if (FindTool("ffmpeg").empty() || FindTool("ffprobe").empty()) GTEST_SKIP() << "ffmpeg or ffprobe absent";
    vptest::TempDir dir;
    const std::string path = dir.file("frames.nut");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    constexpr int kWidth = 16, kHeight = 8;
    std::string written;
    {
        // The sink reports a short write as failure. It uses the open file, so the stream lives in
        // an inner scope that ends before the file is closed.
        ExportTimedStream stream(kWidth, kHeight, 1, 12800, [f](const unsigned char* data, size_t size) {
            return std::fwrite(data, 1, size, f) == size;
        });
        // In ticks of 1/12800 s, 512 is 0.04 s. The gaps are uneven while each frame is written
        // with a duration of 512, so times built by adding up durations would come out wrong.
        const int64_t stamps[] = {0, 512, 1024, 2048, 3072, 5120};
        ExportYuvConverter converter;
        for (int k = 0; k < 6; ++k) {
            cv::Mat rgb(kHeight, kWidth, CV_8UC3, cv::Scalar(40 * k, 200, 250 - 40 * k));
            // The corner patch gives each picture an edge, so a shifted row or a misplaced plane
            // changes the bytes, which a plain colour could hide.
            rgb(cv::Rect(0, 0, 4, 4)).setTo(cv::Scalar(255, 255 - 30 * k, 0));
            std::vector<unsigned char> yuv;
            ASSERT_TRUE(converter.Convert(rgb, yuv));
            ASSERT_EQ(yuv.size(), ExportYuvConverter::Bytes(kWidth, kHeight));
            written.append(reinterpret_cast<const char*>(yuv.data()), yuv.size());
            ASSERT_TRUE(stream.WriteFrame(yuv.data(), yuv.size(), stamps[k], 512));
        }
    }
    std::fclose(f);
    // ffprobe prints the fields in its own order, not in the order asked for, so the pixel format
    // comes last.
    EXPECT_EQ(exporttest::Probe({"-show_entries", "stream=codec_name,pix_fmt,width,height", "-of", "csv=p=0", path}),
              "rawvideo,16,8,yuv420p");
    EXPECT_EQ(exporttest::Probe({"-show_entries", "packet=pts_time", "-of", "csv=p=0", path}),
              "0.000000\n0.040000\n0.080000\n0.160000\n0.240000\n0.400000");
    // Without passthrough, ffmpeg could repeat frames to fill the uneven gaps, and the output
    // would no longer match the six pictures of 192 bytes each.
    const ProcessResult read = RunProcess({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", path, "-fps_mode",
                                           "passthrough", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"});
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_TRUE(read.output == written) << "the pictures read back differ from those written";

    // A reader that went away: the write fails, and so does every later one.
    ExportTimedStream refused(kWidth, kHeight, 1, 25, [](const unsigned char*, size_t) { return false; });
    std::vector<unsigned char> yuv(ExportYuvConverter::Bytes(kWidth, kHeight));
    // The buffer has the right size and the stamps rise, so the refusing sink is what makes these
    // writes fail.
    EXPECT_FALSE(refused.WriteFrame(yuv.data(), yuv.size(), 0, 1));
    EXPECT_FALSE(refused.WriteFrame(yuv.data(), yuv.size(), 1, 1));
}

}  // namespace
