// The script console: every entry scripts print and every script error, at most 10,000 lines
// (older ones drop), and the status line of the last run. The window that shows it is a
// modeless dialog of the display layer, attached through a factory; without one (tests, no
// display) the console is kept here alone. GUI thread only.
#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "foundation/TString.h"

// The window of the console.
class TScriptConsoleView {
public:
    virtual ~TScriptConsoleView() = default;
    // One entry was added; dropped: how many of the oldest lines went.
    virtual void textAdded(const TString& entry, int dropped) = 0;
    virtual void cleared() = 0;
    virtual void statusChanged(const TString& text) = 0;
    virtual void raise() = 0;
    // Asks the window to close (not forced); it calls viewClosed when it goes.
    virtual void requestClose() = 0;
};

class TScriptConsole {
public:
    static constexpr int maxLines = 10000;
    using Factory = std::function<TScriptConsoleView*(TScriptConsole&)>;

    // Appends the text and a line break; opens the console.
    void addText(const TString& text);
    void clear();
    void setStatusText(const TString& text);
    // Opens (creates the window when none) and shows it.
    void open();
    bool isOpen() const { return open_; }
    // The window is asked to close; without a window the console just closes.
    void close();
    // The window went: the next write starts an empty console.
    void viewClosed();
    // viewClosed when view is the console's window.
    void viewGone(TScriptConsoleView* view) {
        if (view_ == view && view)
            viewClosed();
    }

    // The lines held (an entry with inner line breaks counts as several).
    const std::deque<TString>& lines() const { return lines_; }
    // The entries' text as the window shows it.
    TString text() const;
    const TString& statusText() const { return status_; }
    int entryCount() const { return entries_; }

    void setFactory(Factory factory) { factory_ = std::move(factory); }

private:
    Factory factory_;
    TScriptConsoleView* view_ = nullptr;
    std::deque<TString> lines_;
    TString status_{"No active scripts."};
    int entries_ = 0;
    bool open_ = false;
};

TScriptConsole& scriptConsole();

// The free functions of the console.
TScriptConsole& getScriptConsole();
bool hasScriptConsole();
void closeScriptConsole();
