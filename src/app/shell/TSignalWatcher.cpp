/*
 * Turns SIGINT and SIGTERM into ordinary calls on the event loop's thread. install() makes a pipe,
 * has the loop watch its read end and then swaps in onSignal, which writes one byte per signal;
 * Source passes the wake-up on to drain(). The write end is a global because a C signal handler
 * gets no object, which is why a second watcher is refused.
 */
#include "app/shell/TSignalWatcher.h"

#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "foundation/TStopRequest.h"

namespace {

constexpr int watchedSignals[] = {SIGINT, SIGTERM};
// The orderly end has this long before SIGALRM's default action ends the process.
constexpr unsigned kSignalBackstopSeconds = 10;
volatile sig_atomic_t gWriteFd = -1;
struct sigaction gPrevious[2];

extern "C" void onSignal(int signal) {
    // The interrupted code may be about to read errno, which write can change, so it is put back
    // at the end.
    const int saved = errno;
    zstop::request();  // a running script or preparation gives up at once
    // A last resort: a script blocked in a system call (io.read, io.popen) still ends.
    alarm(kSignalBackstopSeconds);
    const char byte = static_cast<char>(signal);
    if (gWriteFd >= 0)
        (void)!write(gWriteFd, &byte, 1);  // a full pipe already holds a pending signal
    errno = saved;
}

}  // namespace

class TSignalWatcher::Source : public wxEventLoopSourceHandler {
public:
    explicit Source(TSignalWatcher& owner) : owner_(owner) {}
    void OnReadWaiting() override { owner_.drain(); }
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}

private:
    TSignalWatcher& owner_;
};

TSignalWatcher::TSignalWatcher(Handler handler) : handler_(std::move(handler)) {}

TSignalWatcher::~TSignalWatcher() {
    if (installed_) {
        for (size_t i = 0; i < 2; ++i)
            sigaction(watchedSignals[i], &gPrevious[i], nullptr);
        gWriteFd = -1;
    }
    // The loop's source goes before the descriptor it watches and before sourceHandler_, which it
    // calls.
    delete source_;
    if (readFd_ >= 0)
        close(readFd_);
    if (writeFd_ >= 0)
        close(writeFd_);
}

bool TSignalWatcher::install(std::string& error) {
    if (installed_ || gWriteFd >= 0) {
        error = "signals are watched already";
        return false;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("no pipe for the signals: ") + std::strerror(errno);
        return false;
    }
    readFd_ = fds[0];
    writeFd_ = fds[1];
    sourceHandler_ = std::make_unique<Source>(*this);
    source_ = wxEventLoopBase::AddSourceForFD(readFd_, sourceHandler_.get(), wxEVENT_SOURCE_INPUT);
    if (!source_) {
        error = "the event loop cannot watch the signal pipe";
        return false;
    }
    // Set before the handlers go in, so a signal that comes at once finds the pipe.
    gWriteFd = writeFd_;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < 2; ++i)
        sigaction(watchedSignals[i], &action, &gPrevious[i]);
    installed_ = true;
    return true;
}

void TSignalWatcher::drain() {
    char bytes[16];
    for (;;) {
        // An emptied non-blocking pipe gives -1 with EAGAIN, which ends the loop instead of
        // freezing the GUI.
        const ssize_t got = read(readFd_, bytes, sizeof bytes);
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got; ++i)
            if (handler_)
                handler_(static_cast<unsigned char>(bytes[i]));
    }
}
