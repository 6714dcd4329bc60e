// main() of every GUI test program: starts wx without a main loop, runs the tests, shuts wx down.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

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
// The toolkit's clean-up after the tests is no test of ours, but a clean-up that never ends would
// hold the test's runner until its time-out (a toolkit thread caught at exit, say). It gets a
// bounded time: past it, the standard error says so with the stack of every thread (when gdb is
// there to read them), and the program ends with the tests' own result.
[[noreturn]] void CleanUpTooLong(int rc) {
    const char note[] = "gui_test_main: the toolkit's clean-up after the tests did not end within 30 s; "
                        "the stacks of its threads follow, and the program ends with the tests' result\n";
    (void)!::write(2, note, sizeof note - 1);
    const std::string pid = std::to_string(::getpid());
    const char* argv[] = {"gdb", "-p", pid.c_str(), "-batch", "-nx", "-ex", "thread apply all bt", nullptr};
    // A child may read its parent's stacks where the system restricts that to ancestors.
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    pid_t child = 0;
    if (::posix_spawnp(&child, "gdb", nullptr, nullptr, const_cast<char* const*>(argv), environ) == 0)
        ::waitpid(child, nullptr, 0);
    ::_exit(rc);
}

void BoundTheCleanUp(int rc) {
    std::fflush(nullptr);
    std::thread([rc] {
        std::this_thread::sleep_for(std::chrono::seconds(30));
        CleanUpTooLong(rc);
    }).detach();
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
    BoundTheCleanUp(rc);
    wxLog::FlushActive();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
