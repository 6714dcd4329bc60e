// The video export's progress window in every interface language: its line of detected faces
// shows each plural form whole, at every length of count an export reaches, from the moment the
// window shows it (the counts climb while the export runs; a line that followed each text wrapped
// a longer one and lost its end: "123 лица" for "123 лица обнаружено").
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <string>

#include <wx/progdlg.h>
#include <wx/stattext.h>

#include "app/export_tools.h"
#include "app/language_setup.h"
#include "dialogs/language_table.h"
#include "dialogs/progress_dialog.h"
#include "gui_support.h"
#include "test_support.h"

namespace {

wxStaticText* MessageLine(wxProgressDialog& dialog) {
    for (wxWindow* child : dialog.GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child); text && text->GetLabel() == dialog.GetMessage())
            return text;
    return nullptr;
}

// How the line shows its text on the screen now: the lines GTK broke it into and whether the
// whole of it lies inside the label and the label inside the window.
struct Shown {
    int lines = 0;
    bool inside = false;
};

Shown ShownNow(wxProgressDialog& dialog, wxStaticText* line) {
    GtkLabel* label = GTK_LABEL(line->GetHandle());
    PangoLayout* layout = gtk_label_get_layout(label);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    GtkAllocation allocation;
    gtk_widget_get_allocation(GTK_WIDGET(label), &allocation);
    const wxRect area(wxPoint(0, 0), dialog.GetClientSize());
    return {pango_layout_get_line_count(layout),
            width <= allocation.width && area.Contains(wxRect(allocation.x, allocation.y, allocation.width, allocation.height))};
}

TEST(ExportProgressWindow, EveryPluralFormOfTheFacesLineFitsWholeInEveryLanguage) {
    const wxString folder = wxString::FromUTF8(vptest::ProgramDir() + "/Languages");
    for (int index = 0; index < kLanguageCount; ++index) {
        const InterfaceLanguage& language = GetInterfaceLanguage(index);
        SCOPED_TRACE(language.code);
        ASSERT_TRUE(LoadInterfaceCatalogs(language.language, folder) || std::string(language.code) == "en");
        // As the video export makes it.
        wxProgressDialog dialog(" ", _("Exporting video..."), 100, nullptr,
                                wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_REMAINING_TIME);
        ReserveMessageWidth(dialog, CountedTexts(ExportFacesText, 99999999));
        vptest::PumpUntil([&] { return dialog.IsShownOnScreen(); });
        vptest::Pump(50);
        wxStaticText* line = MessageLine(dialog);
        ASSERT_NE(line, nullptr);
        // The counts as an export climbs through them: each length, each form, each longer than
        // the last shown, and the longest.
        int percent = 0;
        for (long count : {0L, 1L, 2L, 5L, 21L, 22L, 42L, 84L, 99L, 100L, 101L, 103L, 111L, 123L, 156L, 1001L, 1002L,
                           12345L, 99999991L, 99999992L, 99999995L}) {
            const wxString text = ExportFacesText(count);
            SCOPED_TRACE(text.utf8_string());
            dialog.Update(percent, text);
            percent = std::min(percent + 4, 99);
            ASSERT_EQ(line->GetLabel(), text);
            const Shown shown = ShownNow(dialog, line);
            EXPECT_EQ(shown.lines, 1) << "the text is broken into lines and its end is lost";
            EXPECT_TRUE(shown.inside) << "the text leaves its line or the window";
        }
        if (std::string(language.code) == "de" || std::string(language.code) == "ru")
            vptest::SaveScreenshot(&dialog, std::string("export-progress-faces-") + language.code);
    }
}

}  // namespace
