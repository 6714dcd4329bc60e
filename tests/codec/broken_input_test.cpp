// Broken copies of the fixtures (cut short, bytes replaced) open and deliver frames or fail
// with an error code; none crashes, hangs or stops at an assertion. (A wider run over many
// more copies is the benchmark program codec_broken_input.)
#include <gtest/gtest.h>

#include "codec_test_util.h"
#include "test_support.h"

namespace {

struct Case {
    const char* fixture;
    double keep;  // fraction kept when cutting; 0 = replace bytes instead
    unsigned seed;
};

class BrokenInput : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { codectest::QuietFfmpeg(); }
};

TEST_P(BrokenInput, OpensAndDeliversOrFailsCleanly)
{
    const Case c = GetParam();
    const std::string src = vptest::Fixture(c.fixture);
    VP_REQUIRE_FILE(src);
    vptest::TempDir dir;
    std::string name = std::string("broken_") + c.fixture;
    for (char& ch : name)
        if (ch == '/')
            ch = '_';
    const std::string dst = dir.file(name);
    if (c.keep > 0)
        ASSERT_TRUE(codectest::TruncatedCopy(src, dst, c.keep));
    else
        ASSERT_TRUE(codectest::FlippedCopy(src, dst, c.seed, 40, 64));
    const codectest::BrokenResult r = codectest::ExerciseDecoder(dst, c.seed);
    if (r.openResult == 0)
        EXPECT_GT(r.delivered, 0);
    else
        EXPECT_LT(r.openResult, 0);
}

INSTANTIATE_TEST_SUITE_P(Copies, BrokenInput,
                         ::testing::Values(Case{"h264_aac.mp4", 0.6, 1}, Case{"h264_aac.mp4", 0, 2},
                                           Case{"mpeg2_mp2.mpg", 0.5, 3}, Case{"mpeg2_mp2.mpg", 0, 4},
                                           Case{"vp9_opus.webm", 0.7, 5}, Case{"vp9_opus.webm", 0, 6},
                                           Case{"mpeg4_mp3.avi", 0.4, 7}, Case{"mpeg4_mp3.avi", 0, 8},
                                           Case{"h264_ac3.mts", 0, 9}, Case{"mjpeg_pcm.avi", 0, 10},
                                           Case{"h264_odd.mkv", 0.3, 11}, Case{"seq/img_0004.png", 0.5, 12}));

}  // namespace
