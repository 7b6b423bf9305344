/*
 * Saves and closes LDraw documents for the edit manager, asking the user wherever changes, headers
 * or names need a decision. saveFile runs the steps in a fixed order: refusals, the question,
 * pending headers, a name from askName where one is needed, then writeFile. Closing asks through
 * confirmCloseFile, which saves by the same path, before the document source closes anything. A
 * cancelled step in saveFile is reported in a separate flag while the result is true, so callers
 * have to look at both. Runs over several files pass one remembered answer along, so that a yes or
 * no can hold for the rest.
 */
#include "edit/TEditFileCommands.h"

#include <algorithm>
#include <functional>
#include <new>

#include "app/TEnvironmentManager.h"
#include "edit/TEditManager.h"
#include "edit/TGroupLayers.h"
#include "edit/TEditManagerSession.h"
#include "foundation/TShownPath.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

const char* const kConfirm = "Confirm";

// Without an environment to show the question, the answer is one that goes ahead with nothing:
// cancel where the question offers it, otherwise no.
TQuestionAnswer ask(const char* text, const TString& arg, int withCancel, bool* shift) {
    TEnvironmentManager* env = environmentManager();
    if (!env)
        return withCancel ? qaCancel : qaNo;
    TString message(text);
    if (!arg.isEmpty()) {
        // The text is split at its placeholder before the argument goes in, so a path that itself
        // holds "%s" is not split again.
        TString left, right;
        message.splitAt(TString("%s"), left, right);
        message = left;
        message += arg;
        message += right;
    }
    return env->confirm(TString(kConfirm), message, withCancel, shift);
}

void message(const TString& text) {
    if (TEnvironmentManager* env = environmentManager())
        env->showMessage(text, TString());
}

// Folder and name are joined with no separator between them, so path() has to end with its own.
TString fullPath(const TLDFile* file) { return file->path() + file->name(); }

}  // namespace

// Refuses the path of another loaded document, since two documents would then stand for one file
// on disk. The document's own current path passes this test and goes on to the base class check,
// as does every path when there is no document source.
bool TSaveAsNameCheck::check(const TString& path) {
    TEditDocSource* source = manager_.docSource();
    TLDFile* loaded = source ? source->findLoadedFile(path) : nullptr;
    if (loaded && loaded != file_) {
        message(TString("Can not save file using this name, the file on disk is already loaded."));
        return false;
    }
    return TFileNameCheck::check(path);
}

// A document counts as changed when either its main content or its shadow content is; a null file
// counts as unchanged.
bool TEditFileCommands::hasChanges(const TLDFile* file) {
    return file && (file->mainChanged() || file->shadowChanged());
}

bool TEditFileCommands::isLibraryFile(const TLDFile* file, bool forSaveAs) {
    const int kind = file->locationKind();
    // The range test relies on the order of the location kinds: a kind placed between these two
    // becomes a library kind here as well.
    if ((kind >= lkOffPrims && kind <= lkUnoffParts) || kind == lkDonors)
        return true;
    // A shadow marker rules out only a save under a new name; a plain save of such a file still
    // goes ahead.
    return forSaveAs && file->shadowMarker() != nullptr;
}

void TEditFileCommands::activate(TLDFile* file) { manager_.activateSessionOfFile(file, false); }

