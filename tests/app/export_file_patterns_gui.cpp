// The wildcards of the open and save dialogs, applied by the toolkit's own file chooser: every
// pattern matches names in any case; and the image export writes the type of the filter chosen.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

#include "app/export_flow.h"
#include "app/export_tools.h"
#include "app/file_patterns.h"
#include "clip_export_fixture.h"
#include "dialogs/export_image_dialog.h"
#include "gui_support.h"
#include "test_support.h"

namespace {

const char* const kNames[] = {"CAM_0001.JPG", "photo.jpeg", "CLIP_0001.MP4", "x.TIF", "y.tiff", "a.Png",
                              "b.bmp",        "c.GIF",      "d.Avi",         "e.MKV", "f.mov", "g.Mpeg",
                              "h.xpm",        "i.PGM",      "notes.txt",  "README"};

// For each filter of a file dialog made with the wildcard (as the program makes it), the names
// that the chooser's own matching lets through, by the filter's shown name.
std::vector<std::pair<std::string, std::set<std::string>>> Listed(const wxString& wildcard, long style,
                                                                   const std::string& folder) {
    wxFileDialog dialog(nullptr, "choose", wxString::FromUTF8(folder), wxEmptyString, wildcard, style);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.GetHandle());
    std::vector<std::pair<std::string, std::set<std::string>>> listed;
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    for (GSList* f = filters; f; f = f->next) {
        GtkFileFilter* filter = GTK_FILE_FILTER(f->data);
        std::set<std::string> passed;
        for (const char* name : kNames) {
            const std::string path = folder + "/" + name;
            GtkFileFilterInfo info{};
            info.contains = static_cast<GtkFileFilterFlags>(GTK_FILE_FILTER_FILENAME | GTK_FILE_FILTER_DISPLAY_NAME);
            info.filename = path.c_str();
            info.display_name = name;
            if (gtk_file_filter_filter(filter, &info)) passed.insert(name);
        }
        listed.emplace_back(gtk_file_filter_get_name(filter), passed);
    }
    g_slist_free(filters);
    return listed;
}

std::set<std::string> All() { return std::set<std::string>(std::begin(kNames), std::end(kNames)); }

