// Helpers for the colour picker's GUI tests: the program's own pictures rendered from their SVG
// sources into a small resource document, a catalogue compiled from the project's po file, a
// plain window of one colour, and a driver for modal dialogs.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>

#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/translation.h>
#include <wx/xrc/xmlres.h>

#include "controls_gui_support.h"
#include "test_support.h"

namespace colourtest {

// Renders resources/icons/<stem>.svg to a PNG in the folder; false when that fails.
inline bool RenderIcon(const std::string& folder, const std::string& stem) {
    const std::string svg = vptest::SourceDir() + "/resources/icons/" + stem + ".svg";
    const std::string png = folder + "/" + stem + ".png";
    return std::system(("rsvg-convert --format png -o '" + png + "' '" + svg + "' 2>/dev/null").c_str()) == 0;
}

// Loads a resource document naming the pictures the colour picker uses (title-bar icon, close
// box, eye-dropper), rendered from the project's SVG sources. False when they cannot be made.
inline bool LoadPickerPictures(const std::string& folder) {
    const std::pair<const char*, const char*> pictures[] = {{"bitmapPlovexTitleBar", "000-plovex_title_bar"},
                                                            {"bitmapIconClose", "000-icon_close"},
                                                            {"bitmapButtonEyeDropper", "000-button_eye_dropper"}};
    std::string xrc = "<?xml version=\"1.0\"?>\n<resource xmlns=\"http://www.wxwidgets.org/wxxrc\" version=\"2.5.3.0\">\n";
    for (const auto& p : pictures) {
        if (!RenderIcon(folder, p.second)) return false;
        xrc += std::string("<object class=\"wxBitmap\" name=\"") + p.first + "\">" + folder + "/" + p.second +
               ".png</object>\n";
    }
    xrc += "</resource>\n";
    const std::string path = folder + "/pictures.xrc";
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fputs(xrc.c_str(), f);
    std::fclose(f);
    wxXmlResource::Get()->InitAllHandlers();
    return wxXmlResource::Get()->Load(wxString::FromUTF8(path));
}

// Makes the program's catalogue of that language current (compiled from po/<code>.po into the
// folder); false when msgfmt is missing or the catalogue does not load.
inline bool UseLanguage(const std::string& folder, const std::string& code) {
    const std::string dir = folder + "/" + code;
    if (std::system(("mkdir -p '" + dir + "'").c_str()) != 0) return false;
    const std::string po = vptest::SourceDir() + "/po/" + code + ".po";
    if (std::system(("msgfmt -o '" + dir + "/veilpix.mo' '" + po + "' 2>/dev/null").c_str()) != 0) return false;
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(folder));
    auto* translations = new wxTranslations;
    translations->SetLanguage(wxString::FromUTF8(code));
    if (!translations->AddCatalog("veilpix")) {
        delete translations;
        return false;
    }
    wxTranslations::Set(translations);
    return true;
}

// A borderless top-level window of one colour at a place of the screen.
class ColourWindow {
public:
    ColourWindow(const wxColour& colour, const wxPoint& pos, const wxSize& size) {
        frame_ = new wxFrame(nullptr, wxID_ANY, "colour", pos, size, wxBORDER_NONE);
        auto* panel = new wxPanel(frame_, wxID_ANY, wxPoint(0, 0), size);
        panel->SetBackgroundColour(colour);
        frame_->SetBackgroundColour(colour);
        frame_->Show();
        ctest::PumpUntil([this] { return frame_->IsShownOnScreen(); }, 1000);
        ctest::Pump(60);
    }
    ~ColourWindow() {
        frame_->Destroy();
        ctest::Pump(20);
    }
    wxFrame* frame() const { return frame_; }
    wxPoint Centre() const { return frame_->GetScreenRect().GetPosition() + frame_->GetSize() / 2; }

private:
    wxFrame* frame_ = nullptr;
};

// Runs `step` from the event loop a little after a modal loop has started (a one-shot timer).
class ModalDriver : public wxTimer {
public:
    explicit ModalDriver(std::function<void()> step, int delayMs = 150) : step_(std::move(step)) {
        StartOnce(delayMs);
    }
    void Notify() override { step_(); }

private:
    std::function<void()> step_;
};

}  // namespace colourtest