// True means the document has been renamed and is ready to be written by the caller. Each false
// result leaves cancelled set, which saveFile relies on when it returns straight after a false.
bool TEditFileCommands::askName(TLDFile* file, bool& cancelled) {
    activate(file);
    TEnvironmentManager* env = environmentManager();
    if (!env) {
        cancelled = true;
        return false;
    }
    TSaveAsNameCheck check(manager_, file);
    const TString extension(file->subFiles().count() > 1 ? "mpd" : "ldr");
    TString path = fullPath(file);
    if (file->name().isEmpty() && file->mainSubFile()) {
        // A new file is offered the name its header gives, not whatever the folder shows first.
        TString name = file->mainSubFile()->getHeaderName().trimmed().fileName();
        if (name.isEmpty())
            name = TString("untitled.") + extension;
        path = file->path() + name;
    }
    while (!cancelled) {
        if (!env->saveFileDialog(TString("Save file as"), extension, path, &check)) {
            cancelled = true;
            break;
        }
        // A ".jld" name takes the model's render mesh as a JSON mesh dump; the document keeps
        // its own name and file.
        if (path.fileExt(1) == TString("JLD")) {
            // This branch leaves before rename, so the dump never changes the document's name or
            // its unsaved marks.
            TEditDocSource* source = manager_.docSource();
            TString reason;
            bool written = false;
            try {
                written = source && source->writeMeshJson(file->mainSubFile(), path, reason);
            } catch (const std::bad_alloc&) {
                // Memory ran out: a refusal, never the program's end (other documents may hold edits).
                reason = TString("There is not enough memory for the mesh dump; nothing was written.");
            }
            // a dump written without something the view shows says what is missing
            if (!written || !reason.isEmpty()) {
                // An empty reason is possible here only when the dump failed without an
                // explanation, so a general message with the path is built. A reason given along
                // with a successful dump is shown as it is.
                if (reason.isEmpty()) {
                    TString text("Could not create or write \"%s\"");
                    TString left, right;
                    text.splitAt(TString("%s"), left, right);
                    reason = left + TString(shownPath(path), true) + right;
                }
                message(reason);
            }
            // Set even after a successful dump: the document itself was not saved, so a close that
            // is waiting for the save must not go on, and saveAll stops here.
            cancelled = true;
            return false;
        }
        if (!TLDrawManager::isKnownLDrawExt(path)) {
            const TQuestionAnswer a = ask("\"%s\" is not a known LDraw extension, use it anyway?", path, 1, nullptr);
            if (a == qaCancel || a == qaNone) {
                cancelled = true;
                break;
            }
            if (a != qaYes)
                continue;  // the dialog again, with the refused name
        }
        TLDChangeGroupScope scope(*file);  // the Name: line may follow the new name
        file->rename(path, true);
        return true;
    }
    return false;
}

// prepareSave has to run before save because it may still change what is written, as the three
// settings direct. The outcome starts as "none skipped", so the notice appears only when a
// successful save reports something else.
bool TEditFileCommands::writeFile(TLDFile* file, bool saveAs) {
    TString error;
    int outcome = soNoneSkipped;
    const TEditSettings& settings = manager_.settings();
    file->prepareSave(settings.syncShadowDescr, settings.autoAddShadowAuthor, settings.autoAddShadowLicense);
    if (file->save(saveAs, &error, &outcome)) {
        if (outcome != soNoneSkipped) {
            activate(file);
            if (TEnvironmentManager* env = environmentManager())
                env->notice(outcome);
        }
        return true;
    }
    activate(file);
    message(error.isEmpty() ? TString("Could not save the file.") : error);
    return false;
}

// The result is false when the save is refused, fails or has nothing to write. It is true after a
// write, after the user declines to save, and after a cancel, where cancelled is set too. The
// remembered answer is read and changed only when askFirst is set and this is not a save-as.
bool TEditFileCommands::saveFile(TLDFile* file, bool askFirst, bool saveAs, bool& cancelled,
                                 TEditManagerSession* session, int* remembered) {
    cancelled = false;
    if (!file)
        return false;
    if (saveAs && isLibraryFile(file, true)) {
        TString path = fullPath(file);
        path.setPathDelim(false);
        TString text("Writing \"%s\" to a new file (save as) is currently not supported.");
        TString left, right;
        text.splitAt(TString("%s"), left, right);
        message(left + path + right);
        return false;
    }
    if (!saveAs && !hasChanges(file))
        return false;
    if (!saveAs && askFirst) {
        // An earlier "no to all" skips the file without a question; it keeps its unsaved changes
        // and the run goes on.
        if (remembered && *remembered == raNoToAll)
            return true;
        if (!remembered || *remembered != raYesToAll) {
            activate(file);
            bool shift = false;
            const TQuestionAnswer a = ask("Current file has been changed, save first?", TString(), 1, &shift);
            if (a == qaNo) {
                if (shift && remembered)
                    *remembered = raNoToAll;
                return true;
            }
            // Anything but yes or no, such as a closed dialog, stops the whole run instead of
            // skipping one file.
            if (a != qaYes) {
                cancelled = true;
                return true;
            }
            if (shift && remembered)
                *remembered = raYesToAll;
        }
    }
    // Headers come before the name because askName builds its suggestion for an unnamed file from
    // the header.
    if (!confirmHeadersOfFile(file)) {
        cancelled = true;
        return true;
    }
    // An unnamed document takes this path on a plain save too, since there is no file yet to write
    // to.
    if (saveAs || file->name().isEmpty()) {
        if (!saveAs && isLibraryFile(file, false))
            return false;
        // The copy's groups must not share ids with the file it came from.
        if (saveAs && session && !file->name().isEmpty())
            if (TGroupManager* groups = groupManager())
                groups->renewIds(session, false);
        // The state is taken before askName because that call renames the document; afterwards the
        // old name would be gone.
        const TLDFileNameState before = file->nameState();
        if (!askName(file, cancelled))
            return true;
        // A named write goes to the front of the recent files; a failed one leaves the
        // document as it was: its name, title and unsaved marks.
        if (!writeFile(file, true)) {
            file->restoreNameState(before);
            return false;
        }
        return true;
    }
    return writeFile(file, false);
}

