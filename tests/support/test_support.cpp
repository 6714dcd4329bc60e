/*
 * Resolves the folders and files the tests use, and provides scoped helpers that undo their own
 * changes. Shared, fixture and artifact paths come from the environment first and from compiled-in
 * values otherwise, and the file path functions build on those folders. Temporary folders and
 * environment changes last as long as their objects. Timing takes two snapshots of one thread and
 * subtracts them.
 */
#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vptest {

// A variable set to the empty string counts as unset, so the fallback applies.
static std::string FromEnv(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : std::string(fallback);
}

std::string SharedDir() { return FromEnv("VEILPIX_SHARED_DIR", VEILPIX_SHARED_DIR); }
std::string FixtureDir() { return FromEnv("VEILPIX_FIXTURE_DIR", VEILPIX_FIXTURE_DIR); }
std::string ArtifactDir() {
    std::string d = FromEnv("VEILPIX_ARTIFACT_DIR", VEILPIX_ARTIFACT_DIR);
    std::error_code ec;
    // The error code keeps a failure from throwing; the path is returned either way, so a failure
    // shows only when a file is written there.
    fs::create_directories(d, ec);
    return d;
}
std::string ProgramDir() { return VEILPIX_BIN_DIR; }
std::string SourceDir() { return VEILPIX_SOURCE_DIR; }

std::string FacePhoto(const std::string& name) { return SharedDir() + "/fixtures/faces/" + name; }
std::string SharedModel() { return SharedDir() + "/models/yolov8-face-lite-t.onnx"; }
std::string Fixture(const std::string& name) { return FixtureDir() + "/" + name; }

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool LibraryMapped(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const size_t slash = line.rfind('/');
        // Searching from the last slash matches the file name alone, not a folder with that name;
        // mappings without a path are skipped.
        if (slash != std::string::npos && line.find(name, slash) != std::string::npos) return true;
    }
    return false;
}

std::string MemoryFolder() {
    const char* shm = "/dev/shm";
    return ::access(shm, W_OK | X_OK) == 0 ? std::string(shm) : std::string();
}

TempDir::TempDir() : TempDir(std::string()) {}

TempDir::TempDir(const std::string& parent) {
    const fs::path base = parent.empty() ? fs::temp_directory_path() : fs::path(parent);
    // mkdtemp overwrites the six X characters in place, so the string afterwards holds the real
    // path.
    std::string tmpl = (base / "veilpix-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed in " + base.string());
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Make everything writable again so that tests of unwritable folders clean up too.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    // The walk covers only what lies inside the folder, so the folder itself needs its own call
    // before its entries can be removed.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        had_ = true;
        // Copied before the change below, since setenv may invalidate the pointer from getenv.
        old_ = old;
    }
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (had_)
        ::setenv(name_.c_str(), old_.c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

ThreadMoment ThreadNow() {
    ThreadMoment m;
    m.at = std::chrono::steady_clock::now();
    // "time on a processor, time waiting on a run queue, time slices", in nanoseconds.
    if (std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r")) {
        unsigned long long running = 0, waiting = 0;
        if (std::fscanf(f, "%llu %llu", &running, &waiting) == 2) m.waitedForProcessor = waiting / 1e9;
        std::fclose(f);
    }
    return m;
}

double HeldSeconds(const ThreadMoment& from, const ThreadMoment& to) {
    const double clock = std::chrono::duration<double>(to.at - from.at).count();
    const double waited = to.waitedForProcessor - from.waitedForProcessor;
    // With 0.50 s on the clock and 0.20 s waited, the result is 0.30 s. A negative difference, as
    // when only the second reading failed and left 0, counts as no wait.
    return clock - (waited > 0.0 ? waited : 0.0);
}

}  // namespace vptest