TEST(FilePatterns, TheChooserListsNamesOfAnyCase) {
    vptest::TempDir folder;
    for (const char* name : kNames) wxFFile(wxString::FromUTF8(folder.file(name)), "w").Write("x");
    using Names = std::set<std::string>;
    const Names images = {"CAM_0001.JPG", "photo.jpeg", "x.TIF", "y.tiff", "a.Png", "b.bmp", "c.GIF", "i.PGM"};
    const Names videos = {"CLIP_0001.MP4", "d.Avi", "e.MKV", "f.mov", "g.Mpeg"};
    struct Case {
        const char* label;
        wxString wildcard;
        long style;
        std::vector<Names> expected;  // per filter, in the dialog's order
    } cases[] = {
        {"open image", OpenImageWildcard(), wxFD_OPEN, {images, All()}},
        {"open video", OpenVideoWildcard(), wxFD_OPEN, {videos, All()}},
        {"save image", BuildWildcard(ImageSaveEntries(), true), wxFD_SAVE,
         {{"b.bmp"}, {"c.GIF"}, {"CAM_0001.JPG", "photo.jpeg"}, {"a.Png"}, {"x.TIF", "y.tiff"}, {"h.xpm"}, All()}},
        {"save video MP4", BuildWildcard({VideoSaveEntry("MP4")}, true), wxFD_SAVE, {{"CLIP_0001.MP4"}, All()}},
        {"save video AVI", BuildWildcard({VideoSaveEntry("AVI")}, true), wxFD_SAVE, {{"d.Avi"}, All()}},
        {"save video MKV", BuildWildcard({VideoSaveEntry("MKV")}, true), wxFD_SAVE, {{"e.MKV"}, All()}},
        {"save video MOV", BuildWildcard({VideoSaveEntry("MOV")}, true), wxFD_SAVE, {{"f.mov"}, All()}},
        {"save GIF", BuildWildcard({GifSaveEntry()}, true), wxFD_SAVE, {{"c.GIF"}, All()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto listed = Listed(c.wildcard, c.style, folder.path());
        ASSERT_EQ(listed.size(), c.expected.size()) << std::string(c.wildcard.utf8_str());
        for (size_t i = 0; i < listed.size(); ++i) {
            SCOPED_TRACE(listed[i].first);
            EXPECT_EQ(listed[i].second, c.expected[i]);
        }
        EXPECT_EQ(listed.back().first.rfind("All files", 0), 0u) << "the last entry is \"All files\"";
    }
}

TEST(FilePatterns, PatternsAndNames) {
    EXPECT_EQ(AnyCasePattern("mp4"), "*.[mM][pP]4");
    EXPECT_EQ(BuildWildcard({FilePatternEntry{"JPEG files", {"jpg", "jpeg"}}}, false),
              "JPEG files (*.jpg, *.jpeg)|*.[jJ][pP][gG];*.[jJ][pP][eE][gG]");
    const FilePatternEntry png{"PNG files", {"png"}}, jpeg{"JPEG files", {"jpg", "jpeg"}};
    EXPECT_EQ(PathForEntry("/a.b/clip_blurred.jpg", png), "/a.b/clip_blurred.jpg") << "a typed format is kept";
    EXPECT_EQ(PathForEntry("/a.b/clip_blurred.jpg", png, "clip_blurred.jpg"), "/a.b/clip_blurred.png")
        << "the offered name, left as it was, takes the filter's type";
    EXPECT_EQ(PathForEntry("/a.b/clip_blurred.gif", png, "clip_blurred.jpg"), "/a.b/clip_blurred.gif");
    EXPECT_EQ(PathForEntry("/a.b/clip", png), "/a.b/clip.png");
    EXPECT_EQ(PathForEntry("/a/x.JPEG", jpeg), "/a/x.JPEG") << "the entry's own extension is kept, in any case";
    EXPECT_EQ(TypedExtension("/a.b/John.Smith"), "Smith");
    EXPECT_EQ(TypedExtension("/a.b/clip"), "");
    EXPECT_EQ(TypedExtension("/a/.profile"), "");
}

// What each save dialog writes for a name the user typed, filter by filter: an extension the
// writer has decides the format and stays; a part after a dot that is not an extension of the
// filter's kind belongs to the name, and the filter's extension is added; "All files" keeps the
// name as typed.
TEST(FilePatterns, ATypedNameKeepsItsDottedPartsUnderEveryFilter) {
    // The image export: its entries in the dialog's order, then "All files".
    const std::vector<FilePatternEntry> images = ImageSaveEntries();
    const char* const imageOwn[] = {"bmp", "gif", "jpg", "png", "tif", "xpm"};
    ASSERT_EQ(images.size(), std::size(imageOwn));
    auto imagePath = [&](const wxString& typed, size_t index) {
        // As the flow does it: "All files" (past the entries) keeps the name.
        return index < images.size() ? PathForEntry(typed, images[index]) : typed;
    };
    const char* const dotted[] = {"John.Smith", "/home/u/pictures.2024/John.Smith", "v1.2.3", "Mr. Smith",
                                  "John.Smith.mp4", "notes.txt"};
    for (size_t i = 0; i <= images.size(); ++i) {
        const bool all = i == images.size();
        SCOPED_TRACE(all ? "All files" : imageOwn[i]);
        for (const char* name : dotted)
            EXPECT_EQ(imagePath(name, i), all ? wxString(name) : wxString(name) + "." + imageOwn[i]);
        EXPECT_EQ(imagePath("John", i), all ? wxString("John") : wxString("John.") + imageOwn[i]);
    }
    const struct {
        const char* typed;
        size_t index;
        const char* written;
    } imageCases[] = {
        {"John.Smith.png", 3, "John.Smith.png"},   // the filter's own extension stays
        {"John.Smith.PNG", 3, "John.Smith.PNG"},   // in any case
        {"John.Smith.jpg", 3, "John.Smith.jpg"},   // an extension the writer has decides, whatever the filter
        {"frame.png", 2, "frame.png"},             // PNG typed with the JPEG filter selected
        {"photo.gif", 2, "photo.gif"},
        {"photo.Bmp", 2, "photo.Bmp"},
        {"photo.XPM", 3, "photo.XPM"},
        {"photo.tif", 2, "photo.tif"},
        {"photo.TIFF", 0, "photo.TIFF"},
        {"photo.JPG", 3, "photo.JPG"},
        {"scan.PGM", 0, "scan.bmp"},               // one the program only opens: the filter's in its place
        {"photo.jpeg", 2, "photo.jpeg"},           // JPEG's second spelling
        {"/a.png/John.Smith", 3, "/a.png/John.Smith.png"},  // a dotted folder is never touched
        {"John.Smith.jpg", 6, "John.Smith.jpg"},   // All files
    };
    for (const auto& c : imageCases) EXPECT_EQ(imagePath(c.typed, c.index), c.written) << c.typed << " " << c.index;

    // The video export: one container entry, then "All files" (index 1).
    for (const char* format : {"MP4", "AVI", "MOV", "MKV"}) {
        SCOPED_TRACE(format);
        const wxString own = wxString(format).Lower();
        for (const char* name : dotted) {
            EXPECT_EQ(VideoPathForFilter(name, format, 0), wxString(name).EndsWith(".mp4") ? wxString(name)
                                                                                            : wxString(name) + "." + own);
            EXPECT_EQ(VideoPathForFilter(name, format, 1), name);
        }
        EXPECT_EQ(VideoPathForFilter("clip", format, 0), "clip." + own);
        EXPECT_EQ(VideoPathForFilter("clip", format, 1), "clip");
    }
    const struct {
        const char* typed;
        const char* format;
        const char* written;
    } videoCases[] = {
        {"holiday.MOV", "MP4", "holiday.MOV"},  // a video extension names the container: kept
        {"holiday.mkv", "AVI", "holiday.mkv"},
        {"holiday.webm", "MP4", "holiday.webm"},
        {"holiday.jpg", "MP4", "holiday.jpg.mp4"},
        {"/v.mp4/John.Smith", "MOV", "/v.mp4/John.Smith.mov"},
    };
    for (const auto& c : videoCases) EXPECT_EQ(VideoPathForFilter(c.typed, c.format, 0), c.written) << c.typed;

    // The animated GIF: always a GIF, also under "All files".
    const struct {
        const char* typed;
        const char* written;
    } gifCases[] = {{"John.Smith", "John.Smith.gif"}, {"v1.2.3", "v1.2.3.gif"}, {"anim.png", "anim.gif"},
                    {"anim.GIF", "anim.gif"},        {"anim.mp4", "anim.mp4.gif"}, {"/a.gif/anim", "/a.gif/anim.gif"}};
    for (const auto& c : gifCases) EXPECT_EQ(ForceExtension(c.typed, "gif"), c.written) << c.typed;
}

// The first bytes of each written type.
std::string TypeOf(const std::string& path) {
    const std::string b = exporttest::FileBytes(path).substr(0, 9);
    if (b.rfind("BM", 0) == 0) return "bmp";
    if (b.rfind("GIF8", 0) == 0) return "gif";
    if (b.rfind("\xFF\xD8", 0) == 0) return "jpg";
    if (b.rfind("\x89PNG", 0) == 0) return "png";
    if (b.rfind(std::string("II*\0", 4), 0) == 0 || b.rfind(std::string("MM\0*", 4), 0) == 0) return "tif";
    if (b.rfind("/* XPM */", 0) == 0) return "xpm";
    return "unknown";
}

class ImageExportType : public exporttest::ClipExportTest {};

// The name the user kept (the offered "..._blurred.jpg") is written in the type of the filter
// chosen; "All files" keeps the name and its extension decides; a name changed onto an existing
// file is asked about, and No leaves it alone.
TEST_F(ImageExportType, TheChosenFilterDecidesTheType) {
    const std::string clip = vptest::Fixture("h264_noaudio.mp4");
    VP_REQUIRE_FILE(clip);
    ASSERT_NO_FATAL_FAILURE(OpenClip(clip, 16, "image type"));
    ExportEnvironment& e = player->GetExportEnvironment();
    int chosenIndex = 0;
    wxString chosenName;
    e.selectFile = [&](const wxString&, const wxString&, const wxString& name, const wxString&, int* index) {
        *index = chosenIndex;
        return wxString::FromUTF8(outDir.file(std::string((chosenName.empty() ? name : chosenName).utf8_str())));
    };
    e.runDialog = [](wxWindow* w) {
        auto* dialog = dynamic_cast<ExportCropDialog*>(w);
        dialog->scale = SettleCropOnOk(dialog->srcWidth, dialog->srcHeight, dialog->cropRatio, &dialog->outWidth,
                                       &dialog->outHeight);
        return static_cast<int>(wxID_OK);
    };
    std::vector<wxString> asked;
    e.confirmReplace = [&](const wxString& path) {
        asked.push_back(path);
        return false;
    };
    const struct {
        int index;
        const char* file;
        const char* type;
    } cases[] = {{0, "h264_noaudio_blurred.bmp", "bmp"}, {1, "h264_noaudio_blurred.gif", "gif"},
                 {2, "h264_noaudio_blurred.jpg", "jpg"}, {3, "h264_noaudio_blurred.png", "png"},
                 {4, "h264_noaudio_blurred.tif", "tif"}, {5, "h264_noaudio_blurred.xpm", "xpm"},
                 {6, "h264_noaudio_blurred.jpg", "jpg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        for (const std::string& name : exporttest::FolderNames(outDir.path())) wxRemoveFile(outDir.file(name));
        messages.clear();
        chosenIndex = c.index;
        player->ExportImageDialog();
        EXPECT_TRUE(messages.empty()) << messages[0];
        EXPECT_EQ(exporttest::FolderNames(outDir.path()), std::vector<std::string>{c.file});
        EXPECT_EQ(TypeOf(outDir.file(c.file)), c.type);
    }
    EXPECT_TRUE(asked.empty()) << "nothing existed under the names given";

    // A typed extension the writer has decides the format and the name, whatever filter is
    // selected (the JPEG one is the dialog's first choice).
    const struct {
        int index;
        const char* typed;
        const char* type;
    } formats[] = {{2, "frame.png", "png"}, {2, "photo.gif", "gif"}, {2, "scan.BMP", "bmp"},
                   {2, "page.Tiff", "tif"}, {3, "icon.xpm", "xpm"},  {3, "shot.JPEG", "jpg"}};
    for (const auto& c : formats) {
        SCOPED_TRACE(c.typed);
        for (const std::string& name : exporttest::FolderNames(outDir.path())) wxRemoveFile(outDir.file(name));
        messages.clear();
        chosenIndex = c.index;
        chosenName = c.typed;
        player->ExportImageDialog();
        EXPECT_TRUE(messages.empty()) << messages[0];
        EXPECT_EQ(exporttest::FolderNames(outDir.path()), std::vector<std::string>{c.typed});
        EXPECT_EQ(TypeOf(outDir.file(c.typed)), c.type);
    }
    EXPECT_TRUE(asked.empty()) << "a kept name was asked about by the chooser alone";

    // PNG chosen over the name "photo.pgm" (a type the writer lacks) while "photo.png" exists:
    // asked about the name it became, No keeps the file.
    wxFFile(wxString::FromUTF8(outDir.file("photo.png")), "w").Write("mine");
    chosenIndex = 3;
    chosenName = "photo.pgm";
    player->ExportImageDialog();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], wxString::FromUTF8(outDir.file("photo.png")));
    EXPECT_EQ(exporttest::FileBytes(outDir.file("photo.png")), "mine");
    EXPECT_FALSE(wxFileExists(wxString::FromUTF8(outDir.file("photo.pgm"))));

    // A dotted name typed by the user keeps its parts and gets the filter's type; under "All
    // files" it is taken as typed, and its last part is no type the program writes.
    chosenName = "John.Smith";
    const struct {
        int index;
        const char* file;  // null: nothing written
        const char* type;
    } typed[] = {{0, "John.Smith.bmp", "bmp"}, {1, "John.Smith.gif", "gif"}, {2, "John.Smith.jpg", "jpg"},
                 {3, "John.Smith.png", "png"}, {4, "John.Smith.tif", "tif"}, {5, "John.Smith.xpm", "xpm"},
                 {6, nullptr, nullptr}};
    for (const auto& c : typed) {
        SCOPED_TRACE(c.index);
        for (const std::string& name : exporttest::FolderNames(outDir.path())) wxRemoveFile(outDir.file(name));
        messages.clear();
        chosenIndex = c.index;
        player->ExportImageDialog();
        if (!c.file) {
            EXPECT_TRUE(exporttest::FolderNames(outDir.path()).empty());
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].Find("\"smith\" cannot be written"), wxNOT_FOUND) << messages[0];
            continue;
        }
        EXPECT_TRUE(messages.empty()) << messages[0];
        EXPECT_EQ(exporttest::FolderNames(outDir.path()), std::vector<std::string>{c.file});
        EXPECT_EQ(TypeOf(outDir.file(c.file)), c.type);
    }
}

