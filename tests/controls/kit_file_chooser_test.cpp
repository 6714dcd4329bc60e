// The toolkit's file chooser under the dark theme stays readable: the dialog watcher (the
// application's event filter passes every event to kit::WatchShownDialogs) leaves the native
// chooser in the system's theme, so its sidebar places ("Home", "Desktop") and its "Name:" label
// keep a contrast of at least 4.5:1 against what they are drawn on.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/filedlg.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "controls/native_theme.h"
#include "controls/theme.h"
#include "controls_gui_support.h"
#include "kit_small_support.h"
#include "test_support.h"

namespace {

using kittest::DialogWatch;

// Opens the toolkit's own file chooser under the dark theme, once for opening and once for saving,
// and measures how readable its labels are in a picture of the window. A callback queued before
// ShowModal waits for the dialog, takes the picture, lets Collect walk the widget tree for the
// labels and passes each one to LabelContrast. Ratios below 4.5 are gathered as text and reported
// after the dialog has closed. The number of labels found is checked too, so a search that finds
// nothing cannot pass.
struct Label {
    GtkWidget* widget;
    std::string text;
};

struct Search {
    bool inSidebar = false;
    // The widgets are borrowed without a reference of their own, so the list is good only while
    // the dialog exists.
    std::vector<Label> labels;
};

// Walks the tree from the given widget down. A widget that is not mapped has no pixels on screen,
// so it is left out with all its children. The flag is passed by value: everything below a places
// sidebar counts as part of it, while its siblings do not.
void Collect(GtkWidget* widget, Search& search, bool inSidebar) {
    if (!gtk_widget_get_mapped(widget)) return;
    inSidebar = inSidebar || GTK_IS_PLACES_SIDEBAR(widget);
    if (GTK_IS_LABEL(widget)) {
        const char* text = gtk_label_get_text(GTK_LABEL(widget));
        // A label can name the widget its shortcut key leads to. This finds the label of the name
        // field by its link to an entry, whatever language its text is in.
        GtkWidget* target = gtk_label_get_mnemonic_widget(GTK_LABEL(widget));
        // The places of the sidebar, and the label of the name field of a save dialog.
        const bool nameLabel = target && GTK_IS_ENTRY(target);
        if (text && *text && (inSidebar || nameLabel)) search.labels.push_back({widget, text});
    }
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* c = children; c; c = c->next) Collect(GTK_WIDGET(c->data), search, inSidebar);
        // Only the list itself belongs to the caller; the widgets in it stay with the container.
        g_list_free(children);
    }
}

