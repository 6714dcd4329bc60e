// The embedded pictures: the resource document, every bitmap it names, the in-memory file
// system handler, the splash picture and the application icons.
#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "resources/application_resources.h"
#include "test_support.h"

namespace {

// The bitmap names of the resource document, in its order.
const std::vector<std::string>& ExpectedNames() {
    // The order is part of the test: entry i is compared with line i + 2 of the document, and some
    // entries are checked by fixed index (18, 48 and 122). Inserting a name moves those indexes
    // and changes the count of 130.
    static const std::vector<std::string> names = {
        "bitmapLogo", "bitmapPlovexTitleBar", "bitmapRedo", "bitmapUndo", "bitmapOpenImage",
        "bitmapOpenVideo", "bitmapOpenSequence", "bitmapSave", "bitmapAbout", "bitmapRocket",
        "bitmapCheckUpdate", "bitmapYoutube", "bitmapBetaTestVideo", "bitmapFacebook",
        "bitmapVersion", "bitmapFeedback", "bitmapCopyToClipboard", "bitmapPasteFromClipboard",
        "bitmapDebug", "bitmapExit", "bitmapClose", "bitmapLock", "bitmapUnlock", "bitmapVisible",
        "bitmapHidden", "bitmapShowSpline", "bitmapHideSpline", "bitmapReset", "bitmapTrash",
        "bitmapSelectAll", "bitmapInterpolate", "bitmapNewLayer", "bitmapNewBackgroundLayer",
        "bitmapDuplicateLayer", "bitmapLayerUp", "bitmapLayerDown", "bitmapBookmark",
        "bitmapBookmarkNext", "bitmapBookmarkPrevious", "bitmapBookmarkDelete", "bitmapButtonDetect",
        "bitmapZoomFit", "bitmapCenterCursor", "bitmapDeleteMask", "bitmapLayerInfo", "bitmapHelp",
        "bitmapShortcuts", "bitmapCite", "bitmapReportABug", "onboardingLogo68", "onboardingLogo32",
        "onboardingLogo24", "bitmapButtonViewMasks", "bitmapButtonViewEffects",
        "bitmapButtonViewEffectsAndMasks", "bitmapButtonScreenSize", "bitmapButtonBrush",
        "bitmapButtonTrackForward", "bitmapButtonTrackBackward", "bitmapButtonTrackStop",
        "bitmapButtonTrackOneFrame", "bitmapButtonPen", "bitmapButtonMoveResize",
        "bitmapButtonMagicWand", "bitmapButtonNewSquare", "bitmapButtonNewCircle",
        "bitmapButtonNewFaceRoi", "bitmapButtonNewFaceMask", "bitmapButtonSimplifyLight",
        "bitmapButtonSimplifyStrong", "bitmapButtonRotation", "bitmapButtonDilation",
        "bitmapButtonErosion", "bitmapButtonFirstFrame", "bitmapButtonLastFrame",
        "bitmapButtonPreviousFrame", "bitmapButtonNextFrame", "bitmapButtonPlay", "bitmapButtonPause",
        "bitmapButtonMagneticPen", "bitmapButtonShowSplinePanel", "bitmapChoiceSliderRight",
        "bitmapChoiceSliderRightFocus", "bitmapChoiceSliderRightDisabled",
        "bitmapButtonSelectedBackgound", "bitmapButtonExportImage", "bitmapButtonExportGIF",
        "bitmapButtonExportGIFSmall", "bitmapButtonExportVideo", "bitmapButtonExportInstagram",
        "bitmapButtonExportFacebook", "bitmapButtonExportTiktok", "bitmapButtonExportSnapchat",
        "bitmapButtonBold", "bitmapButtonItalic", "bitmapButtonEyeDropper", "bitmapResizeGrip",
        "bitmapCopyPasteEffects", "bitmapResetLayer", "bitmapButtonSoftwareMode", "bitmapButtonFold",
        "bitmapButtonUnfold", "bitmapButtonPrevious", "bitmapButtonNext", "bitmapButtonLoadFile",
        "bitmapButtonProcessFile", "bitmapButtonExportFile", "bitmapIconClose",
        "bitmapIconFontDialog1", "bitmapIconFontDialog2", "bitmapTextAlignLeft",
        "bitmapTextAlignCenter", "bitmapTextAlignRight", "bitmapDragAFileHere", "bitmapSubmenuPopup",
        "bitmapEmpty", "bitmapZoomOut", "bitmapZoomIn", "theme_Dark", "theme_Light", "theme_Red",
        "theme_Cocoa", "gui_onboarding_01", "gui_onboarding_02", "gui_onboarding_03",
        "gui_onboarding_04", "gui_onboarding_05", "gui_onboarding_06", "gui_onboarding_07",
        "bitmapButtonTrack",
    };
    return names;
}

// Counts the in-memory handlers of the toolkit's file system (the list is protected).
class HandlerCounter : public wxFileSystem {
public:
    // The handler list is a static member of wxFileSystem, so deriving from the class is enough to
    // reach it and no object is needed.
    static int MemoryHandlers() {
        int n = 0;
        for (wxList::compatibility_iterator node = m_Handlers.GetFirst(); node; node = node->GetNext())
            if (dynamic_cast<wxMemoryFSHandlerBase*>(static_cast<wxFileSystemHandler*>(node->GetData())))
                ++n;
        return n;
    }
    // The pointer still belongs to the toolkit's list; null means that no memory handler is left.
    // A caller can take them all out by asking again after each removal.
    static wxFileSystemHandler* FirstMemoryHandler() {
        for (wxList::compatibility_iterator node = m_Handlers.GetFirst(); node; node = node->GetNext()) {
            auto* h = static_cast<wxFileSystemHandler*>(node->GetData());
            if (dynamic_cast<wxMemoryFSHandlerBase*>(h)) return h;
        }
        return nullptr;
    }
};

class ResourcesTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The resource handlers are what turn a wxBitmap
    // entry into a bitmap, and InitXmlResource supplies the document and pictures. Both change
    // state shared by the whole process, so a test that alters the handlers must leave a working
    // one for the tests after it.
    static void SetUpTestSuite() {
        wxXmlResource::Get()->InitAllHandlers();
        InitXmlResource();
    }

    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        // getline drops the line ends, and a final one adds no empty entry: "a\nb\n" gives two
        // lines. The line count checked against the document relies on this.
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Exact comparison, with no tolerance. The sizes must be compared first, because the byte
    // counts for both buffers are worked out from the first picture alone.
    static bool SamePixels(const wxImage& a, const wxImage& b) {
        if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
        size_t n = size_t(a.GetWidth()) * a.GetHeight();
        // Colour is three bytes a pixel, with alpha kept in a separate buffer of one byte a pixel:
        // a 16 by 16 picture has 768 bytes of colour and 256 of alpha.
        if (std::memcmp(a.GetData(), b.GetData(), n * 3) != 0) return false;
        if (a.HasAlpha() != b.HasAlpha()) return false;
        // Both pictures agree on having alpha at this point, so the buffers are either both there
        // or both absent, and absent ones are not compared.
        return !a.HasAlpha() || std::memcmp(a.GetAlpha(), b.GetAlpha(), n) == 0;
    }
};

