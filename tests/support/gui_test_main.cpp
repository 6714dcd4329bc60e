// main() of every GUI test program: starts wx without a main loop, runs the tests, shuts wx down.
#include <gtest/gtest.h>

#include <cstdio>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {
class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
    // A toolkit assertion must not open a modal dialog that nobody will close: report it as a
    // test failure instead.
    void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                         const wxChar* msg) override {
        std::fprintf(stderr, "wx assertion failed at %s:%d in %s: %s %s\n", wxString(file).utf8_str().data(), line,
                     wxString(func).utf8_str().data(), wxString(cond).utf8_str().data(), wxString(msg).utf8_str().data());
        ADD_FAILURE() << "wx assertion: " << wxString(cond).utf8_string() << " " << wxString(msg).utf8_string();
    }
};

void ReportAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
    std::fprintf(stderr, "wx assertion failed at %s:%d in %s: %s %s\n", file.utf8_str().data(), line,
                 func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
    ADD_FAILURE() << "wx assertion: " << cond.utf8_string() << " " << msg.utf8_string();
}
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start the GUI toolkit (no display? run under xvfb-run -a)\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    // Log messages go to the standard error stream, never to modal log windows.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxSetAssertHandler(ReportAssert);
    wxInitAllImageHandlers();
    int rc = RUN_ALL_TESTS();
    wxLog::FlushActive();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
