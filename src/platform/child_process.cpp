/*
 * Finds a program and runs it to its end, blocking the caller while collecting what it writes.
 * RunProcess() resolves a bare name with FindTool(), starts the child with a pipe each for output
 * and errors, reads both in a poll loop that also checks the timeout and the caller's keepGoing,
 * then waits for the exit status. A failure to start puts its message in result.error; once
 * started is true, that field collects the child's error output instead.
 */
#include "platform/child_process.h"

#include "platform/folders.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The regular-file test is needed because X_OK also succeeds for directories that may be searched.
bool IsExecutableFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Holding 8 bytes with a limit of 10, a block of 5 adds 2. The rest is dropped, but RunProcess()
// keeps reading so that the child does not block on a full pipe.
void Append(std::string& to, const char* data, size_t n, size_t limit) {
    if (to.size() < limit) to.append(data, std::min(n, limit - to.size()));
}

}  // namespace

std::string FindTool(const std::string& name) {
    // A name with a slash is taken as a path and not searched for; an empty one fails the file
    // test.
    if (name.empty() || name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
    std::string beside = GetApplicationFolder().utf8_string() + "/" + name;
    if (IsExecutableFile(beside)) return beside;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        // Empty and relative entries are passed over, so the result does not depend on the current
        // folder.
        if (!dir.empty() && dir[0] == '/') {
            std::string candidate = dir + "/" + name;
            if (IsExecutableFile(candidate)) return candidate;
        }
        start = end + 1;
    }
    return std::string();
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    ProcessResult result;
    if (argv.empty() || argv[0].empty()) {
        result.error = "no program given";
        return result;
    }
    std::string program = argv[0].find('/') == std::string::npos ? FindTool(argv[0]) : argv[0];
    if (program.empty() || !IsExecutableFile(program)) {
        result.error = "program not found: " + argv[0];
        return result;
    }

    int outPipe[2], errPipe[2];
    // Close-on-exec keeps other children from inheriting the write ends, which would hold off end
    // of file here. The dup2 actions below give this child copies without the flag.
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
        result.error = std::strerror(errno);
        return result;
    }
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        result.error = std::strerror(errno);
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child gets its own process group so that a kill reaches anything it starts.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none;
    sigemptyset(&none);
    // An empty mask, so the child does not inherit signals blocked in the calling thread.
    posix_spawnattr_setsigmask(&attr, &none);

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // posix_spawn() returns the error number itself, so errno is not used here.
    if (rc != 0) {
        result.error = std::string("cannot start ") + program + ": " + std::strerror(rc);
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        return result;
    }
    result.started = true;

    auto startTime = std::chrono::steady_clock::now();
    bool outOpen = true, errOpen = true, killed = false;
    char buf[65536];
    // Runs until both pipes report end of file, which can happen only because the parent has
    // closed its own write ends. Both are read in turn, as a child stuck on one full pipe would
    // never finish the other.
    while (outOpen || errOpen) {
        pollfd fds[2];
        int n = 0;
        if (outOpen) fds[n++] = {outPipe[0], POLLIN, 0};
        if (errOpen) fds[n++] = {errPipe[0], POLLIN, 0};
        // The 50 ms limit lets the timeout and keepGoing be checked even while the child is
        // silent.
        int pr = ::poll(fds, n, 50);
        if (pr < 0 && errno != EINTR) break;
        for (int i = 0; i < n && pr > 0; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
            bool isOut = fds[i].fd == outPipe[0];
            if (got > 0) {
                Append(isOut ? result.output : result.error, buf, static_cast<size_t>(got), options.outputLimit);
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                (isOut ? outOpen : errOpen) = false;
            }
        }
        if (!killed) {
            auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startTime).count();
            // A negative timeout means none. When time is up keepGoing is not asked, so timedOut
            // and cancelled are not both set.
            if (options.timeoutMs >= 0 && elapsed > options.timeoutMs) {
                result.timedOut = true;
                killed = true;
            } else if (options.keepGoing && !options.keepGoing()) {
                result.cancelled = true;
                killed = true;
            }
            // A negative pid addresses the process group, whose number is the child's pid. The
            // loop then goes on reading until the pipes close.
            if (killed) ::kill(-pid, SIGKILL);
        }
    }
    ::close(outPipe[0]);
    ::close(errPipe[0]);

    int status = 0;
    // Retried when a signal interrupts the wait; this also reaps the child. After a kill that
    // ended it, signal is set and exitCode is left alone.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}
