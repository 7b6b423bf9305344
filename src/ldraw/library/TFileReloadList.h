// The content of the reload dialog: one row per pending reaction to a file changed by another
// program, with a tick for whether it is wanted. Rows name their reaction by its id and look it
// up in the monitor when they need it, so a reaction the monitor drops while the list is shown
// (its file closed, a script environment removed) takes its row with it and nothing dangles.
//
// Threads: GUI thread only.
#pragma once

#include <functional>
#include <vector>

#include "foundation/TString.h"

class TFileChangeReaction;
class TFileMonitor;
class TLibraryQuestions;

class TFileReloadList {
public:
    struct Row {
        int reactionId;
        TString text;  // "name" in "folder"
        bool ticked;
    };

    static const char* title() { return "File reload"; }
    static const char* message() {
        return "The following files have been externally changed, do you want to reload them?";
    }

    // Filled from the monitor's pending reactions.
    TFileReloadList(TFileMonitor& monitor, TLibraryQuestions* questions);

    const std::vector<Row>& rows() const { return rows_; }
    int count() const { return static_cast<int>(rows_.size()); }
    void setTicked(int row, bool ticked);

    // A reaction scheduled while the list is shown goes to the top.
    void reactionScheduled(const TFileChangeReaction& reaction);
    // A reaction the monitor deleted loses its row.
    void reactionDropped(int reactionId);
    // Told after a row came or went while the list is shown (the dialog refills itself).
    void setRowsChanged(std::function<void()> changed) { rowsChanged_ = std::move(changed); }

    // The Accept hook: with no row ticked the discard question comes first (false keeps the
    // dialog open); then every reaction takes its row's tick as its wanted flag.
    bool accept();
    // The Discard hook: "Reload nothing, are you sure?"; when confirmed nothing is wanted.
    bool discard();

    // The row text of a path: the file name in quotes, " in ", the folder in quotes.
    static TString describe(const TString& path);

private:
    static Row makeRow(const TFileChangeReaction& reaction);

    TFileMonitor& monitor_;
    TLibraryQuestions* questions_;
    std::vector<Row> rows_;
    std::function<void()> rowsChanged_;
};
