// The source's colours in the main window and its exports: clips in each colour description
// (BT.601, untagged, BT.709, BT.2020 with PQ and HLG, SMPTE 240M; limited and full range; 8 and 10
// bit; H.264, HEVC and VP9; one turned by its display matrix) opened through the tools. The shown
// picture is ffmpeg's own decode of the same frame; the image export holds it outside the faces; the
// exported video (MP4, MOV, MKV: tagged with the source's description; AVI: untagged BT.601 at
// limited range, as a file without tags is read) decodes to the source's colours outside the faces.
#include "main_frame_gui_support.h"

#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>
#include <wx/image.h>
#include <wx/log.h>

#include "app/export_tools.h"
#include "app/main_frame.h"
#include "codec/decode.h"
#include "clip_export_fixture.h"
#include "codec_test_util.h"
#include "colour_clips.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace {

const int kFrames = 20;  // a video export needs at least 16

struct ExportCase {
    const char* clip;       // in codectest::kColourClips
    const char* extension;  // of the export
};

const ExportCase kCases[] = {
    {"h264_untagged.mp4", "mp4"},    {"h264_bt601_tv.mp4", "mov"},    {"h264_bt709_tv_face.mkv", "mkv"},
    {"h264_bt709_pc.mov", "mp4"},    {"h264_bt709_turned.mp4", "mp4"}, {"h264_smpte240m.mp4", "mkv"},
    {"hevc10_bt709_pc.mp4", "mov"},  {"hevc10_pq_tv.mp4", "mkv"},      {"vp9_bt709_pc.webm", "avi"},
    {"vp9_10_hlg_tv.webm", "mp4"},   {"h264_bt709_tv.mp4", "avi"},
};

void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.clip << " as " << c.extension; }

// The colour fields ffprobe shows for the first video stream, one "key=value" a line.
std::string ProbedColours(const std::string& path) {
    return exporttest::Probe({"-select_streams", "v:0", "-show_entries",
                              "stream=color_space,color_range,color_primaries,color_transfer", "-of",
                              "default=noprint_wrappers=1", path});
}

// The same for a description, as ffprobe names its values.
std::string ColoursText(int matrix, int range, int primaries, int transfer) {
    auto name = [](const char* n) { return std::string(n ? n : "unknown"); };
    return "color_range=" + name(av_color_range_name(static_cast<AVColorRange>(range))) +
           "\ncolor_space=" + name(av_color_space_name(static_cast<AVColorSpace>(matrix))) +
           "\ncolor_transfer=" + name(av_color_transfer_name(static_cast<AVColorTransferCharacteristic>(transfer))) +
           "\ncolor_primaries=" + name(av_color_primaries_name(static_cast<AVColorPrimaries>(primaries)));
}

class ColourExport : public mwtest::ToolsFrameTest, public ::testing::WithParamInterface<ExportCase> {
protected:
    // Where frame n shows no face: the effect mask of the frame shown, widened (a blur and a
    // feather reach past it; a face moves a little from frame to frame). One byte a pixel, 0 near a face.
    std::vector<uint8_t> AwayFromFaces(int n) {
        frame->GoToFrame(n);
        mwtest::Pump(30);
        const int w = frame->width, h = frame->height;
        std::vector<uint8_t> keep(static_cast<size_t>(w) * h, 1);
        const cv::Mat* effect = frame->player->effectMask;
        if (!effect || effect->empty()) return keep;
        cv::Mat near;
        cv::dilate(*effect > 0, near, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(41, 41)));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (near.at<uint8_t>(y, x)) keep[static_cast<size_t>(y) * w + x] = 0;
        return keep;
    }
};

