#include "app/application.h"
#include "app/startup_checks.h"

#include "app/command_line.h"
#include "app/display_setup.h"
#include "app/editor_panel.h"
#include "app/language_setup.h"
#include "app/main_frame.h"
#include "app/media_tools.h"
#include "app/project_bridge.h"
#include "resources/application_resources.h"
#include "app/usage_statistics.h"
#include "controls/message_box.h"
#include "controls/native_theme.h"
#include "controls/splash_screen.h"
#include "controls/theme.h"
#include "colormaps/colormaps.h"
#include "detector/face_detector.h"
#include "platform/crash_reporter.h"
#include "platform/folders.h"
#include "platform/regular_files.h"
#include "app/settings_file.h"

#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <unistd.h>

MyApp& wxGetApp() { return *static_cast<MyApp*>(wxApp::GetInstance()); }

// --- Start-up steps as functions -------------------------------------------------------------

int ReadTextLine(char buffer[1024], std::FILE* file) {
    if (!std::fgets(buffer, 1024, file)) return 0;
    char* end = std::strchr(buffer, '\n');
    if (end) {
        *end = '\0';
        return 1;
    }
    char rest[64];
    while (std::fgets(rest, sizeof rest, file)) {
        if (std::strchr(rest, '\n')) return 1;
    }
    return 0;
}

bool ReadConfigurationFile(const wxString& path, const wxSize& display, FrameGeometry& geometry) {
    if (path.empty()) return false;
    // A copy of the first bytes of a regular file: a FIFO or a link to a device is not read.
    std::FILE* file = OpenRegularFileCopy(path.utf8_string(), kSettingsFileLimit);
    if (!file) return false;
    char buffer[1024];
    if (!ReadTextLine(buffer, file)) {
        std::fclose(file);
        return false;
    }
    FrameGeometry read = geometry;
    do {
        // A line of the file may end with a carriage return when it was edited elsewhere.
        size_t length = std::strlen(buffer);
        if (length > 0 && buffer[length - 1] == '\r') buffer[length - 1] = '\0';
        const char* equals = std::strchr(buffer, '=');
        std::string key = equals ? std::string(buffer, static_cast<size_t>(equals - buffer)) : std::string(buffer);
        const char* value = equals ? equals + 1 : "";
        int number = ReadSettingInteger(value);
        if (key == "mainFrameX") read.x = number;
        else if (key == "mainFrameY") read.y = number;
        else if (key == "mainFrameWidth") read.width = number;
        else if (key == "mainFrameHeight") read.height = number;
        else if (key == "mainFrameMaximized") read.maximized = number != 0;
    } while (ReadTextLine(buffer, file));
    std::fclose(file);
    KeepWindowOnDisplay(display.x, display.y, &read.x, &read.y, &read.width, &read.height);
    geometry = read;
    return true;
}

FrameGeometry DefaultFrameGeometry(const wxSize& display) {
    FrameGeometry geometry;
    geometry.width = 1280;
    geometry.height = 720;
    geometry.x = (display.x - 1280) / 2;
    geometry.y = (display.y - 720) / 2;
    geometry.maximized = false;
    return geometry;
}

FrameGeometry ReadFrameGeometry(const wxString& path, const wxSize& display, bool* read) {
    const FrameGeometry defaults = DefaultFrameGeometry(display);
    FrameGeometry geometry = defaults;
    const bool wasRead = ReadConfigurationFile(path, display, geometry);
    // A size of 0 or less (a value that is not a number) stands for no size at all.
    if (geometry.width <= 0) geometry.width = defaults.width;
    if (geometry.height <= 0) geometry.height = defaults.height;
    if (read) *read = wasRead;
    return geometry;
}

bool FindModelFolder(const wxString& programFolder, wxString* dataFolder) {
    *dataFolder = programFolder + "/data/";
    if (wxFileName::FileExists(*dataFolder + "data6l.dat")) return true;
    *dataFolder = "data/";
    return wxFileName::FileExists(*dataFolder + "data6l.dat");
}

wxString InstanceCheckerName() { return wxString::Format("MyApp-%s", wxGetUserId()); }

InstanceLock::Result TakeInstanceLock(SingleInstance& lock, const wxString& name) {
    // The lock beside what it protects, whatever the session's runtime folder is (set or not,
    // read-only); that folder's lock as well where it has one.
    return lock.Take(GetUserDataFolder().utf8_string(), InstanceLock::Folder(std::string()), name.utf8_string());
}

wxString InstanceLockBlockedMessage(const wxString& path) {
    return wxString::Format(_("The program cannot make sure that it runs only once: %s is not a regular file. "
                              "Remove it and start the program again."),
                            path);
}

wxString InstanceLockUnavailableMessage(const wxString& path, int error) {
    return wxString::Format(_("The lock %s cannot be taken (%s): the program goes on, but removes nothing that "
                              "an earlier run left in the per-user folder, since another instance may be using it."),
                            path, wxString::FromUTF8(std::strerror(error)));
}