TEST_F(ResourcesTest, EveryNamedBitmapLoads) {
    // Silences the toolkit's log while it is in scope, so a failed load shows up through the
    // checks rather than as log messages.
    wxLogNull quiet;
    for (const std::string& name : ExpectedNames()) {
        wxBitmap bitmap = wxXmlResource::Get()->LoadBitmap(name);
        // Stops the test here, since an invalid bitmap has no size to ask for.
        ASSERT_TRUE(bitmap.IsOk()) << name;
        EXPECT_GT(bitmap.GetWidth(), 0) << name;
        EXPECT_GT(bitmap.GetHeight(), 0) << name;
    }
}

TEST_F(ResourcesTest, UnknownNameGivesInvalidBitmap) {
    wxLogNull quiet;
    EXPECT_FALSE(wxXmlResource::Get()->LoadBitmap("bitmapNoSuchPicture").IsOk());
}

TEST_F(ResourcesTest, DebugAndReportABugShareOnePicture) {
    wxImage debug = wxXmlResource::Get()->LoadBitmap("bitmapDebug").ConvertToImage();
    wxImage report = wxXmlResource::Get()->LoadBitmap("bitmapReportABug").ConvertToImage();
    ASSERT_TRUE(debug.IsOk());
    EXPECT_TRUE(SamePixels(debug, report));
    // and no other two names share theirs
    wxImage redo = wxXmlResource::Get()->LoadBitmap("bitmapRedo").ConvertToImage();
    // A different picture must compare as different; without this, a comparison that always said
    // yes would pass too.
    EXPECT_FALSE(SamePixels(debug, redo));
}

