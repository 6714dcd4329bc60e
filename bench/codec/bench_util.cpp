/*
 * Starts other programs and waits for them, and builds the benchmarks' clips and temporary folders
 * on top of that. Both ways of running a command share one spawning helper and differ only in
 * where the child's standard output goes. Clips are made by running ffmpeg the same way, so a
 * missing ffmpeg shows as a plain false. A folder made for a clip belongs to the caller, who
 * removes it when done.
 */
#include "bench_util.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <filesystem>

extern char** environ;

namespace codecbench {

// Only the difference of two calls means something: the monotonic clock has no fixed zero, and
// setting the system's date does not move it.
double NowSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

namespace {

// Runs the command with its standard error discarded and its standard output on outputFd (or
// discarded when it is -1); true when it exited with 0.
bool Spawn(const Command& command, int outputFd)
{
    if (command.empty())
        return false;
    // The pointers borrow the strings of `command`, which outlives the spawn.
    std::vector<char*> argv;
    for (const std::string& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    // A child killed by a signal has no exit code and counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool Run(const Command& command)
{
    return Spawn(command, -1);
}

bool RunOutput(const Command& command, std::string* output)
{
    output->clear();
    // Through a file, not a pipe: the child's output may be larger than a pipe holds.
    FILE* file = tmpfile();
    if (!file)
        return false;
    const bool ok = Spawn(command, fileno(file));
    // The child wrote through a duplicate of this descriptor, which shares its position, so
    // reading would otherwise start at the end.
    rewind(file);
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        output->append(buffer, n);
    fclose(file);
    return ok;
}

std::string Describe(const Command& command)
{
    std::string line;
    for (const std::string& a : command)
        line += (line.empty() ? "" : " ") + a;
    return line;
}

int OptionValue(int argc, char** argv, const char* name, int fallback)
{
    // Names are looked for at odd positions only, each followed by its value. A value that is no
    // number reads as 0 and becomes 1.
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == name)
            return std::max(1, atoi(argv[i + 1]));
    return fallback;
}

std::string MakeTempFolder()
{
    // mkdtemp writes the name into this array, so it cannot be a string constant.
    char tmpl[] = "/tmp/veilpix-codec-bench-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    return dir ? dir : "";
}

void RemoveFolder(const std::string& path)
{
    std::error_code ignored;
    if (!path.empty())
        std::filesystem::remove_all(path, ignored);
}

std::string MakeClipInTempFolder(const std::string& name, const std::string& size, int seconds, std::string* dir)
{
    *dir = MakeTempFolder();
    const std::string clip = *dir + "/" + name;
    if (!dir->empty() && MakeH264Clip(clip, size, seconds))
        return clip;
    fprintf(stderr, "could not make the clip with ffmpeg\n");
    RemoveFolder(*dir);
    dir->clear();
    return "";
}

bool MakeH264Clip(const std::string& path, const std::string& size, int seconds)
{
    printf("making %s (%s, %d s)...\n", path.c_str(), size.c_str(), seconds);
    fflush(stdout);
    // With 10 seconds the source gives 250 frames, with a key frame at least every 50.
    return Run({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                "testsrc2=size=" + size + ":rate=25:duration=" + std::to_string(seconds), "-c:v", "libx264",
                "-preset", "ultrafast", "-g", "50", "-bf", "2", "-pix_fmt", "yuv420p", path});
}

}  // namespace codecbench
