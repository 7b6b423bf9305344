// A reference by name from a line to a subfile: the name the line writes and the subfile it
// is bound to, kept in step both ways. The name is looked up through the library link
// (TLDServices.h), which corrects its letter case; the bound subfile writes the name back from
// the point of view of the referencing subfile, so that renames and moves rewrite it.
//
// From the first setName or setSubFile on, a reference is always bound (possibly to a missing
// placeholder or a file still loading) until setNameOnly forgets the binding. The bound subfile
// is not owned: the library keeps every file and placeholder alive while references may point
// to them.
#pragma once

#include "foundation/TString.h"
#include "ldraw/model/TNamePool.h"

class TLDLineBase;
class TLDSubFile;
class TLogSink;
struct TLDDocNotice;

class TSubFileRef {
public:
    explicit TSubFileRef(TLDLineBase* owner) : owner_(owner) {}
    virtual ~TSubFileRef() = default;
    TSubFileRef(const TSubFileRef&) = delete;
    TSubFileRef& operator=(const TSubFileRef&) = delete;

    // Called after the binding changed through setName (not reading) or relink.
    virtual void onRefChanged() {}

    TLDLineBase* refOwner() const { return owner_; }
    const TString& writtenName() const { return *writtenName_; }
    TLDSubFile* boundSubFile() const { return bound_; }

    // Looks the name up for the owner's subfile and binds to the answer (a missing placeholder
    // when nothing holds it). A different letter case found on disk replaces the written name:
    // the owner counts as corrected, warned through the log; outside reading it is changed too.
    void setName(const TString& name, TLogSink* log, bool reading);
    // The written name becomes the name the bound subfile is reached by from the owner's
    // subfile; the owner is marked changed when that differs. Nothing without a binding.
    void updateName();
    // Forgets the binding; the written name becomes a copy of name unless name is null.
    void setNameOnly(const TString* name);
    // Binds to a subfile and writes its name; unless quiet, relinks.
    void setSubFile(TLDSubFile* subFile, bool quiet);
    // Owner marked changed, onRefChanged, owner's subfile changed.
    void relink();
    // Subfile removed: look the written name up again; subfile or file renamed: updateName.
    void onNotify(const TLDDocNotice& notice);

protected:
    // The name to write: the bound subfile's name from the owner's subfile; for a missing
    // placeholder its name unless the written name is a spelling of it; without a binding the
    // written name.
    TString nameToWrite() const;
    void setBound(TLDSubFile* subFile) { bound_ = subFile; }
    // A new name: the owner keeps its text as read first (TLDLineBase::keepTextAsRead).
    void setWritten(const TString& name);

private:
    TLDLineBase* owner_;      // not owned
    const TString* writtenName_ = &TNamePool::intern(std::u16string_view());  // pooled; backslash separators
    TLDSubFile* bound_ = nullptr;  // not owned
};