// The user asked for this save directly, so there is no "save first?" question. The session goes
// along because a save-as renews the group ids through it.
bool TEditFileCommands::saveSessionFile(TEditManagerSession* session, bool saveAs, int* remembered) {
    if (!session || !session->subFile())
        return false;
    bool cancelled = false;
    return saveFile(session->subFile()->file(), false, saveAs, cancelled, session, remembered);
}

// False only when a header dialog is turned down, which saveFile treats as a cancel. With the
// setting off, no dialog available or no header pending, the save simply goes on.
bool TEditFileCommands::confirmHeadersOfFile(TLDFile* file) {
    // "Show on first file save": the header of each new document is offered before it is
    // written.
    if (manager_.settings().sfHeaderDlgShowKind != 1 || !file)
        return true;
    TEnvironmentManager* env = environmentManager();
    if (!env || !env->hasHeaderDialog())
        return true;
    for (int i = 0; i < manager_.sessionCount(); ++i) {
        TEditManagerSession* s = manager_.sessionAt(i);
        if (!s->subFile() || s->subFile()->file() != file || !s->pendingHeader())
            continue;
        // The session is made current first, so the dialog appears over the document it belongs
        // to.
        manager_.setCurrentSession(s, true);
        if (!s->showHeaderDialog(true, true))
            return false;
    }
    return true;
}

// Several sessions can show subfiles of one file, so each file is taken once, in the order of its
// first session.
void TEditFileCommands::collectSessionFiles(std::vector<TLDFile*>& out) const {
    out.clear();
    for (int i = 0; i < manager_.sessionCount(); ++i) {
        TLDSubFile* s = manager_.sessionAt(i)->subFile();
        TLDFile* f = s ? s->file() : nullptr;
        if (f && std::find(out.begin(), out.end(), f) == out.end())
            out.push_back(f);
    }
}

// Puts used files before the files that use them, by a depth-first walk that adds a file after its
// references. With A referring to B, the list A, B becomes B, A. Only direct references between
// files in the list count, and in a cycle the file reached first ends up last.
void TEditFileCommands::orderByDependency(std::vector<TLDFile*>& files) {
    std::vector<TLDFile*> ordered;
    std::vector<const TLDFile*> visited;
    std::function<void(TLDFile*)> visit = [&](TLDFile* file) {
        if (std::find(visited.begin(), visited.end(), file) != visited.end())
            return;  // done, or on the path already (a cycle)
        // Marked before its references are walked, not after; otherwise two files that refer to
        // each other would recurse without end.
        visited.push_back(file);
        for (TLDSubFile* s : file->subFiles())
            for (int i = 0; i < s->lineCount(); ++i) {
                TLDSubFile* ref = s->lineAt(i)->getRefSubFile();
                TLDFile* used = ref ? ref->file() : nullptr;
                if (used && used != file && std::find(files.begin(), files.end(), used) != files.end())
                    visit(used);
            }
        ordered.push_back(file);
    };
    for (TLDFile* f : files)
        visit(f);
    files = ordered;
}

