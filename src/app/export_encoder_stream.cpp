#include "app/export_encoder_stream.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {
// The longest wait for the encoder to open its end of the pipe.
constexpr int kOpenWaitMs = 30 * 1000;
// The pipe's buffer: the most an unprivileged process may ask for by default.
constexpr int kPipeBytes = 1 << 20;
}  // namespace

ExportEncoderStream::~ExportEncoderStream() {
    if (runner_.joinable()) Abort();
    ClosePipe();
    if (!pipePath_.empty()) ::unlink(pipePath_.c_str());
}

bool ExportEncoderStream::Start(const std::vector<std::string>& argv, const std::string& pipePath,
                                std::string* error) {
    ::unlink(pipePath.c_str());
    if (::mkfifo(pipePath.c_str(), 0600) != 0) {
        if (error) *error = pipePath + ": " + std::strerror(errno);
        return false;
    }
    pipePath_ = pipePath;
    running_ = true;
    stop_ = false;
    runner_ = std::thread([this, argv] {
        pthread_setname_np(pthread_self(), "export-encoder");  // waits for the encoder and reads its words
        ProcessOptions options;
        options.keepGoing = [this] { return !stop_.load(); };
        result_ = RunProcess(argv, options);
        {
            std::lock_guard<std::mutex> guard(endMutex_);
            running_ = false;
        }
        ended_.notify_all();
    });
    return true;
}

bool ExportEncoderStream::WaitEnded(int waitMs) {
    std::unique_lock<std::mutex> guard(endMutex_);
    return ended_.wait_for(guard, std::chrono::milliseconds(std::max(0, waitMs)), [this] { return !running_; });
}

bool ExportEncoderStream::OpenPipe() {
    // Without a reader a non-blocking open fails at once (ENXIO): poll until the encoder opened its
    // end, so that an encoder that fails first never leaves the export waiting.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOpenWaitMs);
    while (fd_ < 0) {
        fd_ = ::open(pipePath_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0) break;
        if (errno != ENXIO && errno != EINTR) return false;
        if (!running_ || stop_ || std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A frame goes through the pipe in a few large pieces rather than many small ones (fewer
    // wake-ups of the writer and the encoder); the system's default size stays where it refuses.
    ::fcntl(fd_, F_SETPIPE_SZ, kPipeBytes);
    // The pipe stays non-blocking: a full pipe is waited on with poll, which gives up on Cancel.
    return true;
}

bool ExportEncoderStream::Write(const unsigned char* data, size_t size) {
    if (broken_ || pipePath_.empty()) return false;
    if (fd_ < 0 && !OpenPipe()) {
        broken_ = true;
        return false;
    }
    // A reader that went away raises SIGPIPE: hold it back on this thread and take it, so that
    // the write fails with EPIPE instead of ending the program.
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    size_t written = 0;
    while (written < size) {
        if (stop_) {
            broken_ = true;
            break;
        }
        const ssize_t n = ::write(fd_, data + written, size - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // The encoder has not read what is in the pipe yet: wait for room a little at a time,
            // so that a Cancel or the encoder's end is seen.
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, 50);
            if (!running_) {
                broken_ = true;
                break;
            }
            continue;
        }
        if (n <= 0) {
            if (errno == EPIPE) {
                const timespec none{0, 0};
                sigtimedwait(&pipeSignal, nullptr, &none);
            }
            broken_ = true;
            break;
        }
        written += static_cast<size_t>(n);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return !broken_;
}

void ExportEncoderStream::CloseInput() {
    if (fd_ < 0 && !broken_ && !pipePath_.empty() && !stop_) OpenPipe();
    ClosePipe();
}

void ExportEncoderStream::ClosePipe() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

ProcessResult ExportEncoderStream::Finish() {
    // An encoder that never got a byte still waits in its open: open and close our end once so
    // that it sees an empty input and ends.
    if (fd_ < 0 && !broken_ && !pipePath_.empty()) OpenPipe();
    ClosePipe();
    if (runner_.joinable()) runner_.join();
    if (!pipePath_.empty()) ::unlink(pipePath_.c_str());
    pipePath_.clear();
    return result_;
}

void ExportEncoderStream::Abort() {
    stop_ = true;
    ClosePipe();
    // An encoder blocked in its open of the pipe is freed by a writer that comes and goes.
    if (!pipePath_.empty() && running_) {
        const int fd = ::open(pipePath_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    }
    if (runner_.joinable()) runner_.join();
    if (!pipePath_.empty()) ::unlink(pipePath_.c_str());
    pipePath_.clear();
}
