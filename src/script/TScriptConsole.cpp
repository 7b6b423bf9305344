/*
 * Keeps the console's lines, entry count and status text and passes each change on to the window
 * if one is attached; adding text opens the console first, and viewClosed resets it.
 */
#include "script/TScriptConsole.h"

TScriptConsole& scriptConsole() {
    static TScriptConsole console;
    return console;
}

TScriptConsole& getScriptConsole() {
    TScriptConsole& console = scriptConsole();
    console.open();
    return console;
}

bool hasScriptConsole() { return scriptConsole().isOpen(); }

void closeScriptConsole() { scriptConsole().close(); }

void TScriptConsole::open() {
    if (!open_) {
        open_ = true;
        if (factory_)
            view_ = factory_(*this);
    }
    if (view_)
        view_->raise();
}

void TScriptConsole::addText(const TString& text) {
    open();
    ++entries_;
    int dropped = 0;
    int start = 0;
    // Runs one step past the end so that the text after the last break becomes a line too:
    // "a\r\nb" gives "a" and "b".
    for (int i = 0; i <= text.length(); ++i) {
        if (i == text.length() || text[i] == u'\n') {
            TString line = text.mid(start, i - start);
            if (line.last() == u'\r')
                line.dropEnd(1);
            lines_.push_back(std::move(line));
            start = i + 1;
        }
    }
    // With 9,999 lines held, a three-line entry makes 10,002, so two go and the view is told 2.
    // The entry count is not reduced.
    while (int(lines_.size()) > maxLines) {
        lines_.pop_front();
        ++dropped;
    }
    if (view_)
        view_->textAdded(text, dropped);
}

void TScriptConsole::clear() {
    lines_.clear();
    entries_ = 0;
    if (view_)
        view_->cleared();
}

void TScriptConsole::setStatusText(const TString& text) {
    status_ = text;
    if (view_)
        view_->statusChanged(text);
}

void TScriptConsole::close() {
    if (!open_)
        return;
    if (view_)
        view_->requestClose();
    else
        viewClosed();
}

void TScriptConsole::viewClosed() {
    // The pointer is only forgotten here, not deleted.
    view_ = nullptr;
    open_ = false;
    lines_.clear();
    entries_ = 0;
    status_ = TString("No active scripts.");
}

TString TScriptConsole::text() const {
    TString out;
    for (const TString& line : lines_) {
        out += line;
        out += u'\n';
    }
    return out;
}
