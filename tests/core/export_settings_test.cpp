/*
 * Checks the crop and export arithmetic against cases worked by hand. The crop tests follow the
 * order in which the values are built: ChooseCropRatio turns a frame size and a table index into a
 * ratio and a first output size, FollowWidth or FollowHeight changes that size, SettleCropOnOk
 * makes it final and returns the scale, and ComputeExportGeometry reads the stored settings. Here
 * the tests themselves carry the fields from CropChoice into ExportSettings.
 */
#include "core/export_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(ExportSettings, FirstValues) {
    const ExportSettings s;
    EXPECT_EQ(s.formatIndex, 0);
    EXPECT_EQ(s.startFrame, 1);
    EXPECT_EQ(s.endFrame, 1);
    EXPECT_EQ(s.quality, 7);
    EXPECT_EQ(s.frameStep, 1);
    EXPECT_FALSE(s.pingPong);
    EXPECT_TRUE(s.defaultOpenFolder.empty());
    // A copy owns its strings: editing one in the copy must leave the source as it was.
    ExportSettings copy = s;
    copy.defaultSaveFolder = "/tmp/out";
    EXPECT_TRUE(s.defaultSaveFolder.empty());
}

TEST(CropRatios, TableAndLabels) {
    EXPECT_EQ(CROP_RATIOS[5].width, 16);
    EXPECT_EQ(CROP_RATIOS[5].height, 9);
    EXPECT_EQ(CROP_RATIOS[15].height, 5);
    EXPECT_EQ(CropRatioLabel(1), "5:1");
    EXPECT_EQ(CropRatioLabel(11), "9:16");
    EXPECT_EQ(CropRatioLabel(0), "Original");
}

struct ChoiceCase {
    int w, h, index;
    int outW, outH, wMin, wMax, hMin, hMax;
    bool cropOn, positionEnabled;
};

// Each limit pair keeps the chosen ratio, so 5:1 needs 640 columns to reach 128 rows. An explicit
// 16:9 starts at 128 x 72, while "Original" on the same frame starts at 227 x 128 (128 * 16 / 9 =
// 227.6, cut to 227), so the two are not interchangeable although their output sizes agree.
TEST(ChooseCropRatio, Table) {
    const ChoiceCase cases[] = {
        {1920, 1080, 8, 1080, 1080, 128, 1080, 128, 1080, true, true},   // 1:1
        {1920, 1080, 5, 1920, 1080, 128, 1920, 72, 1080, true, false},   // 16:9 matches the frame
        {1920, 1080, 1, 1920, 384, 640, 1920, 128, 384, true, true},     // 5:1
        {1080, 1920, 0, 1080, 1920, 128, 1080, 227, 1920, false, false}, // portrait "Original"
        {1920, 1080, 16, 1920, 1080, 227, 1920, 128, 1080, false, false},// out of range -> Original
        {1920, 1080, -1, 1920, 1080, 227, 1920, 128, 1080, false, false},
    };
    for (const ChoiceCase& c : cases) {
        const CropChoice k = ChooseCropRatio(c.w, c.h, c.index);
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " #" << c.index);
        EXPECT_EQ(k.outWidth, c.outW);
        EXPECT_EQ(k.outHeight, c.outH);
        EXPECT_EQ(k.widthMin, c.wMin);
        EXPECT_EQ(k.widthMax, c.wMax);
        EXPECT_EQ(k.heightMin, c.hMin);
        EXPECT_EQ(k.heightMax, c.hMax);
        EXPECT_EQ(k.cropOn, c.cropOn);
        EXPECT_EQ(k.positionEnabled, c.positionEnabled);
    }
}

