// The layer model under a translated user interface: parameter names and the default caption
// follow the language, effect names and the catalogue tables stay English, and a translated
// caption format is used only when it formats exactly one integer.
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/intl.h>
#include <wx/translation.h>

#include "core/layer_buffers.h"
#include "layers/effect_catalogue.h"
#include "layers/layer.h"
#include "layers/layer_store.h"
#include "test_support.h"

namespace {

// Writes <folder>/<language>/veilpix.mo from the message pairs; false when msgfmt is missing.
bool MakeCatalog(const std::string& folder, const std::string& language,
                 const std::vector<std::pair<std::string, std::string>>& messages) {
    // wxWidgets looks for a catalogue in a folder named after the language under the lookup
    // prefix, so this layout has to match what Use() registers.
    const std::string dir = folder + "/" + language;
    if (std::system(("mkdir -p '" + dir + "'").c_str()) != 0) return false;
    std::ofstream po(dir + "/veilpix.po");
    // The entry with the empty msgid is the catalogue header. Its charset lets accented
    // translations be decoded correctly.
    po << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    for (const auto& m : messages) po << "msgid \"" << m.first << "\"\nmsgstr \"" << m.second << "\"\n\n";
    // Closing flushes the text to disk before msgfmt reads it.
    po.close();
    return std::system(("msgfmt -o '" + dir + "/veilpix.mo' '" + dir + "/veilpix.po' 2>/dev/null").c_str()) == 0;
}

class TranslatedLayers : public ::testing::Test {
protected:
    void Use(const std::string& language, const std::vector<std::pair<std::string, std::string>>& messages) {
        if (!MakeCatalog(folder.path(), language, messages)) GTEST_SKIP() << "msgfmt is not available";
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(folder.path()));
        auto* translations = new wxTranslations;
        translations->SetLanguage(wxString::FromUTF8(language));
        ASSERT_TRUE(translations->AddCatalog("veilpix"));
        // Set() takes ownership of the object and makes it the global one, so the strings a test
        // looks up must be requested after this point.
        wxTranslations::Set(translations);
    }
    // Deletes the installed translations, so the next test starts without them.
    void TearDown() override { wxTranslations::Set(nullptr); }

    // Members are built in this order and destroyed in reverse, so wxWidgets is running before the
    // other members exist and shuts down after them.
    wxInitializer init;
    vptest::TempDir folder;
    LayerBuffers buffers{16, 16};
};

}  // namespace

TEST_F(TranslatedLayers, ParameterNamesAndCaptionFollowTheLanguage) {
    // "Blur" is translated here on purpose: the effect name must still read "Blur", while the
    // parameter "Blur radius" changes. That parameter is number 5 of its slot but entry 4 of
    // PARAMETER_NAMES.
    Use("fr", {{"Blur radius", "Rayon du flou"}, {"Blur", "Flou"}, {"Layer %d", "Calque %d"}});
    LayerStore store(10, 25.0f, 16, 16, &buffers);
    Layer* layer = store.NewLayer(5, 0);
    EXPECT_EQ(layer->GetCaption(), "Calque 5");
    EXPECT_EQ(layer->effectSlots[3].name, "Blur");
    EXPECT_EQ(layer->effectSlots[3].parameters[5].name, wxString::FromUTF8("Rayon du flou"));
    EXPECT_EQ(layer->effectSlots[3].parameters[3].name, "Feather");  // no translation: English
    EXPECT_EQ(EFFECT_NAMES[3], "Blur");
    EXPECT_EQ(PARAMETER_NAMES[4], "Blur radius");
    EXPECT_DOUBLE_EQ(layer->effectSlots[23].parameters[6].factor, 0.1);
}

TEST_F(TranslatedLayers, CaptionFormatsOtherThanOneIntegerAreRefused) {
    // Formatting the integer 7 with %s would treat it as a pointer, and %n writes through one. The
    // format must therefore be rejected before use, and the English caption takes its place.
    Use("de", {{"Layer %d", "Ebene %s %n"}});
    LayerStore store(10, 25.0f, 16, 16, &buffers);
    EXPECT_EQ(store.NewLayer(7, 0)->GetCaption(), "Layer 7");
}

TEST_F(TranslatedLayers, LongCaptionsAreCutToThirtyOneCharacters) {
    Use("es", {{"Layer %d", "Capa de máscara número %d del proyecto"}});
    LayerStore store(10, 25.0f, 16, 16, &buffers);
    const wxString caption = store.NewLayer(12, 0)->GetCaption();
    // The limit counts characters, not bytes: the 31 characters kept here take 33 bytes in UTF-8
    // because of the two accented letters. The cut comes after the number is filled in.
    EXPECT_EQ(caption.length(), 31u);
    EXPECT_EQ(caption, wxString::FromUTF8("Capa de máscara número 12 del p"));
}
