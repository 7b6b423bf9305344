// The editing manager's whole-document commands: save, save as, save all, close and close all,
// each with its questions. Every dialog goes through the environment manager; closing goes
// through the library (the sessions of a closed file go away with its notification).
#pragma once

#include <vector>

#include "app/TEnvDialogLinks.h"
#include "foundation/TString.h"

class TEditManager;
class TEditManagerSession;
class TLDFile;
class TLDSubFile;

// Remembered answer of a run over several files.
enum TRememberedAnswer : int { raAsk = 0, raYesToAll = 1, raNoToAll = -1 };

// The save dialog's check: refuses the name of another loaded file, then asks before
// overwriting an existing one.
class TSaveAsNameCheck : public TFileNameCheck {
public:
    TSaveAsNameCheck(TEditManager& manager, TLDFile* file) : manager_(manager), file_(file) {}
    bool check(const TString& path) override;

private:
    TEditManager& manager_;
    TLDFile* file_;
};

class TEditFileCommands {
public:
    explicit TEditFileCommands(TEditManager& manager) : manager_(manager) {}

    static bool hasChanges(const TLDFile* file);
    // Files of library locations; for save as also a file carrying shadow content.
    static bool isLibraryFile(const TLDFile* file, bool forSaveAs);

    // True when saved or skipped by the user; false when there was nothing to save or the
    // save failed. cancelled is set when the user cancelled.
    bool saveFile(TLDFile* file, bool ask, bool saveAs, bool& cancelled, TEditManagerSession* session,
                  int* remembered);
    bool saveSessionFile(TEditManagerSession* session, bool saveAs, int* remembered = nullptr);
    // With the header dialog shown on the first save: each new document's session of the file,
    // in list order, is made current and offered its header. False when one was cancelled.
    bool confirmHeadersOfFile(TLDFile* file);
    // True when some file had changes.
    bool saveAll(bool ask, bool& cancelled);
    bool confirmCloseFile(TLDFile* file, int* remembered);
    bool closeCurrentFile(bool ask);
    bool closeAllFiles(bool unchangedOnly);
    bool checkNotBusy(bool quiet);
    // The distinct files of all sessions, in session order.
    void collectSessionFiles(std::vector<TLDFile*>& out) const;
    // Files ordered so that each comes after the files its subfiles reference; a reference
    // cycle keeps the order in which the cycle was entered.
    static void orderByDependency(std::vector<TLDFile*>& files);
    // The main window's close: save or discard every changed file; false when cancelled.
    bool canCloseProgram();
    // ---- subfiles of a multi-part file (TEditSubFileCommands.cpp); null: the current session
    // A copy in a new subfile of the file or in a new file, edited in a new current session.
    bool duplicateSubFile(TEditManagerSession* session);
    // After a confirmation; there is no undo. The subfile's session closes first and no other
    // session keeps an undo entry or a selected item through its lines.
    bool removeSubFile(TEditManagerSession* session);
    // Moves the subfile into a new file of its own in the file's folder.
    bool detachSubFile(TEditManagerSession* session);

private:
    bool askName(TLDFile* file, bool& cancelled);
    bool writeFile(TLDFile* file, bool saveAs);
    void activate(TLDFile* file);
    void releaseSubFile(TLDSubFile* subFile);

    TEditManager& manager_;
};
