// The effect catalogue, the definitions text, the presets, palettes, action codes and textures.
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/log.h>

#include "core/image_codecs.h"
#include "layers/action_codes.h"
#include "layers/effect_catalogue.h"
#include "layers/effect_definitions.h"
#include "layers/palettes.h"
#include "layers/pattern_textures.h"
#include "layers/social_presets.h"
#include "platform/whole_file_write.h"
#include "test_support.h"

namespace {

// Checks the effect texts, the definitions text, the presets, action codes and palettes against
// literal values, and runs the texture loader on empty and filled folders. Tokens cuts the
// definitions text at its bars, and the definitions tests walk the result as records: an id, a
// parameter count, then seven tokens for each parameter. A wrong count in one record would
// therefore shift every record after it. The loader fills the global PATTERN_TEXTURES, so a test
// that reads the images calls LoadPatternTextures first.
std::vector<std::string> Tokens(const char* text) {
    std::vector<std::string> tokens;
    std::string cur;
    for (const char* p = text; *p; ++p) {
        if (*p == '|') {
            tokens.push_back(cur);
            cur.clear();
        } else {
            cur += *p;
        }
    }
    // A token is stored only when its bar is reached, so text after the last bar would be lost.
    // Two bars in a row give an empty token: "a||b|" yields "a", "" and "b".
    EXPECT_TRUE(cur.empty()) << "the text must end with a bar";
    return tokens;
}

}  // namespace

TEST(EffectCatalogue, HoldsTheEnglishTextsByIndex) {
    EXPECT_EQ(EFFECT_GROUPS[0], "Color");
    EXPECT_EQ(EFFECT_GROUPS[5], "Geom.");
    EXPECT_EQ(EFFECT_GROUPS[8], "Text");
    EXPECT_EQ(EFFECT_NAMES[0], "Raw mask");
    EXPECT_EQ(EFFECT_NAMES[3], "Blur");
    EXPECT_EQ(EFFECT_NAMES[87], "Blur");
    EXPECT_EQ(EFFECT_NAMES[13], "Zoom / Duplicate");
    EXPECT_EQ(EFFECT_NAMES[56], "Morphology *");
    EXPECT_EQ(EFFECT_NAMES[105], "Arrows");
    EXPECT_EQ(EFFECT_DESCRIPTIONS[45], "Produces an imbosseds 3D look");
    EXPECT_EQ(EFFECT_DESCRIPTIONS[36], "Conceal the object using the image texture. VERY time consuming!");
    EXPECT_EQ(EFFECT_DESCRIPTIONS[105], "Attach an arrow to the mask");
    EXPECT_EQ(PARAMETER_NAMES[0], "Border only");
    EXPECT_EQ(PARAMETER_NAMES[4], "Blur radius");
    EXPECT_EQ(PARAMETER_NAMES[20], "Zoom (%)_(x)");
    EXPECT_EQ(PARAMETER_NAMES[3], PARAMETER_NAMES[70]);
    EXPECT_EQ(PARAMETER_NAMES[141], "No halo");
}

TEST(EffectCatalogue, NineNamesEndInAnAsterisk) {
    int starred = 0;
    // EndsWith gives a bool, which adds 0 or 1.
    for (const wxString& name : EFFECT_NAMES) starred += name.EndsWith(" *");
    EXPECT_EQ(starred, 9);
}

TEST(EffectCatalogue, DescriptionsOfSomeEffectsAreTheirNames) {
    const int ids[] = {40, 41, 42, 52, 53, 67, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98};
    for (int id : ids) {
        wxString name = EFFECT_NAMES[id];
        // Drops the space and the asterisk, so a name of the form "X *" is compared as "X".
        if (name.EndsWith(" *")) name.RemoveLast(2);
        EXPECT_EQ(EFFECT_DESCRIPTIONS[id], name) << id;
    }
}

