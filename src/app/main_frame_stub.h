// The least main window the start-up needs until the full main frame (MyFrame) is in place:
// the same constructor and start, language, update and settings operations, a menu with the
// language and About commands, and a player area that Escape repaints.
#pragma once

#include <wx/frame.h>

class wxLocale;
class wxPanel;

class MainFrameStub : public wxFrame {
public:
    MainFrameStub(const wxString& title, int x, int y, int width, int height, wxLocale* locale,
                  const wxString& applicationFolder, const wxString& dataFolder, int playerMode);

    // The data folder with a trailing '/': the model is <data folder>data6l.dat.
    const wxString& GetDataFolder() const { return dataFolder_; }
    // Loads the remaining settings and opens the media file named, when there is one.
    void Start(const wxString& path);
    // 0 when a newer version was offered and accepted; this window checks nothing and says 1.
    int CheckForUpdate() { return 1; }
    void SaveSettings() {}
    // The language command: copies language.txt to language2.txt, runs the language dialog and,
    // after a confirmed change, asks the application to start again.
    void OnLanguage(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    // Redraws the player area in full (the Escape key does this).
    void RepaintPlayer();
    int PlayerRepaintCount() const { return repaints_; }
    const wxString& StartPath() const { return startPath_; }

private:
    void OnClose(wxCloseEvent& event);
    void OnExit(wxCommandEvent& event);

    wxString applicationFolder_;
    wxString dataFolder_;
    wxString startPath_;
    wxPanel* player_ = nullptr;
    int repaints_ = 0;
};