TEST(CropRule, FollowingSizesAndSettling) {
    const CropChoice k = ChooseCropRatio(1920, 1080, 7);  // 4:3
    int shown = 0, w = 0, h = 0;
    // The given width stays and the height follows: 1001 / (4 / 3) = 750.75, rounded to 751.
    FollowWidth(1001, k.ratio, &shown, &w, &h);
    EXPECT_EQ(shown, 751);
    EXPECT_EQ(h, 751);
    EXPECT_EQ(w, 1001);
    // Both sides are raised to even numbers in place, and the scale is taken from the settled
    // height 752, not from 751.
    const float scale = SettleCropOnOk(1920, 1080, k.ratio, &w, &h);
    EXPECT_EQ(w, 1002);
    EXPECT_EQ(h, 752);
    EXPECT_FLOAT_EQ(scale, 1080.0f / 752.0f);
    FollowHeight(600, k.ratio, &shown, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

TEST(CropRule, SquareCropPositionsTheRectangle) {
    ExportSettings s;
    CropChoice k = ChooseCropRatio(1920, 1080, 8);
    s.cropOn = k.cropOn;
    s.outWidth = k.outWidth;
    s.outHeight = k.outHeight;
    s.scale = SettleCropOnOk(1920, 1080, k.ratio, &s.outWidth, &s.outHeight);
    EXPECT_FLOAT_EQ(s.scale, 1.0f);
    const int positions[] = {-100, 0, 100};
    // The square leaves 1920 - 1080 = 840 spare columns, and -100 to 100 spreads over them, so 0
    // lands on 420.
    const int lefts[] = {0, 420, 840};
    for (int i = 0; i < 3; ++i) {
        s.cropPosition = positions[i];
        const ExportGeometry g = ComputeExportGeometry(1920, 1080, s);
        EXPECT_FALSE(g.resize);
        EXPECT_EQ(g.rect, cv::Rect(lefts[i], 0, 1080, 1080)) << positions[i];
    }
}

TEST(CropRule, OddFrameWithoutCropComesOutAtTheSettledSize) {
    ExportSettings s;
    const CropChoice k = ChooseCropRatio(1281, 721, 0);
    s.outWidth = k.outWidth;
    s.outHeight = k.outHeight;
    s.scale = SettleCropOnOk(1281, 721, k.ratio, &s.outWidth, &s.outHeight);
    EXPECT_EQ(s.outWidth, 1282);
    EXPECT_EQ(s.outHeight, 722);
    // Evening 721 up to 722 makes the output larger than the frame, so the scale drops below 1 and
    // a resize is needed even without a crop.
    EXPECT_FLOAT_EQ(s.scale, 721.0f / 722.0f);
    const ExportGeometry g = ComputeExportGeometry(1281, 721, s);
    EXPECT_EQ(g.scaledSize, cv::Size(1282, 722));
    EXPECT_EQ(g.rect, cv::Rect(0, 0, 1282, 722));
    EXPECT_TRUE(g.resize);
}

TEST(CropPreview, BandsLieOutsideTheKeptWindow) {
    EXPECT_EQ(CropPreviewSize(1920, 1080), cv::Size(200, 114));  // round(112.5) = 113, raised to even
    EXPECT_EQ(CropPreviewSize(1080, 1920), cv::Size(114, 200));
    const CropChoice k = ChooseCropRatio(1920, 1080, 8);
    const CropPreviewBands b = ComputeCropPreviewBands(1920, 1080, k.ratio, true, 1080, 1080, 0, 200, 114);
    ASSERT_TRUE(b.any);
    EXPECT_FALSE(b.rows);
    EXPECT_EQ(b.previewWidth, 112);  // 1080 / 9.6 is 112.49999 in single precision
    // The 200 - 112 = 88 columns left over are split evenly, 44 on each side.
    EXPECT_EQ(b.firstEnd, 44);
    EXPECT_EQ(b.secondStart, 44 + 112);  // the first column after the kept window
    // A ratio equal to the frame's own cuts nothing off, so there are no bands to draw.
    const CropChoice wide = ChooseCropRatio(1920, 1080, 5);
    EXPECT_FALSE(ComputeCropPreviewBands(1920, 1080, wide.frameRatio, true, 1920, 1080, 0, 200, 114).any);
}

}  // namespace
