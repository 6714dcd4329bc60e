// Non-square pixels whose display width is not a whole even number of pixels: the stored width
// times the sample aspect is rounded to the nearest even width (the four sample aspects of
// standard-definition PAL and NTSC video, 4:3 and 16:9), and a decoded picture is ffmpeg's scale
// of the frame to that size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/decode.h"
#include "codec/picture_turn.h"
#include "codec_test_util.h"
#include "test_support.h"
#include "turned_clips.h"

namespace {

TEST(SampleAspect, TheShownWidthIsTheNearestEvenWidth)
{
    struct Case {
        const char* label;
        int width, height;
        AVRational sampleAspect;
        int shown;  // the stored width times the aspect, to the nearest even number
    } cases[] = {
        {"PAL 4:3, 785.45", 720, 576, {12, 11}, 786},
        {"NTSC 4:3, 654.55", 720, 480, {10, 11}, 654},
        {"PAL 16:9, 1047.27", 720, 576, {16, 11}, 1048},
        {"NTSC 16:9, 872.73", 720, 480, {40, 33}, 872},
        {"a turned PAL 4:3 phone clip", 720, 576, {12, 11}, 786},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const bool turned = std::string(c.label).find("turned") != std::string::npos;
        int w = 0, h = 0;
        pictureShownSize(c.width, c.height, c.sampleAspect, PictureTurn{turned, false, turned}, &w, &h);
        EXPECT_EQ(turned ? c.height : c.shown, w);
        EXPECT_EQ(turned ? c.shown : c.height, h);
    }
}

// A PAL 4:3 clip (720 x 576 at 12:11) from the decoder: 786 x 576, the picture of ffmpeg's scale
// to that size.
TEST(SampleAspect, ADecodedPictureIsFfmpegsScaleToTheShownSize)
{
    const std::string clip = codectest::CachedClip(
        "aspect_sar12_11.mp4",
        [](const std::string& path, const void*) {
            return codectest::Ffmpeg("-f lavfi -i testsrc2=size=786x576:rate=25 -vf scale=720:576,setsar=12/11 "
                                     "-frames:v 3 -c:v libx264 -preset ultrafast -crf 12 -pix_fmt yuv420p '" + path + "'");
        },
        nullptr);
    ASSERT_FALSE(clip.empty()) << "the clip could not be made";
    DecoderContext* dc = nullptr;
    ASSERT_EQ(0, decodeOpen(&dc, clip.c_str(), false, nullptr, 3));
    const int width = dc->props->width, height = dc->props->height;
    if (width != 786 || height != 576) decodeClose(&dc);
    ASSERT_EQ(786, width);
    ASSERT_EQ(576, height);
    const auto reference = codectest::FfmpegPictures(clip, "scale=786:576", false, 786, 576, 3);
    ASSERT_EQ(3u, reference.size());
    for (int n = 0; n < 3; ++n) {
        ASSERT_EQ(n, decodeGetFrame(dc, n));
        EXPECT_LT(codectest::MeanDifference(dc->props->rgb, reference[n].data(), reference[n].size()), 2.0)
            << "frame " << n;
    }
    decodeClose(&dc);
}

}  // namespace
