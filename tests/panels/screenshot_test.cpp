// The layer manager over a sample store (key runs, interpolations, a locked and a hidden layer, a
// frame selection, bookmarks), saved as screenshots in English, German and Russian for a person to
// look at.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/translation.h>

#include "controls/slider.h"
#include "controls/theme.h"
#include "gui_support.h"
#include "panels/layer_manager.h"
#include "panels/shape_grid.h"
#include "panels_test_support.h"
#include "test_support.h"

using paneltest::ManagerFrame;
using paneltest::RecordingHost;
using paneltest::SampleStore;

namespace {

// The parameter is a language code. It picks the catalog to load and ends the name of the
// screenshot, so the runs do not overwrite each other's picture.
class ScreenshotTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const std::string language = GetParam();
        // English needs no catalog: without a translations object the strings of the source are
        // shown.
        if (language != "en") {
            wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(vptest::ProgramDir() + "/Languages"));
            auto* translations = new wxTranslations;
            translations->SetLanguage(wxString::FromUTF8(language));
            ASSERT_TRUE(translations->AddCatalog("veilpix")) << "no catalog for " << language;
            wxTranslations::Set(translations);
        }
    }
    // Deletes the installed translations, which wxTranslations owns since Set, so the next run
    // starts from the source strings.
    void TearDown() override { wxTranslations::Set(nullptr); }
};

}  // namespace

TEST_P(ScreenshotTest, ManagerOverASampleStore) {
    SampleStore sample(600, 6);
    sample.Run(1, 20, 60);
    for (int f = 90; f < 110; ++f) sample.Key(1, f);
    sample.Run(2, 5, 30);
    // Starts on the key that ends the run before it, so two interpolations meet at frame 30.
    sample.Run(2, 30, 45);
    for (int f = 40; f < 52; ++f) sample.Key(3, f);
    sample.Run(4, 0, 80);
    sample.Key(5, 70);
    sample.Run(6, 100, 140);
    RecordingHost host;
    // Declared after the store and the host because it points to both: locals are destroyed in
    // reverse order, so the view goes first.
    ManagerFrame view(&host, sample.store(), wxSize(1200, 190));
    LayerManager* m = view.manager();
    host.answer = [m](int id, const CommandData* data) {
        if (id == LAYER_CMD_GO_TO_FRAME && data) m->SetCurrentFrame(data->frame);
    };
    m->SetLayerUnlocked(3, false);  // a locked layer
    m->SetLayerFlags(5, false, false);  // a hidden one
    m->GetZoomSlider()->SetValue(6);
    // The manager takes up a new zoom when it handles the slider's event, so the event is sent by
    // hand after the value is set.
    wxCommandEvent slider(wxEVT_SLIDER, LayerManager::ID_ZOOM_SLIDER);
    m->GetEventHandler()->ProcessEvent(slider);
    m->SelectRow(1);
    m->SetCurrentFrame(12);
    m->SetSelection(12, 26);
    vptest::Pump(150);
    const std::string path = vptest::SaveScreenshot(view.frame(), std::string("panels-layer-manager-") + GetParam());
    wxImage shot;
    ASSERT_TRUE(shot.LoadFile(path, wxBITMAP_TYPE_PNG)) << path;
    // Something was drawn in the grid: the selected row's key colour appears.
    unsigned char rgb[3];
    sample.store()->GetLayerColour(2, rgb);
    // Turns the grid's screen position into one relative to the frame's client area, which is how
    // the pixels of the screenshot are addressed.
    const wxPoint origin = m->GetGrid()->GetScreenPosition() - view.frame()->GetClientAreaOrigin() -
                           view.frame()->GetScreenPosition();
    // Frame 5 is the first key of layer 2. It lies outside the selection from 12 to 26, whose
    // black checker could cover the colour, and the small offsets keep the point off the cell's
    // edges.
    const wxPoint at = origin + wxPoint(m->GetGrid()->FrameToX(5) + 2, m->GetGrid()->RowToY(1) + 3);
    ASSERT_TRUE(at.x >= 0 && at.y >= 0 && at.x < shot.GetWidth() && at.y < shot.GetHeight());
    EXPECT_EQ(wxColour(shot.GetRed(at.x, at.y), shot.GetGreen(at.x, at.y), shot.GetBlue(at.x, at.y)),
              wxColour(rgb[0], rgb[1], rgb[2]));
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenshotTest, ::testing::Values("en", "de", "ru"));