TEST_F(ResourcesTest, PicturesHaveTheSizesTheirWindowsUse) {
    struct Case {
        const char* name;
        int w, h;
    } cases[] = {
        {"bitmapEmpty", 100, 100},      {"bitmapIconClose", 9, 9},
        {"bitmapPlovexTitleBar", 13, 13}, {"theme_Dark", 400, 270},
        {"theme_Cocoa", 400, 270},      {"onboardingLogo68", 68, 68},
        {"onboardingLogo32", 32, 32},   {"onboardingLogo24", 24, 24},
        {"bitmapButtonPlay", 16, 16},   {"bitmapNewLayer", 16, 16},
        {"bitmapLock", 14, 14},         {"bitmapResizeGrip", 12, 12},
        {"bitmapButtonLoadFile", 36, 36}, {"bitmapDragAFileHere", 128, 128},
    };
    for (const Case& c : cases) {
        wxBitmap bitmap = wxXmlResource::Get()->LoadBitmap(c.name);
        ASSERT_TRUE(bitmap.IsOk()) << c.name;
        EXPECT_EQ(bitmap.GetWidth(), c.w) << c.name;
        EXPECT_EQ(bitmap.GetHeight(), c.h) << c.name;
    }
}

TEST_F(ResourcesTest, EmptyIsFullyTransparentAndIconsHaveAlpha) {
    wxImage empty = wxXmlResource::Get()->LoadBitmap("bitmapEmpty").ConvertToImage();
    // Must hold before the loop, because reading alpha at a point needs an alpha channel.
    ASSERT_TRUE(empty.HasAlpha());
    for (int y = 0; y < empty.GetHeight(); ++y)
        for (int x = 0; x < empty.GetWidth(); ++x) ASSERT_EQ(empty.GetAlpha(x, y), 0) << x << "," << y;
    // The disabled and recoloured forms are built from the alpha channel: a drawn icon has
    // both transparent and opaque pixels.
    for (const char* name : {"bitmapDragAFileHere", "bitmapZoomIn", "bitmapButtonPlay", "bitmapIconClose"}) {
        wxImage image = wxXmlResource::Get()->LoadBitmap(name).ConvertToImage();
        ASSERT_TRUE(image.HasAlpha()) << name;
        int clear = 0, solid = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                unsigned char a = image.GetAlpha(x, y);
                // Each comparison adds 0 or 1. Values from 1 to 200 count as neither clear nor
                // solid, so soft edges alone satisfy neither check.
                clear += a == 0;
                solid += a > 200;
            }
        EXPECT_GT(clear, 0) << name;
        EXPECT_GT(solid, 0) << name;
    }
}

TEST_F(ResourcesTest, HandlerStepInstallsAHandlerOnlyWhenNoneAnswers) {
    // Take the installed memory handlers away: the step must put exactly one back. The removed
    // handlers are not deleted, because deleting one empties the toolkit's in-memory files.
    while (HandlerCounter::MemoryHandlers() > 0)
        ASSERT_TRUE(wxFileSystem::RemoveHandler(HandlerCounter::FirstMemoryHandler()));
    {
        // Kept to this inner block, so log messages are let through again for the checks that
        // follow.
        wxLogNull quiet;
        // True means that a handler was installed by this call. The second call below finds that
        // one answering, returns false and leaves the count at one.
        EXPECT_TRUE(InstallMemoryFileSystemHandler());
    }
    EXPECT_EQ(HandlerCounter::MemoryHandlers(), 1);
    EXPECT_FALSE(InstallMemoryFileSystemHandler());
    EXPECT_EQ(HandlerCounter::MemoryHandlers(), 1);
    // The bitmaps are still there (the files live in the toolkit, not in the handler).
    EXPECT_TRUE(wxXmlResource::Get()->LoadBitmap("bitmapTrash").IsOk());
}