// Relative luminance as WCAG defines it: each channel is made linear and then weighted. The
// weights add up to 1, so black gives 0 and white gives 1.
double Luminance(int r, int g, int b) {
    auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

// The order of the colours does not matter. White and black give 1.05 / 0.05 = 21, two equal
// colours give 1.
double Contrast(const guchar* a, const guchar* b) {
    const double la = Luminance(a[0], a[1], a[2]), lb = Luminance(b[0], b[1], b[2]);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The label's pixels on screen: the most frequent colour is what it is drawn on, the pixel that
// differs most from it is the text; returns their contrast.
double LabelContrast(GdkPixbuf* shot, GtkWidget* toplevel, GtkWidget* label, std::string* colours) {
    int x = 0, y = 0;
    // Here and below, 0 stands for a label that could not be measured. It is under the limit of
    // 4.5, so the caller reports it as a failure instead of passing over it.
    if (!gtk_widget_translate_coordinates(label, toplevel, 0, 0, &x, &y)) return 0;
    GtkAllocation box;
    gtk_widget_get_allocation(label, &box);
    // Cuts the label's box at the edge of the picture, so the loops below do not read past its
    // pixels.
    const int w = std::min(box.width, gdk_pixbuf_get_width(shot) - x);
    const int h = std::min(box.height, gdk_pixbuf_get_height(shot) - y);
    if (x < 0 || y < 0 || w < 1 || h < 1) return 0;
    // Rows may be padded and pixels may have a fourth channel, so addresses are worked out from
    // these two values and not from the width.
    const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
    const guchar* pixels = gdk_pixbuf_get_pixels(shot);
    std::map<unsigned, int> counts;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const guchar* p = pixels + (y + j) * stride + (x + i) * channels;
            // Packs a colour into one number to serve as the key: (255, 128, 0) becomes 0xFF8000.
            // The casts below take it apart again by keeping the low eight bits after each shift.
            ++counts[(p[0] << 16) | (p[1] << 8) | p[2]];
        }
    const unsigned common =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    const guchar background[3] = {static_cast<guchar>(common >> 16), static_cast<guchar>(common >> 8),
                                  static_cast<guchar>(common)};
    // A label of a single colour never beats this start value, so it returns 1 and counts as
    // unreadable. Smoothed edges lie between text and background, so the pixel that differs most
    // comes closest to the real text colour.
    double best = 1.0;
    guchar text[3] = {background[0], background[1], background[2]};
    for (auto& [colour, n] : counts) {
        const guchar c[3] = {static_cast<guchar>(colour >> 16), static_cast<guchar>(colour >> 8),
                             static_cast<guchar>(colour)};
        const double ratio = Contrast(c, background);
        if (ratio > best) {
            best = ratio;
            std::copy(c, c + 3, text);
        }
    }
    char buffer[64];
    snprintf(buffer, sizeof buffer, "text #%02X%02X%02X on #%02X%02X%02X", text[0], text[1], text[2], background[0],
             background[1], background[2]);
    *colours = buffer;
    return best;
}

TEST(KitFileChooser, StaysReadableUnderTheDarkTheme) {
    ASSERT_TRUE(SelectTheme("Dark"));
    ctest::PointerAway();
    DialogWatch watch;
    vptest::TempDir folder;
    struct Case {
        const char* what;
        long style;
        bool nameField;
    };
    const Case cases[] = {{"open", wxFD_OPEN, false}, {"save", wxFD_SAVE, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wxFileDialog dialog(nullptr, "Choose a file", wxString::FromUTF8(folder.path()), "clip.mp4",
                            "MP4 files (*.mp4)|*.mp4", c.style);
        std::vector<std::string> failures;
        int sidebarLabels = 0, nameLabels = 0;
        // Has to be queued before ShowModal, which does not return until this callback has ended
        // the dialog.
        wxTheApp->CallAfter([&] {
            ctest::PumpUntil([&] { return dialog.IsShownOnScreen(); });
            // Extra time after the dialog is on screen, so that its contents are filled in and
            // drawn before the picture is taken.
            ctest::Pump(600);
            GtkWidget* toplevel = static_cast<GtkWidget*>(dialog.GetHandle());
            GdkWindow* window = gtk_widget_get_window(toplevel);
            // Gives a new picture that is released below, or null. With null no label is counted,
            // and the check on sidebarLabels fails after the dialog has closed.
            GdkPixbuf* shot = window ? gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window),
                                                                  gdk_window_get_height(window))
                                     : nullptr;
            if (shot) {
                const std::string path = vptest::ArtifactDir() + "/file-chooser-dark-" + c.what + ".png";
                gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr);
                Search search;
                Collect(toplevel, search, false);
                for (const Label& label : search.labels) {
                    // The same test as in Collect: a label that leads to an entry is the name
                    // field's, any other got into the list through the sidebar.
                    GtkWidget* target = gtk_label_get_mnemonic_widget(GTK_LABEL(label.widget));
                    (target && GTK_IS_ENTRY(target) ? nameLabels : sidebarLabels)++;
                    std::string colours;
                    const double ratio = LabelContrast(shot, toplevel, label.widget, &colours);
                    if (ratio < 4.5)
                        failures.push_back("\"" + label.text + "\": contrast " + std::to_string(ratio) + ", " + colours);
                }
                g_object_unref(shot);
            }
            // Stands outside the branch for the picture, so the dialog also ends when no picture
            // could be taken.
            dialog.EndModal(wxID_CANCEL);
        });
        dialog.ShowModal();
        EXPECT_GT(sidebarLabels, 0) << "no place of the sidebar was found";
        // Only the save dialog is expected to have a name field, so the open case makes no demand
        // on that count.
        if (c.nameField) {
            EXPECT_EQ(nameLabels, 1) << "the name field's label was not found";
        }
        for (const std::string& failure : failures) ADD_FAILURE() << failure;
    }
}

}  // namespace
