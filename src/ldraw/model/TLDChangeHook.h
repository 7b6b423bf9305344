// What a file reports of its content changes to the one watching them: the edit sessions
// install a hook (TLDFile::setChangeHook) to record the changes for undo. The file calls it
// right after each change, on the thread that owns the file; with no hook installed (the
// default) the file works alone.
#pragma once

#include <memory>
#include <vector>

class TLDLineBase;
class TLDSubFile;

class TLDChangeHook {
public:
    virtual ~TLDChangeHook() = default;

    // A line's content changed (TLDFile::lineChanged, TLDFile::lineChangedCore); null: a
    // change of the file not tied to one line.
    virtual void lineChanged(TLDLineBase* line) = 0;
    // A line was placed into the file (TLDFile::insertAt): it stands at its index in its
    // subfile, or only in the file's line array while the file is being read.
    virtual void lineInserted(TLDLineBase& line) = 0;
    // Lines were taken out of the subfile's window, the first of them from index from
    // (TLDFile::detachLines). They belong to whoever asked for the detach and may be deleted
    // right after the call.
    virtual void linesDetached(TLDSubFile& subFile, int from,
                               const std::vector<std::unique_ptr<TLDLineBase>>& lines) = 0;
};