TEST_F(ResourcesTest, HandlerStepAddsNoSecondMemoryHandler) {
    // After start-up a memory handler answers, so the step installs nothing more.
    int before = HandlerCounter::MemoryHandlers();
    // With no handler to begin with, the two calls below would have to install one, and this test
    // would not be about the case it names.
    ASSERT_GE(before, 1);
    EXPECT_FALSE(InstallMemoryFileSystemHandler());
    EXPECT_FALSE(InstallMemoryFileSystemHandler());
    EXPECT_EQ(HandlerCounter::MemoryHandlers(), before);
    // The probe file is gone again.
    wxFileSystem fs;
    wxLogNull quiet;
    // Nothing must answer under this name: a file left there by the check for a handler would be
    // found here.
    wxFSFile* probe = fs.OpenFile("memory:XRC_resource/dummy_file");
    EXPECT_EQ(probe, nullptr);
    delete probe;
    // A second InitXmlResource changes nothing either.
    InitXmlResource();
    EXPECT_EQ(HandlerCounter::MemoryHandlers(), before);
}

TEST_F(ResourcesTest, DocumentListsTheNamedPicturesInOrder) {
    const std::string text = ResourceDocumentText();
    std::vector<std::string> lines = Lines(text);
    const auto& names = ExpectedNames();
    ASSERT_EQ(names.size(), 130u);
    // The three extra lines are the XML declaration and the opening and closing resource tags, so
    // 130 names make 133 lines.
    ASSERT_EQ(lines.size(), names.size() + 3);
    EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_EQ(lines[1], "<resource version=\"2.3.0.1\">");
    EXPECT_EQ(lines.back(), "</resource>");
    EXPECT_EQ(ResourceDocumentName(), "XRC_resource/application_resources.cpp$004-._application_resources.xml");

    const std::string head = "  <object class=\"wxBitmap\" name=\"";
    const std::string prefix = "application_resources.cpp$";
    std::vector<std::string> files;
    // Takes each bitmap line apart: a fixed head with the name, then the file, then the closing
    // tag. The files are collected in document order for the checks after the loop.
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& line = lines[i + 2];
        std::string expected = head + names[i] + "\">" + prefix;
        // Compares just the start of the line; the file name that follows is not known yet.
        ASSERT_EQ(line.compare(0, expected.size(), expected), 0) << line;
        // The closing tag is 9 characters long, the same 9 that are taken off when the file name
        // is cut out.
        ASSERT_EQ(line.substr(line.size() - 9), "</object>") << line;
        // What lies between the known start and the closing tag. For bitmapRedo, i is 2, the line
        // is lines[4], and the part left over is "000-redo.png".
        std::string file = line.substr(expected.size(), line.size() - 9 - expected.size());
        ASSERT_EQ(file.substr(file.size() - 4), ".png") << line;
        files.push_back(file);
    }
    // Every name has a file of its own, except the two that share the debug picture.
    EXPECT_EQ(files[18], "000-debug.png");  // bitmapDebug
    EXPECT_EQ(files[48], "000-debug.png");  // bitmapReportABug
    EXPECT_EQ(files[0], "000-logo_plovex.png");
    EXPECT_EQ(files[1], "000-plovex_title_bar.png");
    EXPECT_EQ(files[2], "000-redo.png");
    EXPECT_EQ(files[122], "onboarding_gui_onboarding_01.png");
    // Sorted in a copy, because the checks by index need the document's order, and unique removes
    // equal entries only when they are neighbours.
    std::vector<std::string> distinct = files;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // 130 names less the one repeated file. The count the resource code reports must agree, so a
    // picture is counted once however many names use it.
    EXPECT_EQ(distinct.size(), 129u);
    EXPECT_EQ(ResourcePictureCount(), 129u);

    // What the toolkit holds in memory is this very text, with its MIME type.
    wxFileSystem fs;
    // OpenFile hands the file object to its caller, so the smart pointer deletes it, and the
    // stream inside it goes with it.
    std::unique_ptr<wxFSFile> doc(fs.OpenFile("memory:" + ResourceDocumentName()));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetMimeType(), "text/xml");
    std::string stored;
    char buf[4096];
    while (true) {
        doc->GetStream()->Read(buf, sizeof buf);
        // A read may give fewer bytes than the buffer holds, so the count actually read is what
        // gets appended; a count of zero ends the loop.
        size_t n = doc->GetStream()->LastRead();
        if (n == 0) break;
        stored.append(buf, n);
    }
    EXPECT_EQ(stored, text);
    std::unique_ptr<wxFSFile> png(fs.OpenFile("memory:XRC_resource/" + prefix + "000-redo.png"));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->GetMimeType(), "image/png");
}