TEST(EffectDefinitions, HasTheTotalsOfTheTable) {
    EXPECT_EQ(std::strlen(EFFECT_DEFINITIONS), EFFECT_DEFINITIONS_LENGTH);
    EXPECT_EQ(EFFECT_DEFINITIONS_LENGTH, 10556u);
    const std::vector<std::string> tokens = Tokens(EFFECT_DEFINITIONS);
    // 106 records with two leading tokens and 562 parameters of seven tokens: 212 + 3934 = 4146.
    EXPECT_EQ(tokens.size(), 4146u);

    std::set<int> ids;
    std::map<int, int> kinds;
    int records = 0, maxCount = 0, emptyTokens = 0;
    size_t pos = 0;
    for (int e = 0; e < EFFECT_DEFINITION_RECORDS; ++e) {
        // An assertion that ends the test, because the next two lines index the id and the count
        // without a check of their own.
        ASSERT_LT(pos + 1, tokens.size());
        const int id = std::stoi(tokens[pos++]);
        const int count = std::stoi(tokens[pos++]);
        // The second member is false for an id already in the set. With the range check and the
        // 106 distinct ids expected below, each index from 0 to 105 has exactly one record.
        EXPECT_TRUE(ids.insert(id).second) << "id listed twice: " << id;
        EXPECT_GE(id, 0);
        EXPECT_LT(id, 106);
        maxCount = std::max(maxCount, count);
        // Reset for each record, so a pair of kinds cannot be split between two effects.
        int previousKind = -1;
        for (int j = 0; j < count; ++j) {
            ASSERT_LE(pos + 7, tokens.size());
            const int nameIndex = std::stoi(tokens[pos]);
            const int kind = std::stoi(tokens[pos + 1]);
            EXPECT_GE(nameIndex, 0);
            EXPECT_LT(nameIndex, 142);
            // Kinds 11 and 12 form a pair of neighbours, as do 13 and 14. The second of a pair is
            // accepted only right after its first.
            if (kind == 12) {
                EXPECT_EQ(previousKind, 11) << "effect " << id;
            }
            if (kind == 14) {
                EXPECT_EQ(previousKind, 13) << "effect " << id;
            }
            const wxString name = PARAMETER_NAMES[nameIndex];
            // The names of paired parameters carry a part in brackets after an underscore, as in
            // "Zoom (%)_(x)".
            if (kind >= 11 && kind <= 14) {
                EXPECT_TRUE(name.Contains("_(")) << name;
            }
            for (int t = 0; t < 7; ++t) emptyTokens += tokens[pos + t].empty();
            ++kinds[kind];
            previousKind = kind;
            pos += 7;
            ++records;
        }
    }
    // The walk must stop exactly at the end: a leftover or a missing token means that some count
    // does not fit its parameters.
    EXPECT_EQ(pos, tokens.size());
    EXPECT_EQ(ids.size(), 106u);
    EXPECT_EQ(records, 562);
    EXPECT_EQ(maxCount, 11);
    EXPECT_EQ(emptyTokens, 2);
    // The counts add up to the 562 parameters. Kinds 11 and 12 occur equally often, as do 13 and
    // 14, so together with the neighbour checks no first half of a pair stands alone. A kind that
    // is not listed here also fails the comparison.
    const std::map<int, int> expected = {{0, 312}, {1, 130}, {2, 26}, {3, 2},  {6, 3},   {7, 2},  {10, 1},
                                         {11, 26}, {12, 26}, {13, 8}, {14, 8}, {15, 16}, {16, 2}};
    EXPECT_EQ(kinds, expected);
}

TEST(EffectDefinitions, UnusedParameterNamesAreNotReferenced) {
    const std::vector<std::string> tokens = Tokens(EFFECT_DEFINITIONS);
    std::set<int> used;
    size_t pos = 0;
    for (int e = 0; e < EFFECT_DEFINITION_RECORDS; ++e) {
        // Steps over the id, which is not needed here.
        pos++;
        const int count = std::stoi(tokens[pos++]);
        // Only the first of the seven tokens is a name index; the step of seven goes from one to
        // the next.
        for (int j = 0; j < count; ++j, pos += 7) used.insert(std::stoi(tokens[pos]));
    }
    for (int unused : {26, 34, 38, 49, 51, 52, 54, 73, 74, 100}) EXPECT_EQ(used.count(unused), 0u) << unused;
    // 142 names less the ten unused ones leaves 132, so the list above is complete.
    EXPECT_EQ(used.size(), 132u);
}

TEST(EffectDefinitions, BeginsWithTheOriginalEffect) {
    // Read as a record: effect 1 with five parameters, the first having name index 91 and kind 1.
    // The last 0 is already the name index of the second parameter.
    EXPECT_EQ(std::string(EFFECT_DEFINITIONS, 21), "1|5|91|1|0|0|1|0|0|0|");
    // The bars at both ends of the searched text make it match whole tokens, not the tail of a
    // longer number. The empty token between two bars must survive.
    EXPECT_NE(std::strstr(EFFECT_DEFINITIONS, "|30|6|0;-37;0;0;0;700;0;0;0;0;3;2;1;36;Snap ITC||0|0|0|"), nullptr);
    EXPECT_NE(std::strstr(EFFECT_DEFINITIONS, "|64|0|0|-100|100|0|0.1|"), nullptr);
}