int RemoveStaleTemporaries() {
    const wxString folder = GetUserDataFolder();
    return folder.empty() ? 0 : DeleteStaleTemporaries(folder.utf8_string());
}

int FilterEscapeKey(wxEvent& event, bool haveMainFrame, const std::function<void()>& repaintPlayer) {
    auto* key = dynamic_cast<wxKeyEvent*>(&event);
    if (!key || key->GetKeyCode() != WXK_ESCAPE) return wxEventFilter::Event_Skip;
    if (!haveMainFrame) return wxEventFilter::Event_Skip;
    wxEventType type = event.GetEventType();
    if (type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_UP) {
        if (repaintPlayer) repaintPlayer();
    }
    return wxEventFilter::Event_Processed;
}

bool StartProgramAgain(const std::vector<std::string>& arguments) {
    char path[4096];
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return false;
    path[length] = '\0';
    // An argument vector: neither the path nor an argument is ever parsed by a shell.
    std::vector<const char*> argv{path};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    return wxExecute(argv.data(), wxEXEC_ASYNC) > 0;
}

std::vector<std::string> RestartArgumentsFor(MyFrame& frame) {
    return RestartArguments(frame.IsMediaLoaded() ? frame.mediaPath : wxString(), frame.GetCurrentFrame(),
                            frame.GetEffectIndex());
}

void StartWithCommandLineMedia(MyFrame& frame, const CommandLineFile& named) {
    if (named.effect != 0 && frame.playerContainer) frame.playerContainer->SetEffect(named.effect);
    frame.Start(named.path);
    if (named.frame > 0 && frame.IsMediaLoaded() && frame.GetFrameCount() > 1)
        frame.GoToFrame(std::min(named.frame, frame.GetFrameCount() - 1));
}