TEST_F(ResourcesTest, SplashPictureIs513By274WithAlpha) {
    EmbeddedPicture splash = SplashPicture();
    ASSERT_NE(splash.data, nullptr);
    // The stream reads the embedded bytes where they lie and makes no copy. The image decodes them
    // while it is being constructed and does not need the stream afterwards.
    wxMemoryInputStream in(splash.data, splash.size);
    wxImage image(in, wxBITMAP_TYPE_ANY);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetWidth(), 513);
    EXPECT_EQ(image.GetHeight(), 274);
    EXPECT_TRUE(image.HasAlpha());
    // Written for a person to look at; the test does not depend on whether the file could be
    // saved.
    image.SaveFile(vptest::ArtifactDir() + "/resources-splash.png", wxBITMAP_TYPE_PNG);
}

TEST_F(ResourcesTest, ApplicationIconsComeInSeveralSizes) {
    std::vector<int> sizes = ApplicationIconSizes();
    // Also keeps the loop below from passing with nothing to check if the list were empty.
    ASSERT_GE(sizes.size(), 3u);
    for (int size : sizes) {
        EmbeddedPicture pic = ApplicationIconPicture(size);
        ASSERT_NE(pic.data, nullptr) << size;
        wxMemoryInputStream in(pic.data, pic.size);
        wxImage image(in, wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(image.IsOk()) << size;
        EXPECT_EQ(image.GetWidth(), size);
        EXPECT_EQ(image.GetHeight(), size);
    }
    // A size that is not in the list gives null data, not the nearest picture, so callers should
    // pick from ApplicationIconSizes.
    EXPECT_EQ(ApplicationIconPicture(17).data, nullptr);
    wxIconBundle bundle = ApplicationIcons();
    // One icon for each listed size: a picture that failed to load, or two of the same size, would
    // make the counts differ.
    EXPECT_EQ(bundle.GetIconCount(), sizes.size());
    EXPECT_TRUE(bundle.GetIcon(wxSize(32, 32)).IsOk());
}

// Contact sheets of every picture on the Dark and on the Light window colour, for a person to
// look at: the small pictures at their own size and enlarged (nearest neighbour), the large
// ones at their own size.
wxBitmap SmallSheet(const std::vector<wxBitmap>& pictures, const wxColour& background) {
    const int cell = 88, cols = 10;
    // Rounds up so that a part-filled last row gets its space: 23 pictures in 10 columns give (23
    // + 9) / 10 = 3 rows.
    const int rows = int((pictures.size() + cols - 1) / cols);
    wxBitmap sheet(cols * cell, rows * cell, 24);
    wxMemoryDC dc(sheet);
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    for (size_t i = 0; i < pictures.size(); ++i) {
        const wxBitmap& b = pictures[i];
        // Fills the grid row by row: picture 23 goes to column 3 of row 2, at x 264 and y 176.
        const int x = int(i % cols) * cell, y = int(i / cols) * cell;
        dc.DrawBitmap(b, x + 3, y + 3, true);
        // The largest whole factor that keeps the longer side within 64 pixels: 16 gives 4, 13
        // gives 4 (52 pixels) and 36 gives 1. The division yields 0 for a side over 64, and the
        // lower bound of 1 keeps the scaled size from becoming zero.
        const int zoom = std::max(1, 64 / std::max(b.GetWidth(), b.GetHeight()));
        wxImage big = b.ConvertToImage().Scale(b.GetWidth() * zoom, b.GetHeight() * zoom, wxIMAGE_QUALITY_NEAREST);
        // Centred in the cell, then moved by 8 to leave the corner to the picture at its own size.
        // A 16-pixel icon covers 3 to 18 there, and its 64-pixel form starts at 12 + 8 = 20 and
        // ends inside the 88-pixel cell.
        dc.DrawBitmap(wxBitmap(big), x + (cell - big.GetWidth()) / 2 + 8, y + (cell - big.GetHeight()) / 2 + 8, true);
    }
    // The bitmap must be released from the drawing context before it is used elsewhere, and the
    // caller saves it.
    dc.SelectObject(wxNullBitmap);
    return sheet;
}

// Lays the pictures out in rows of varying height. The bitmap's height has to be known before it
// is created, so the layout runs twice, once to measure and once to draw. Both passes must break
// rows by the same rule, or pictures would be drawn outside the sheet.
wxBitmap LargeSheet(const std::vector<wxBitmap>& pictures, const wxColour& background) {
    const int width = 1240, gap = 8;
    // First pass: the height of the rows.
    int height = gap, x = gap, rowH = 0;
    for (const wxBitmap& b : pictures) {
        // Starts a new row when the picture and the gap after it no longer fit. Pictures 400 wide
        // start at 8, 416 and 824, the third ending at 1232 with its gap; a fourth would need
        // 1640, more than 1240, and wraps.
        if (x + b.GetWidth() + gap > width) {
            height += rowH + gap;
            x = gap;
            rowH = 0;
        }
        x += b.GetWidth() + gap;
        rowH = std::max(rowH, b.GetHeight());
    }
    // The loop adds a row's height only when the next row begins, so the last one is added here. A
    // single row 270 high gives 8 + 270 + 8 = 286.
    height += rowH + gap;
    wxBitmap sheet(width, height, 24);
    wxMemoryDC dc(sheet);
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    // The position starts over for the second pass. Here y is the top of the current row, where
    // the first pass kept a running total.
    int y = gap;
    x = gap;
    rowH = 0;
    for (const wxBitmap& b : pictures) {
        if (x + b.GetWidth() + gap > width) {
            y += rowH + gap;
            x = gap;
            rowH = 0;
        }
        dc.DrawBitmap(b, x, y, true);
        x += b.GetWidth() + gap;
        // The tallest picture so far decides how far down the next row starts, so pictures of
        // different heights can share a row.
        rowH = std::max(rowH, b.GetHeight());
    }
    dc.SelectObject(wxNullBitmap);
    return sheet;
}

TEST_F(ResourcesTest, ContactSheetArtifacts) {
    // A picture counts as small when neither side is over 40 pixels, which lets it fit a cell of
    // the small sheet. One long side is enough to send it to the large sheet, whose rows adapt to
    // their contents.
    std::vector<wxBitmap> small, large;
    for (const std::string& name : ExpectedNames()) {
        wxBitmap b = wxXmlResource::Get()->LoadBitmap(name);
        ASSERT_TRUE(b.IsOk()) << name;
        (b.GetWidth() <= 40 && b.GetHeight() <= 40 ? small : large).push_back(b);
    }
    const struct {
        const char* theme;
        wxColour colour;
    } backgrounds[] = {{"dark", wxColour(53, 53, 53)}, {"light", wxColour(230, 230, 230)}};
    // Two sheets on two backgrounds make four files. The theme is part of the file name, so the
    // second round does not overwrite the first.
    for (const auto& bg : backgrounds) {
        const std::string icons = vptest::ArtifactDir() + "/resources-icons-" + bg.theme + ".png";
        const std::string pictures = vptest::ArtifactDir() + "/resources-pictures-" + bg.theme + ".png";
        ASSERT_TRUE(SmallSheet(small, bg.colour).SaveFile(icons, wxBITMAP_TYPE_PNG));
        ASSERT_TRUE(LargeSheet(large, bg.colour).SaveFile(pictures, wxBITMAP_TYPE_PNG));
        EXPECT_TRUE(vptest::FileExists(icons));
    }
}

}  // namespace
