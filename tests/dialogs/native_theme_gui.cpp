// The toolkit's own widgets that the export shows (the Format choice of the export video dialog,
// the progress window and the toolkit's question box) take the current theme's colours once a
// dialog has opened (the application's event filter passes every event to kit::WatchShownDialogs).
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <wx/choice.h>
#include <wx/eventfilter.h>
#include <wx/gauge.h>
#include <wx/progdlg.h>
#include <wx/xrc/xmlres.h>

#include "controls/native_theme.h"
#include "controls/text_button.h"
#include "controls/theme.h"
#include "dialogs/export_video_dialog.h"
#include "dialogs/progress_dialog.h"
#include "gui_support.h"
#include "resources/application_resources.h"

namespace {

class DialogWatch : public wxEventFilter {
public:
    DialogWatch() { wxEvtHandler::AddFilter(this); }
    ~DialogWatch() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override { return kit::WatchShownDialogs(event); }
};

wxColour ColourOf(GtkWidget* widget, const char* property) {
    GtkStyleContext* context = gtk_widget_get_style_context(widget);
    GdkRGBA* rgba = nullptr;
    gtk_style_context_get(context, gtk_style_context_get_state(context), property, &rgba, nullptr);
    wxColour colour(static_cast<unsigned char>(rgba->red * 255 + 0.5), static_cast<unsigned char>(rgba->green * 255 + 0.5),
                    static_cast<unsigned char>(rgba->blue * 255 + 0.5));
    gdk_rgba_free(rgba);
    return colour;
}

void FindButton(GtkWidget* widget, gpointer found) {
    if (GTK_IS_BUTTON(widget) && !*static_cast<GtkWidget**>(found)) *static_cast<GtkWidget**>(found) = widget;
    if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), FindButton, found);
}

// The first push button inside the widget (internal children included).
GtkWidget* ButtonIn(GtkWidget* widget) {
    GtkWidget* found = nullptr;
    FindButton(widget, &found);
    return found;
}

bool Near(const wxColour& a, const wxColour& b) {
    return std::abs(a.Red() - b.Red()) <= 8 && std::abs(a.Green() - b.Green()) <= 8 && std::abs(a.Blue() - b.Blue()) <= 8;
}

std::string Text(const wxColour& c) { return c.GetAsString(wxC2S_CSS_SYNTAX).utf8_string(); }

class NativeTheme : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() {
        wxXmlResource::Get()->InitAllHandlers();
        InitXmlResource();
    }
    void TearDown() override { SelectTheme("Dark"); }
};

TEST_P(NativeTheme, FormatChoiceProgressWindowAndQuestionFollowTheTheme) {
    ASSERT_TRUE(SelectTheme(GetParam()));
    DialogWatch watch;
    const wxColour window = GetThemeColor(WINDOW_BACKGROUND_COLOR), dark = GetThemeColor(DARK_BACKGROUND_COLOR),
                   text = GetThemeColor(TEXT_ENABLED_COLOR), special = GetThemeColor(SPECIAL_COLOR);

    // The Format choice of the export video dialog.
    wxImage frame(320, 240);
    ExportSettings settings;
    auto* dialog = new ExportVideoDialog(nullptr, frame, settings, wxID_ANY, 320, 240, "Export video");
    dialog->Show();
    vptest::PumpUntil([&] { return dialog->IsShownOnScreen(); });
    vptest::Pump(100);
    GtkWidget* choiceButton = ButtonIn(static_cast<GtkWidget*>(dialog->formatList->GetHandle()));
    ASSERT_NE(choiceButton, nullptr);
    EXPECT_PRED2(Near, ColourOf(choiceButton, "background-color"), dark)
        << Text(ColourOf(choiceButton, "background-color"));
    EXPECT_PRED2(Near, ColourOf(choiceButton, "color"), text) << Text(ColourOf(choiceButton, "color")) << " " << Text(text);
    vptest::SaveScreenshot(dialog, std::string("native-theme-export-video-") + GetParam());
    dialog->Destroy();

    // The progress window of the export, at 50 percent: its background, the bar and Cancel.
    {
        wxProgressDialog progress(" ", "Exporting video...", 100, nullptr,
                                  wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_REMAINING_TIME);
        progress.Update(50);
        vptest::PumpUntil([&] { return progress.IsShownOnScreen(); });
        vptest::Pump(150);
        const wxImage shot = vptest::Capture(&progress);
        EXPECT_PRED2(Near, wxColour(shot.GetRed(3, 3), shot.GetGreen(3, 3), shot.GetBlue(3, 3)), window);
        wxGauge* gauge = nullptr;
        for (wxWindow* child : progress.GetChildren())
            if (!gauge) gauge = dynamic_cast<wxGauge*>(child);
        ASSERT_NE(gauge, nullptr);
        const wxRect bar = gauge->GetRect();
        const int x = bar.x + bar.width / 4, y = bar.y + bar.height / 2;
        EXPECT_PRED2(Near, wxColour(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y)), special);
        GtkWidget* cancel = ButtonIn(static_cast<GtkWidget*>(progress.GetHandle()));
        ASSERT_NE(cancel, nullptr);
        EXPECT_PRED2(Near, ColourOf(cancel, "background-color"), dark);
        vptest::SaveScreenshot(&progress, std::string("native-theme-progress-") + GetParam());
    }

    // The kit's own progress window, painted again after its first paint.
    {
        MyProgressDialog progress(nullptr, "Exporting video...", wxSize(400, 130), true);
        progress.Show();
        vptest::PumpUntil([&] { return progress.IsShownOnScreen(); });
        progress.GetPanel()->SetProgress(50);
        vptest::Pump(100);
        const wxImage shot = vptest::Capture(progress.GetPanel());
        EXPECT_PRED2(Near, wxColour(shot.GetRed(3, 3), shot.GetGreen(3, 3), shot.GetBlue(3, 3)), window);
        const int barY = progress.GetPanel()->GetCancelButton()->GetPosition().y - 30;
        EXPECT_PRED2(Near, wxColour(shot.GetRed(60, barY), shot.GetGreen(60, barY), shot.GetBlue(60, barY)), special);
    }

    // The toolkit's question box, as the question on cancelling an export shows it.
    GtkWidget* question = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO,
                                                 "Do you really want to cancel?");
    gtk_widget_show_all(question);
    vptest::Pump(150);
    EXPECT_PRED2(Near, ColourOf(question, "background-color"), window) << Text(ColourOf(question, "background-color"));
    GtkWidget* yes = ButtonIn(question);
    ASSERT_NE(yes, nullptr);
    EXPECT_PRED2(Near, ColourOf(yes, "background-color"), dark);
    EXPECT_PRED2(Near, ColourOf(yes, "color"), text);
    gtk_widget_destroy(question);
    vptest::Pump(30);
}

// The dark theme and a light one: the colours follow the theme that is current when a dialog opens.
INSTANTIATE_TEST_SUITE_P(Themes, NativeTheme, ::testing::Values("Dark", "Light"));

}  // namespace