TEST(SocialPresets, HoldTheTableValues) {
    EXPECT_EQ(SOCIAL_PRESETS_1[0].label, "Story 9:16 (1080 x 1920)");
    EXPECT_EQ(SOCIAL_PRESETS_1[0].limit, 15);
    EXPECT_EQ(SOCIAL_PRESETS_1[2].label, "16:9 (1080 x 608)");
    EXPECT_EQ(SOCIAL_PRESETS_1[2].height, 608);
    EXPECT_EQ(SOCIAL_PRESETS_1[2].limit, -1);
    EXPECT_EQ(SOCIAL_PRESETS_1[3].ratioW, 4);
    // The label gives the ratio of its numbers.
    EXPECT_EQ(SOCIAL_PRESETS_2[0].label, "Video 16:9 (1280 x 720)");
    EXPECT_EQ(SOCIAL_PRESETS_2[0].ratioW, 16);
    EXPECT_EQ(SOCIAL_PRESETS_2[0].ratioH, 9);
    EXPECT_EQ(SOCIAL_PRESETS_2[2].limit, 60);
    EXPECT_EQ(SOCIAL_PRESETS_3[0].limit, 600);
    EXPECT_EQ(SOCIAL_PRESETS_4[0].limit, 60);
    EXPECT_EQ(SOCIAL_PRESETS_4[0].label, "1080 x 1920");
}

TEST(SocialPresets, DurationLimit) {
    // The limit itself is still admitted: with a limit of 15, 15 passes and 16 does not.
    EXPECT_TRUE(PresetAdmitsDuration(SOCIAL_PRESETS_1[0], 15));
    EXPECT_FALSE(PresetAdmitsDuration(SOCIAL_PRESETS_1[0], 16));
    // This preset has the limit -1, which means no upper bound and not a maximum below zero.
    EXPECT_TRUE(PresetAdmitsDuration(SOCIAL_PRESETS_1[2], 100000));
}

TEST(ActionCodes, SeventeenCodesInOrder) {
    const char* expected[] = {"OI", "OS", "OA", "OV", "EM", "EG", "EV", "ES", "EI",
                              "EF", "ET", "EN", "TT", "TF", "TP", "TD", "TY"};
    for (int i = 0; i < ACTION_CODE_COUNT; ++i) EXPECT_EQ(ACTION_CODES[i], expected[i]) << i;
    // The constants index the same table, so a code inserted or moved without its constant shows
    // up here: "OV" stands at index 3 and "EV" at index 6.
    EXPECT_EQ(ACTION_CODES[ACTION_OPEN_VIDEO], "OV");
    EXPECT_EQ(ACTION_CODES[ACTION_EXPORT_VIDEO], "EV");
}

TEST(Palettes, CyclicTableListsThePalettesInOrder) {
    const int counts[] = {3, 5, 9, 3, 3};
    const cv::Vec3b* palettes[] = {PALETTE_1, PALETTE_2, PALETTE_3, PALETTE_4, PALETTE_5};
    for (int i = 0; i < CYCLIC_PALETTE_COUNT; ++i) {
        EXPECT_EQ(CYCLIC_PALETTES[i].count, counts[i]);
        // Compares addresses, not colours: the table has to point at the palette arrays
        // themselves, and a copy with equal colours would fail.
        EXPECT_EQ(CYCLIC_PALETTES[i].colours, palettes[i]);
    }
    EXPECT_EQ(PALETTE_1[0], cv::Vec3b(0, 0, 255));
    EXPECT_EQ(PALETTE_3[1], cv::Vec3b(98, 0, 164));
    EXPECT_EQ(PALETTE_3[8], cv::Vec3b(252, 254, 255));
    EXPECT_EQ(PALETTE_4[1], cv::Vec3b(128, 128, 128));
}

TEST(PatternTextures, MissingFilesLeaveEmptyImagesAndAreReportedOnce) {
    // Silences the log for this scope, as each missing file may bring a warning.
    wxLogNull quiet;
    vptest::TempDir empty;
    wxArrayString missing;
    EXPECT_EQ(LoadPatternTextures(wxString::FromUTF8(empty.path()), &missing), 0);
    // A mask and a pattern are looked for per texture, and each missing file is listed by itself.
    EXPECT_EQ(missing.size(), 10u);
    for (const PatternTexture& t : PATTERN_TEXTURES) {
        EXPECT_TRUE(t.mask.empty());
        EXPECT_TRUE(t.pattern.empty());
    }
    // The values belong to the table and not to the files, so they hold although nothing was
    // loaded.
    EXPECT_FLOAT_EQ(PATTERN_TEXTURES[0].values[2], 18.0f / 37.0f);
    EXPECT_FLOAT_EQ(PATTERN_TEXTURES[2].values[1], 1.5f);
    EXPECT_FLOAT_EQ(PATTERN_TEXTURES[3].values[0], 14.0f / 23.0f);
    EXPECT_FLOAT_EQ(PATTERN_TEXTURES[4].values[1], 28.0f / 23.0f);
}

