// Entry point of the program: the toolkit's GUI entry with the application object MyApp.
#include "app/application.h"
#include "app/command_line.h"
#include "app/display_setup.h"
#include "codec/decode.h"
#include "platform/process_memory.h"

#include <wx/debug.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {
wxAppConsole* CreateApplication() {
    wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "Veilpix");
    return new MyApp;
}
}  // namespace

int main(int argc, char** argv) {
    // Before any thread starts: the threads share a few allocator arenas.
    SetUpProcessMemory();
    // A release build: the toolkit's assertions stay silent, informational messages are kept.
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    // The toolkit drops an argument it cannot convert: the start-up reads the raw one.
    KeepRawCommandLine(argc, argv);
    PrepareDisplayEnvironment();
    // The terminal gets the video libraries' errors, not their notes on files that are fine.
    decodeKeepLibraryErrorsOnly();
    wxApp::SetInitializerFunction(CreateApplication);
    return wxEntry(argc, argv);
}