namespace {

wxBitmap LoadSplashBitmap() {
    EmbeddedPicture picture = SplashPicture();
    if (!picture.data) return wxBitmap();
    wxMemoryInputStream stream(picture.data, picture.size);
    wxLogNull quiet;
    wxImage image(stream, wxBITMAP_TYPE_ANY);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

wxSize DisplaySize() {
    int w = 0, h = 0;
    wxDisplaySize(&w, &h);
    return wxSize(w, h);
}

}  // namespace

// --- The application object ------------------------------------------------------------------

MyApp::MyApp() = default;

MyApp::~MyApp() {
    // Released before a restart, so that the new start can take it.
    instanceLock.Release();
    if (restartRequested) StartProgramAgain(restartArguments);
    faceDetector.reset();
    delete usageStatistics;
    usageStatistics = nullptr;
    // The crash reporter stays until the process ends.
}

bool MyApp::CheckComponents(wxString& dataFolder) {
    applicationFolder = GetApplicationFolder() + "/";
    return FindModelFolder(GetApplicationFolder(), &dataFolder);
}

void MyApp::SetSplashStatus(const wxString& text) {
    if (splashScreen) splashScreen->SetStatusText(text);
}

bool MyApp::ReadConfiguration() {
    playerMode = 2;
    bool read = false;
    geometry = ReadFrameGeometry(UserDataFile(".veilpix.cfg"), DisplaySize(), &read);
    return read;
}

void MyApp::LanguageChanged() { RequestRestart(); }

bool MyApp::RequestRestart() {
    if (mainFrame) {
        mainFrame->SaveSettings();
        KeepForRestart(RestartArgumentsFor(*mainFrame));
    }
    restartRequested = true;
    // Before the main loop runs (the start-up) ending it does nothing: it ends once it runs.
    const wxEventLoopBase* loop = GetMainLoop();
    if (loop && loop->IsRunning())
        ExitMainLoop();
    else
        CallAfter([this] { ExitMainLoop(); });
    return false;
}

void MyApp::ReleaseUsageStatistics() {
    if (!usageStatistics) return;
    // The report is made and not kept: nothing is stored or sent.
    (void)usageStatistics->Report();
    delete usageStatistics;
    usageStatistics = nullptr;
}

int MyApp::FilterEvent(wxEvent& event) {
    // Every dialog that opens hides the tooltips and themes its native widgets.
    kit::WatchShownDialogs(event);
    return FilterEscapeKey(event, mainFrame != nullptr, [this] { mainFrame->RepaintPlayer(); });
}

bool MyApp::OnInit() {
    // The usage counters and the crash reporter come first, so that everything after them is
    // counted and a crash during the start-up is reported.
    usageStatistics = new UsageStatistics;
    crashReporter = new MiniDmpSender(L"plovex_db", L"Veilpix", L"1.0.0.beta6", nullptr, 0x2014);

    // One instance per per-user folder (and per user in the session): a second start is refused
    // with a message and ends here (see TakeInstanceLock: locks the system releases when the
    // process dies).
    const InstanceLock::Result lock = TakeInstanceLock(instanceLock, InstanceCheckerName());
    if (lock == InstanceLock::Result::HeldElsewhere) {
        wxMessageBox(_("Another application instance is already running, cannot continue"), "Message",
                     wxOK | wxCENTRE);
        return false;
    }
    if (lock == InstanceLock::Result::NotALockFile) {
        wxMessageBox(InstanceLockBlockedMessage(wxString::FromUTF8(instanceLock.Path())), "Message", wxOK | wxCENTRE);
        return false;
    }
    // Only this run can be using the per-user folder now: what a run that crashed or was killed
    // left there goes. Without the folder's lock nothing there is removed.
    if (lock == InstanceLock::Result::Taken)
        RemoveStaleTemporaries();
    else if (!instanceLock.Path().empty())
        std::fprintf(stderr, "%s\n",
                     InstanceLockUnavailableMessage(wxString::FromUTF8(instanceLock.Path()), instanceLock.Error())
                         .utf8_str()
                         .data());

    // The detector model must be in the program folder's data/ (or ./data/); without it the
    // program says so and ends.
    wxString dataFolder;
    if (!CheckComponents(dataFolder)) {
        ReportMissingModel(GetApplicationFolder());
        return false;
    }

    // The image format handlers, the user's colour theme, the colour maps, and the program's
    // message box as the place where the project database shows its messages.
    wxInitAllImageHandlers();
    LoadUserThemeFile();
    kit::ApplyThemeToNativeWidgets();
    (void)ColormapsReady();
    ProjectBridge::InstallMessageDisplay();

    // The interface language from the language file (made from the system's language on the
    // first run), the toolkit locale and the message catalogs: texts are translated from here on.
    LanguageSetup setup = SetUpInterfaceLanguage();
    language = setup.language;
    firstRun = setup.firstRun;

    // The splash screen, shown until the main window is.
    wxBitmap splash = LoadSplashBitmap();
    if (splash.IsOk()) {
        splashScreen = new MySplashScreen(splash);
        splashScreen->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
            if (event.GetWindow() == splashScreen) splashScreen = nullptr;
            event.Skip();
        });
    }

    // The embedded pictures and their resource document, so bitmaps can be loaded by name.
    SetSplashStatus(_("Loading resources..."));
    wxXmlResource::Get()->InitAllHandlers();
    InitXmlResource();

    // The main window's place and size from the configuration file, else 1280 x 720 centred.
    SetSplashStatus(_("Reading configuration file..."));
    if (!ReadConfiguration()) {
        geometry = DefaultFrameGeometry(DisplaySize());
        playerMode = 2;
    }

    // The main window, at that place and size, at least 400 x 200, as the top window.
    SetSplashStatus(_("Initializing main window..."));
    mainFrame = new MainFrame("Veilpix", wxPoint(geometry.x, geometry.y), wxSize(geometry.width, geometry.height),
                              &locale, applicationFolder, dataFolder, playerMode);
    mainFrame->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        if (event.GetWindow() == mainFrame) mainFrame = nullptr;
        event.Skip();
    });
    mainFrame->SetIcons(ApplicationIcons());
    if (geometry.maximized) mainFrame->Maximize(true);
    mainFrame->SetMinSize(wxSize(400, 200));
    SetTopWindow(mainFrame);

    // The face detector reads the model; when it cannot, the user is told and the program goes
    // on without detection.
    SetSplashStatus(_("Initializing AI face detector..."));
    bool detectorReady = false;
    try {
        faceDetector = std::make_unique<FaceDetector>();
        detectorReady = faceDetector->ReadModel(std::string(mainFrame->GetDataFolder().utf8_str()) + "data6l.dat");
    } catch (const std::exception& error) {
        wxLogDebug("face detector: %s", error.what());
        detectorReady = false;
    }
    if (!detectorReady) ShowMessage(_("AI face detector initialization failed"));

    // Show and paint the main window, then remove the splash screen. The window is on the screen
    // before anything else is shown: the first run's language dialog then comes above it.
    SetSplashStatus(_("Updating main window..."));
    mainFrame->Show(true);
    WaitUntilOnScreen(*mainFrame, 5000);
    mainFrame->Refresh();
    mainFrame->Update();
    if (splashScreen) {
        MySplashScreen* screen = splashScreen;
        splashScreen = nullptr;
        screen->Destroy();
    }

    // The first run asks for the language; a change starts the program again at once, in that
    // language and with the media named on the command line (not opened here).
    const CommandLineFile named = CommandLineMediaFile(argc == 2 ? argv[1] : wxString());
    if (firstRun && ShowLanguageDialog(mainFrame)) {
        LanguageChanged();
        KeepForRestart(RestartArguments(named.path, named.frame, named.effect));
        return true;
    }

    // The main window loads its settings and opens the one file named on the command line (a name
    // that is not UTF-8 is reported, not dropped).
    if (named.unreadable) ShowMessage(named.message);
    StartWithCommandLineMedia(*mainFrame, named);

    // The update check: when the user accepts a newer version, the program ends here.
    return mainFrame->CheckForUpdate() != 0;
}
