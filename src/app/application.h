// The program's application object and the steps of its start-up: usage counters, crash
// reporter, the single-instance refusal, the detector model check, theme, the project
// database's message display, language and catalogs, splash screen, embedded pictures, window
// geometry from ".veilpix.cfg", main frame, face detector, the first-run language choice, the
// command-line file and the update check.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/intl.h>

#include "platform/single_instance.h"

class FaceDetector;
class MiniDmpSender;
class MySplashScreen;
class UsageStatistics;
class MyFrame;
struct CommandLineFile;

// The main window class the start-up builds.
using MainFrame = MyFrame;

// The main window's place and size.
struct FrameGeometry {
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool maximized = false;
};

// Reads one line of at most 1023 characters into the 1024-byte buffer; the rest of a longer line
// is read and dropped. 1 when a line end was read (it is removed), 0 otherwise.
int ReadTextLine(char buffer[1024], std::FILE* file);

// Reads the geometry keys ("mainFrameX", "mainFrameY", "mainFrameWidth", "mainFrameHeight",
// "mainFrameMaximized") of the configuration file at `path` into `geometry`. False, with the
// geometry untouched, when the file cannot be opened, is not a regular file or has no complete
// first line (at most 64 KiB are read). Numbers are limited to int; the window is kept on the
// display (KeepWindowOnDisplay: a position that would show too little of it becomes 0).
bool ReadConfigurationFile(const wxString& path, const wxSize& display, FrameGeometry& geometry);
// 1280 x 720, centred on the display (integer division).
FrameGeometry DefaultFrameGeometry(const wxSize& display);
// The main window's geometry at start-up: every key the file at `path` gives (ReadConfigurationFile),
// and for each key it does not give (or a size of 0 or less) the value of DefaultFrameGeometry, key
// by key. *read (when given) tells whether the file was read.
FrameGeometry ReadFrameGeometry(const wxString& path, const wxSize& display, bool* read = nullptr);

// The folder that holds the detector model "data6l.dat": "<program folder>/data/" first, then
// "data/" under the current folder. False (the last folder tried in *dataFolder) when neither
// holds it.
bool FindModelFolder(const wxString& programFolder, wxString* dataFolder);

// The name of the single-instance lock: "MyApp-" and the user's login name.
wxString InstanceCheckerName();
// Takes the single-instance lock of that name in the per-user folder, and in $XDG_RUNTIME_DIR where
// there is one (SingleInstance). HeldElsewhere and NotALockFile (something that is not a regular
// file has the lock's name) refuse the start; Unavailable (the per-user folder cannot hold the
// lock) lets the program run, but it then removes nothing from the folder.
InstanceLock::Result TakeInstanceLock(SingleInstance& lock, const wxString& name);
// What the start-up says when NotALockFile refuses it, naming the lock's path.
wxString InstanceLockBlockedMessage(const wxString& path);
// What the start-up writes on the standard error when the per-user folder's lock file `path`
// cannot be made (the system's error number `error`).
wxString InstanceLockUnavailableMessage(const wxString& path, int error);
// Deletes the temporaries a run that ended without cleaning up left in the per-user folder
// (DeleteStaleTemporaries); called only while this run holds the instance lock. Returns the count.
int RemoveStaleTemporaries();

// What the application's event filter does with an event: Escape key events never reach a
// window once the main window exists; the key press (char hook) and the key release repaint the
// player in full.
int FilterEscapeKey(wxEvent& event, bool haveMainFrame, const std::function<void()>& repaintPlayer);

// The program's executable ("/proc/self/exe" resolved), started again with the arguments given
// (none by default).
bool StartProgramAgain(const std::vector<std::string>& arguments = {});

// The main window's start with what the command line names: the effect choice, the settings, then
// the file, shown at the frame named (kept inside the video).
void StartWithCommandLineMedia(MyFrame& frame, const CommandLineFile& named);
// What the program started again after a language change is given, so that it comes back as the
// main window is now: the media it shows, at the frame shown, and the effect chosen
// (RestartArguments).
std::vector<std::string> RestartArgumentsFor(MyFrame& frame);

class MyApp : public wxApp {
public:
    MyApp();
    ~MyApp() override;

    bool OnInit() override;
    int FilterEvent(wxEvent& event) override;

    // Sets the application folder and the data folder; true when the model file is there.
    bool CheckComponents(wxString& dataFolder);
    void SetSplashStatus(const wxString& text);
    // Reads the window geometry of ".veilpix.cfg" (ReadFrameGeometry); true when the file was read.
    bool ReadConfiguration();
    // Saves the main window's settings, keeps what it shows for the next start (RestartArgumentsFor),
    // asks for a start after this one ends and ends the main loop; returns false.
    bool RequestRestart();
    // After the language dialog confirmed another language: as RequestRestart. Asked during the
    // start-up (the first run), before the main loop runs, the loop ends as soon as it starts, so
    // the program starts again at once, as the dialog says.
    void LanguageChanged();

    // The usage counters; null once the main window has closed.
    UsageStatistics* GetUsageStatistics() const { return usageStatistics; }
    // Builds the counters' report, frees them and forgets them (the main window's close).
    void ReleaseUsageStatistics();
    void SetRestartRequested(bool restart) { restartRequested = restart; }
    // The restarted program's command line (RestartArgumentsFor).
    void KeepForRestart(std::vector<std::string> arguments) { restartArguments = std::move(arguments); }
    const std::vector<std::string>& GetRestartArguments() const { return restartArguments; }
    bool IsRestartRequested() const { return restartRequested; }
    // The face detector; null when the runtime could not be created.
    FaceDetector* GetFaceDetector() const { return faceDetector.get(); }
    int GetLanguage() const { return language; }
    wxLocale* GetLocale() { return &locale; }
    MainFrame* GetMainFrame() const { return mainFrame; }
    bool IsFirstRun() const { return firstRun; }

private:
    int language = wxLANGUAGE_UNKNOWN;
    wxLocale locale;
    wxString applicationFolder;
    MiniDmpSender* crashReporter = nullptr;
    UsageStatistics* usageStatistics = nullptr;
    bool restartRequested = false;
    std::vector<std::string> restartArguments;  // the restarted program's command line
    int playerMode = 2;
    FrameGeometry geometry;
    MySplashScreen* splashScreen = nullptr;
    MainFrame* mainFrame = nullptr;
    SingleInstance instanceLock;
    std::unique_ptr<FaceDetector> faceDetector;
    bool firstRun = false;
};

wxDECLARE_APP(MyApp);
