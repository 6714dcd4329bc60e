#include "app/application.h"
#include "app/startup_checks.h"

#include "app/language_setup.h"
#include "app/main_frame.h"
#include "resources/application_resources.h"
#include "app/usage_statistics.h"
#include "controls/message_box.h"
#include "controls/splash_screen.h"
#include "controls/theme.h"
#include "colormaps/colormaps.h"
#include "database/messages.h"
#include "detector/face_detector.h"
#include "platform/crash_reporter.h"
#include "platform/folders.h"

#include <wx/display.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/msgdlg.h>
#include <wx/snglinst.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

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
    std::FILE* file = std::fopen(path.utf8_str(), "r");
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
        int number = std::atoi(value);
        if (key == "mainFrameX") read.x = number;
        else if (key == "mainFrameY") read.y = number;
        else if (key == "mainFrameWidth") read.width = number;
        else if (key == "mainFrameHeight") read.height = number;
        else if (key == "mainFrameMaximized") read.maximized = number != 0;
    } while (ReadTextLine(buffer, file));
    std::fclose(file);
    if (read.x > display.x) read.x = 0;
    if (read.y > display.y) read.y = 0;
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

bool FindModelFolder(const wxString& programFolder, wxString* dataFolder) {
    *dataFolder = programFolder + "/data/";
    if (wxFileName::FileExists(*dataFolder + "data6l.dat")) return true;
    *dataFolder = "data/";
    return wxFileName::FileExists(*dataFolder + "data6l.dat");
}

wxString InstanceCheckerName() { return wxString::Format("MyApp-%s", wxGetUserId()); }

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

bool StartProgramAgain() {
    char path[4096];
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return false;
    path[length] = '\0';
    // An argument vector: the path is never parsed by a shell.
    const char* argv[] = {path, nullptr};
    return wxExecute(argv, wxEXEC_ASYNC) > 0;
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

// The database layer reports through the program's message box.
void ShowDatabaseMessage(const wxString& text) { ShowMessage(text); }

}  // namespace

// --- The application object ------------------------------------------------------------------

MyApp::MyApp() = default;

MyApp::~MyApp() {
    delete instanceChecker;
    instanceChecker = nullptr;
    if (restartRequested) StartProgramAgain();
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
    return ReadConfigurationFile(UserDataFile(".veilpix.cfg"), DisplaySize(), geometry);
}

void MyApp::LanguageChanged() {
    if (mainFrame) mainFrame->SaveSettings();
    restartRequested = true;
    ExitMainLoop();
}

bool MyApp::RequestRestart() {
    if (mainFrame) mainFrame->SaveSettings();
    restartRequested = true;
    ExitMainLoop();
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
    return FilterEscapeKey(event, mainFrame != nullptr, [this] { mainFrame->RepaintPlayer(); });
}

bool MyApp::OnInit() {
    // 1-2: usage counters and the crash reporter, before anything else can happen.
    usageStatistics = new UsageStatistics;
    crashReporter = new MiniDmpSender(L"plovex_db", L"Veilpix", L"1.0.0.beta6", nullptr, 0x2014);

    // 3: one instance per user.
    // The lock lives in the per-user folder; without one, in the temporary folder (never at the
    // file-system root).
    wxString lockFolder = GetUserDataFolder();
    if (lockFolder.empty()) lockFolder = wxFileName::GetTempDir();
    {
        wxLogNull quiet;
        instanceChecker = new wxSingleInstanceChecker;
        if (!instanceChecker->Create(InstanceCheckerName(), lockFolder)) {
            delete instanceChecker;
            instanceChecker = nullptr;
        }
    }
    if (instanceChecker && instanceChecker->IsAnotherRunning()) {
        wxMessageBox(_("Another application instance is already running, cannot continue"), "Message",
                     wxOK | wxCENTRE);
        delete instanceChecker;
        instanceChecker = nullptr;
        return false;
    }

    // 4: the detector model.
    wxString dataFolder;
    if (!CheckComponents(dataFolder)) {
        ReportMissingModel(GetApplicationFolder());
        return false;
    }

    // 5-6: image handlers and the colour theme.
    wxInitAllImageHandlers();
    LoadUserThemeFile();
    (void)ColormapsReady();
    bdd::DefinirAfficheurMessages(ShowDatabaseMessage);

    // 7: language and catalogs.
    LanguageSetup setup = SetUpInterfaceLanguage();
    language = setup.language;
    firstRun = setup.firstRun;

    // 8: the splash screen, until the main window is shown.
    wxBitmap splash = LoadSplashBitmap();
    if (splash.IsOk()) {
        splashScreen = new MySplashScreen(splash);
        splashScreen->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
            if (event.GetWindow() == splashScreen) splashScreen = nullptr;
            event.Skip();
        });
    }

    // 9: the embedded pictures.
    SetSplashStatus(_("Loading resources..."));
    wxXmlResource::Get()->InitAllHandlers();
    InitXmlResource();

    // 10: the window geometry.
    SetSplashStatus(_("Reading configuration file..."));
    if (!ReadConfiguration()) {
        geometry = DefaultFrameGeometry(DisplaySize());
        playerMode = 2;
    }

    // 11: the main window.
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

    // 12: the face detector.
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

    // 13-15: show the main window and remove the splash screen.
    SetSplashStatus(_("Updating main window..."));
    mainFrame->Show(true);
    mainFrame->Refresh();
    mainFrame->Update();
    if (splashScreen) {
        MySplashScreen* screen = splashScreen;
        splashScreen = nullptr;
        screen->Destroy();
    }

    // 16: the first run asks for the language; a change takes effect at the next start.
    if (firstRun && ShowLanguageDialog(mainFrame)) LanguageChanged();

    // 17: the file named on the command line.
    mainFrame->Start(argc == 2 ? argv[1] : wxString());

    // 18: a newer version accepted ends the program.
    return mainFrame->CheckForUpdate() != 0;
}
