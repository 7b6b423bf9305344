// Ctrl+C (SIGINT) and SIGTERM end the program the orderly way. The signal handler only writes
// the signal's number into a pipe; the toolkit's event loop watches the pipe's other end and
// calls the handler given here on the GUI thread, which closes the main window as a close
// that cannot be refused. The handler also tells running scripts and preparations to stop
// (foundation/TStopRequest.h), and an end that takes more than 10 s is cut by SIGALRM.
#pragma once

#include <functional>
#include <memory>
#include <string>

class wxEventLoopSource;

class TSignalWatcher {
public:
    using Handler = std::function<void(int signal)>;

    explicit TSignalWatcher(Handler handler);
    // Restores the signals' previous handling and closes the pipe.
    ~TSignalWatcher();
    TSignalWatcher(const TSignalWatcher&) = delete;
    TSignalWatcher& operator=(const TSignalWatcher&) = delete;

    // Installs the handlers and the pipe's watch; false with error set. One watcher at a time.
    bool install(std::string& error);
    // Reads what the pipe holds and hands each signal to the handler. The watch calls it.
    void drain();

private:
    class Source;
    Handler handler_;
    int readFd_ = -1;
    int writeFd_ = -1;
    bool installed_ = false;
    std::unique_ptr<Source> sourceHandler_;
    wxEventLoopSource* source_ = nullptr;
};
