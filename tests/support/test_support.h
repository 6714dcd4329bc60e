// Paths and small helpers shared by every test program.
#pragma once

#include <chrono>
#include <string>

namespace vptest {

// Folder beside the project with models/ and fixtures/ (may be absent).
std::string SharedDir();
// Generated test videos (build/fixtures).
std::string FixtureDir();
// Where tests leave screenshots and other files for a person to look at (build/artifacts).
std::string ArtifactDir();
// The program folder (build/bin): veilpix, data/, Languages/, libonnxruntime.so.1.
std::string ProgramDir();
// The project's source folder.
std::string SourceDir();

// Path of a face photo of the shared fixtures, e.g. FacePhoto("selfie-1.jpg").
std::string FacePhoto(const std::string& name);
// Path of the real detector model in the shared folder.
std::string SharedModel();
// Path of a generated fixture, e.g. Fixture("h264_aac.mp4").
std::string Fixture(const std::string& name);

bool FileExists(const std::string& path);
// Whether a file whose name contains `name` (e.g. "libopencv_imgcodecs") is mapped into this
// process (/proc/self/maps).
bool LibraryMapped(const std::string& name);

// A folder in memory (a tmpfs such as /dev/shm) for temporary folders whose writes must not wait
// for the disk; empty when the system has none.
std::string MemoryFolder();

// A fresh temporary folder, removed with everything in it when the object goes: in the system's
// temporary folder, or in `parent` when one is given.
class TempDir {
public:
    TempDir();
    explicit TempDir(const std::string& parent);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Sets an environment variable for the lifetime of the object and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

// A moment of the calling thread: the steady clock, and the time the thread has spent runnable
// but waiting for a processor (the kernel's count, /proc/thread-self/schedstat; 0 where the system
// keeps none).
struct ThreadMoment {
    std::chrono::steady_clock::time_point at;
    double waitedForProcessor = 0.0;  // seconds
};
ThreadMoment ThreadNow();
// The seconds from `from` to `to` (two moments of one thread) less the time the thread waited for
// a processor meanwhile: how long the program held the thread, without what other programs on a
// busy machine added. On an idle machine it is the time on the clock.
double HeldSeconds(const ThreadMoment& from, const ThreadMoment& to);

}  // namespace vptest

// Skips the current test with a clear message when a file of the shared fixtures is absent.
#define VP_REQUIRE_FILE(path)                                                    \
    do {                                                                         \
        if (!::vptest::FileExists(path))                                         \
            GTEST_SKIP() << "fixture absent, test skipped: " << (path);          \
    } while (0)