class VideoExportName : public exporttest::ClipExportTest {};

// The video export with a dotted name typed under the container's filter: the name keeps its
// parts and the container's extension is added.
TEST_F(VideoExportName, ADottedNameKeepsItsPartsAndGetsTheContainer) {
    const std::string clip = vptest::Fixture("h264_noaudio.mp4");
    VP_REQUIRE_FILE(clip);
    ASSERT_NO_FATAL_FAILURE(OpenClip(clip, 16, "video name"));
    ExportEnvironment& e = player->GetExportEnvironment();
    e.selectFile = [&](const wxString&, const wxString&, const wxString&, const wxString&, int* index) {
        *index = 0;
        return wxString::FromUTF8(outDir.file("John.Smith"));
    };
    e.runDialog = [](wxWindow* w) {
        auto* dialog = dynamic_cast<ExportCropDialog*>(w);
        dialog->scale = SettleCropOnOk(dialog->srcWidth, dialog->srcHeight, dialog->cropRatio, &dialog->outWidth,
                                       &dialog->outHeight);
        return static_cast<int>(wxID_OK);
    };
    player->ExportVideoDialog();
    EXPECT_TRUE(messages.empty()) << messages[0];
    EXPECT_EQ(exporttest::FolderNames(outDir.path()), std::vector<std::string>{"John.Smith.mp4"});
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], wxString::FromUTF8(outDir.file("John.Smith.mp4")));
}

}  // namespace