TEST_P(ColourExport, ShownImageAndVideoInTheSourcesColours) {
    const ExportCase& c = GetParam();
    const codectest::ColourClip* clip = codectest::FindColourClip(c.clip);
    ASSERT_NE(clip, nullptr) << c.clip;
    PTEST_REQUIRE_DETECTOR();  // the window's export detects the faces of every frame
    if (clip->photo) VP_REQUIRE_FILE(vptest::FacePhoto(clip->photo));
    codectest::QuietFfmpeg();
    const std::string source = codectest::CachedColourClip(*clip, kFrames);
    ASSERT_FALSE(source.empty()) << "ffmpeg could not make the clip";
    ASSERT_TRUE(frame->OpenMediaWithTools(wxString::FromUTF8(source), 3)) << (messages.empty() ? "" : messages.back());
    const int w = frame->width, h = frame->height;
    const size_t pixels = static_cast<size_t>(w) * h;
    const auto reference = codectest::FfmpegDecode(source, "rgb24", w, h, kFrames);
    ASSERT_EQ(static_cast<size_t>(kFrames), reference.size());
    const double shownLimit = 1.0;

    // The shown picture, and the image export of frame 7 outside the faces.
    const int shownFrame = 7;
    const std::vector<uint8_t> away7 = AwayFromFaces(shownFrame);
    if (clip->photo) {
        ASSERT_GT(frame->faceMasker->faceCount, 0) << "the face is found";
    }
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_LT(codectest::ChannelDifference(frame->player->sourceBuffer, reference[shownFrame].data(), pixels, 3, ch),
                  shownLimit)
            << "the shown frame, channel " << "RGB"[ch];
    const std::string image = home.file("frame7.png");
    ASSERT_TRUE(frame->player->ExportImage(wxString::FromUTF8(image)));
    {
        wxLogNull quiet;
        wxImage exported(wxString::FromUTF8(image));
        ASSERT_TRUE(exported.IsOk());
        ASSERT_EQ(wxSize(w, h), exported.GetSize());
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_LT(codectest::ChannelDifference(exported.GetData(), reference[shownFrame].data(), pixels, 3, ch,
                                                   away7.data()),
                      shownLimit)
                << "the exported image, channel " << "RGB"[ch];
    }

    // The video: tagged with the source's description (AVI: nothing), decoding to its colours.
    const std::string out = home.file(std::string("export.") + c.extension);
    frame->player->exportSettings.quality = 10;  // the encoder's own loss kept small
    ASSERT_EQ(0, ExportWhole(out)) << (messages.empty() ? "" : messages.back());
    const bool avi = std::string(c.extension) == "avi";
    const std::string expectedTags =
        avi ? ColoursText(AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED, AVCOL_PRI_UNSPECIFIED, AVCOL_TRC_UNSPECIFIED)
            : ColoursText(clip->matrix, clip->range, clip->primaries, clip->transfer);
    EXPECT_EQ(expectedTags, ProbedColours(out));
    const auto exported = codectest::FfmpegDecode(out, "rgb24", w, h, kFrames);
    ASSERT_EQ(static_cast<size_t>(kFrames), exported.size());
    for (int n : {0, shownFrame, kFrames - 1}) {
        const std::vector<uint8_t> away = n == shownFrame ? away7 : AwayFromFaces(n);
        for (int ch = 0; ch < 3; ++ch) {
            double bias = 0;
            size_t counted = 0;
            for (size_t i = 0; i < pixels; ++i) {
                if (!away[i]) continue;
                bias += static_cast<int>(exported[n][i * 3 + ch]) - static_cast<int>(reference[n][i * 3 + ch]);
                ++counted;
            }
            ASSERT_GT(counted, pixels / 4);
            bias /= static_cast<double>(counted);
            const double difference =
                codectest::ChannelDifference(exported[n].data(), reference[n].data(), pixels, 3, ch, away.data());
            // The loss of the round trip alone: the encoder's, and ffmpeg's decode rounding its
            // pictures down once more (about a level darker, the same for every colour description).
            EXPECT_LT(difference, 2.5) << "exported frame " << n << ", channel " << "RGB"[ch];
            EXPECT_LT(std::fabs(bias), 1.75) << "exported frame " << n << ", channel " << "RGB"[ch];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, ColourExport, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ExportCase>& info) {
                             return codectest::TestName(std::string(info.param.clip) + "_" + info.param.extension);
                         });

}  // namespace