namespace {
// Counts the warnings and passes nothing on, so the messages of the test are not displayed. Other
// log levels add 0.
class CountingLog : public wxLog {
public:
    int warnings = 0;

protected:
    void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override {
        warnings += level == wxLOG_Warning;
    }
};
}  // namespace

TEST(PatternTextures, AMissingFileIsReportedOnlyOnce) {
    CountingLog* log = new CountingLog;
    // The old target is handed back and not deleted, so the caller has to keep it and put it back.
    wxLog* previous = wxLog::SetActiveTarget(log);
    vptest::TempDir empty;
    LoadPatternTextures(wxString::FromUTF8(empty.path()));
    const int first = log->warnings;
    LoadPatternTextures(wxString::FromUTF8(empty.path()));
    // Only an upper bound: what was already reported earlier in the same process may be missing
    // from this count. The check that matters is the next one, where the second load adds nothing.
    EXPECT_LE(first, 10);
    EXPECT_EQ(log->warnings, first);
    // The old target goes back before the delete, otherwise wxLog would hold a pointer to a
    // destroyed object.
    wxLog::SetActiveTarget(previous);
    delete log;
}

namespace {

// The extension, dot included, selects the encoder, so the path must contain a dot; without one,
// substr throws. If encoding fails, nothing is written.
bool WritePicture(const std::string& path, const cv::Mat& picture) {
    std::vector<uchar> bytes;
    return EncodeImage(path.substr(path.rfind('.')), picture, &bytes) &&
           WriteWholeFile(path, bytes.data(), bytes.size()).ok();
}

}  // namespace

// The image codecs are a module of their own, opened by the first texture read, not at start.
// (ctest runs each test in a process of its own.)
TEST(PatternTextures, TheImageCodecsOpenWithTheFirstTextureRead) {
    // A library stays mapped after its first use, so an earlier test in the same process can spoil
    // the starting state. When this test runs alone there is no such excuse, and a mapped library
    // counts as a failure.
    if (::testing::UnitTest::GetInstance()->test_to_run_count() > 1 &&
        vptest::LibraryMapped("libopencv_imgcodecs"))
        GTEST_SKIP() << "an earlier test of this process read a picture";
    EXPECT_FALSE(vptest::LibraryMapped("libopencv_imgcodecs"));
    EXPECT_FALSE(vptest::LibraryMapped(kImageCodecsModuleName));
    vptest::TempDir folder;
    wxLogNull quiet;  // the textures are missing here
    // All the files are missing, yet the attempt to read them must be enough to open the module.
    EXPECT_EQ(LoadPatternTextures(wxString::FromUTF8(folder.path()), nullptr), 0);
    EXPECT_TRUE(vptest::LibraryMapped("libopencv_imgcodecs"));
    EXPECT_TRUE(vptest::LibraryMapped(kImageCodecsModuleName));
}

TEST(PatternTextures, ReadsGreyMasksAndColourPatterns) {
    vptest::TempDir folder;
    // Mask and pattern are written from the same three-channel picture, so a one-channel mask
    // proves that the loader turns it to grey. cv::Mat takes rows first and cv::Size takes the
    // width first: 4 rows by 6 columns is Size(6, 4).
    const cv::Mat colour(4, 6, CV_8UC3, cv::Scalar(10, 20, 30));
    for (int i = 0; i < PATTERN_TEXTURE_COUNT; ++i) {
        ASSERT_TRUE(WritePicture(folder.file(PatternMaskFile(i)), colour));
        ASSERT_TRUE(WritePicture(folder.file(PatternFile(i)), colour));
    }
    wxArrayString missing;
    EXPECT_EQ(LoadPatternTextures(wxString::FromUTF8(folder.path()), &missing), 10);
    EXPECT_TRUE(missing.empty());
    for (const PatternTexture& t : PATTERN_TEXTURES) {
        EXPECT_EQ(t.mask.type(), CV_8UC1);
        EXPECT_EQ(t.pattern.type(), CV_8UC3);
        EXPECT_EQ(t.mask.size(), cv::Size(6, 4));
    }
}

TEST(PatternTextures, TheProgramDataFolderHoldsDrawnTextures) {
    const std::string data = vptest::ProgramDir() + "/data/";
    VP_REQUIRE_FILE(data + "wool-mask.png");
    wxArrayString missing;
    // Ten files read means that a mask and a pattern were found for every texture in the real data
    // folder.
    EXPECT_EQ(LoadPatternTextures(wxString::FromUTF8(data), &missing), 10) << missing.size();
    for (const PatternTexture& t : PATTERN_TEXTURES) {
        EXPECT_FALSE(t.mask.empty());
        EXPECT_FALSE(t.pattern.empty());
    }
}
