/*
 * Installs handlers for the signals in kSignals and writes a text report when one arrives, before
 * the default action ends the process. The constructor prepares the header text and the folder
 * path in advance, so the handler has only to write them out. The handler is a plain function and
 * reaches the object through g_reporter, which points at the object constructed last.
 */
#include "platform/crash_reporter.h"

#include "platform/folders.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

MiniDmpSender* g_reporter = nullptr;
const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Encodes the text as UTF-8, taking each wchar_t as one whole code point; null gives an empty
// string. For example 0xE9 takes the two-byte branch: 0xC0 | 3 is 0xC3 and 0x80 | 0x29 is 0xA9.
std::string Narrow(const wchar_t* text) {
    std::string out;
    if (!text) return out;
    for (; *text; ++text) {
        wchar_t c = *text;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// write() may accept only part of the text, so the loop goes on from where it stopped. An
// interrupted call is repeated; any other failure drops the rest.
void WriteAll(int fd, const char* text, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, text, n);
        if (w <= 0) {
            if (w < 0 && errno == EINTR) continue;
            return;
        }
        text += w;
        n -= static_cast<size_t>(w);
    }
}

void WriteText(int fd, const char* text) { WriteAll(fd, text, std::strlen(text)); }

// Formats a non-negative number without the allocator (safe in a signal handler).
void WriteNumber(int fd, long long value) {
    char buf[24];
    int i = sizeof buf;
    bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the lowest long long, which has no positive
    // counterpart.
    unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // Digits are filled in from the end of the buffer. The body runs once even for 0, which gives
    // "0", and i > 1 keeps a place for the sign.
    do {
        buf[--i] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && i > 1);
    if (negative) buf[--i] = '-';
    WriteAll(fd, buf + i, sizeof buf - i);
}

// The default action must be restored before raise(), or the signal would come back to this
// handler instead of ending the process.
void OnFatalSignal(int sig) {
    if (g_reporter) g_reporter->WriteReport(sig);
    // Let the default action end the process (and leave a core dump where the system keeps one).
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

MiniDmpSender::MiniDmpSender(const wchar_t* database, const wchar_t* application, const wchar_t* version,
                             const wchar_t* appIdentifier, uint32_t flags) {
    header_ = "application: " + Narrow(application) + "\nversion: " + Narrow(version) +
              "\ndatabase: " + Narrow(database) + "\n";
    if (appIdentifier) header_ += "identifier: " + Narrow(appIdentifier) + "\n";
    char flagText[32];
    std::snprintf(flagText, sizeof flagText, "flags: 0x%x\n", flags);
    header_ += flagText;

    wxString user = GetUserDataFolder();
    if (!user.empty()) {
        folder_ = user.utf8_string() + "/crashes";
        ::mkdir(folder_.c_str(), 0700);
    }
    // backtrace() loads its unwinder lazily; do it now rather than inside the signal handler.
    void* frames[2];
    ::backtrace(frames, 2);

    // The pointer is set before the handlers are installed, so a signal that arrives between the
    // two steps already finds its reporter.
    g_reporter = this;
    for (int sig : kSignals) std::signal(sig, OnFatalSignal);
}

MiniDmpSender::~MiniDmpSender() {
    // An object that a newer one has replaced leaves the newer one's handlers alone.
    if (g_reporter == this) {
        for (int sig : kSignals) std::signal(sig, SIG_DFL);
        g_reporter = nullptr;
    }
}

std::string MiniDmpSender::WriteReport(int sig) {
    if (folder_.empty()) return std::string();
    // Only async-signal-safe calls from here on: this runs inside the signal handler.
    char path[4096];
    long long stamp = static_cast<long long>(std::time(nullptr));
    int n = std::snprintf(path, sizeof path, "%s/crash-%lld-%d.txt", folder_.c_str(), stamp, static_cast<int>(::getpid()));
    // snprintf returns the length it needed, so a value of 4096 or more means that the path was
    // cut short.
    if (n <= 0 || n >= static_cast<int>(sizeof path)) return std::string();
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return std::string();
    WriteText(fd, header_.c_str());
    WriteText(fd, "signal: ");
    WriteNumber(fd, sig);
    WriteText(fd, " (");
    WriteText(fd, sig == SIGSEGV ? "SIGSEGV" : sig == SIGBUS ? "SIGBUS" : sig == SIGFPE ? "SIGFPE"
                  : sig == SIGILL ? "SIGILL" : sig == SIGABRT ? "SIGABRT" : "other");
    WriteText(fd, ")\ntime: ");
    WriteNumber(fd, stamp);
    WriteText(fd, "\nbacktrace:\n");
    void* frames[64];
    // At most 64 frames are kept. backtrace_symbols_fd writes straight to the descriptor, where
    // backtrace_symbols would allocate its result.
    int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
    return path;
}