// The result tells whether there were changed files, not whether they were saved; a stop by the
// user shows only in cancelled. Files saved before the cancel stay saved.
bool TEditFileCommands::saveAll(bool askFirst, bool& cancelled) {
    cancelled = false;
    std::vector<TLDFile*> files;
    collectSessionFiles(files);
    files.erase(std::remove_if(files.begin(), files.end(), [](TLDFile* f) { return !hasChanges(f); }), files.end());
    orderByDependency(files);
    int remembered = raAsk;
    for (TLDFile* f : files) {
        saveFile(f, askFirst, false, cancelled, nullptr, &remembered);
        if (cancelled) {
            message(TString("Saving of files canceled, not all changes have been saved."));
            break;
        }
    }
    return !files.empty();
}

// True means the file may be closed: it is unchanged, was saved, or its changes were given up by a
// no. A failed or cancelled save keeps it open.
bool TEditFileCommands::confirmCloseFile(TLDFile* file, int* remembered) {
    if (!file)
        return false;
    if (!hasChanges(file))
        return true;
    TEditManagerSession* current = manager_.currentSession();
    if (!current || !current->subFile() || current->subFile()->file() != file)
        activate(file);
    bool cancelled = false;
    // saveFile also returns true on a cancel, so the flag has to be tested as well. It is called
    // without its own question, as the user has already answered here.
    if (remembered && *remembered == raYesToAll)
        return saveFile(file, false, false, cancelled, nullptr, nullptr) && !cancelled;
    if (remembered && *remembered == raNoToAll)
        return true;
    bool shift = false;
    const TQuestionAnswer a =
        ask("File has unsaved changes, do you want to save it before closing.", TString(), 1, &shift);
    if (a == qaYes) {
        if (shift && remembered)
            *remembered = raYesToAll;
        return saveFile(file, false, false, cancelled, nullptr, nullptr) && !cancelled;
    }
    if (a == qaNo) {
        if (shift && remembered)
            *remembered = raNoToAll;
        return true;
    }
    return false;
}

// Having no current session counts as "do not go on", while having no document source counts as
// not busy. The message is left out when quiet is set.
bool TEditFileCommands::checkNotBusy(bool quiet) {
    if (!manager_.currentSession())
        return false;
    TEditDocSource* source = manager_.docSource();
    if (!source || !source->loadingBusy())
        return true;
    if (!quiet)
        message(TString("Can't close/reload files while LDraw files are being processed in the background, please "
                        "wait and try again later."));
    return false;
}

bool TEditFileCommands::closeCurrentFile(bool askFirst) {
    TEditManagerSession* current = manager_.currentSession();
    // The busy test comes before the question about changes, so nobody is asked to save for a
    // close that cannot happen.
    if (!current || !current->subFile() || !checkNotBusy(false))
        return false;
    TLDFile* file = current->subFile()->file();
    if (askFirst && !confirmCloseFile(file, nullptr))
        return false;
    TEditDocSource* source = manager_.docSource();
    return source && source->closeFiles({file});
}

bool TEditFileCommands::closeAllFiles(bool unchangedOnly) {
    if (!manager_.currentSession() || !checkNotBusy(false))
        return false;
    std::vector<TLDFile*> files;
    collectSessionFiles(files);
    TEditDocSource* source = manager_.docSource();
    if (unchangedOnly) {
        // Changed files are left open here, so no question is needed.
        files.erase(std::remove_if(files.begin(), files.end(), [](TLDFile* f) { return hasChanges(f); }),
                    files.end());
        return source && source->closeFiles(files);
    }
    // All questions are settled before the first file is closed: a cancel at the third file leaves
    // all of them open, though those already saved stay saved.
    int remembered = raAsk;
    for (TLDFile* f : files)
        if (!confirmCloseFile(f, &remembered))
            return false;
    return source && source->closeFiles(files);
}

// Answering no to a file does not block the exit; only a cancelled question, header or name dialog
// does.
bool TEditFileCommands::canCloseProgram() {
    bool cancelled = false;
    saveAll(true, cancelled);
    return !cancelled;
}
