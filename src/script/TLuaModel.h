// The model classes of the zrv library: subfile, srcLine, refLine, group, session and
// selection. Each object links one program object (a subfile, a line reached through a path of
// reference lines, a group or selection of an edit session, a session). Every object registers
// with the script manager, which hands it the notifications after which its target may be gone
// (files closing, a subfile removed, a session closed, a group removed, lines deleted or
// replaced): a dead link answers isLinked false and raises its class's link error.
//
// Edits go through the edit session of the calling script (its own, else the current one) and
// become items of the session's pending script group; the run that made them records the group
// as one undo entry. GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include "ldraw/model/TLDRefChain.h"
#include "script/TLuaArgs.h"

class TEditManagerSession;
class TEditSelection;
class TLDLineBase;
class TLDSubFile;
class TSelPathList;
class TSnapInfoList;

inline constexpr const char* metaSubfile = "zrvSF";
inline constexpr const char* metaGroup = "zrvGrp";
inline constexpr const char* metaSelection = "zrvSel";
inline constexpr const char* metaSession = "zrvSes";

inline constexpr const char* luaErrSession = "An edit session is needed";
inline constexpr const char* luaErrEditSession = "Active (in edit mode) session link needed.";

class TLuaSubfile : public TLuaObject {
public:
    explicit TLuaSubfile(TLDSubFile* target);
    ~TLuaSubfile() override;
    TLuaObject* clone() const override { return new TLuaSubfile(target_); }
    const char* getMetaName() const override { return metaSubfile; }
    const void* getLink() const override { return target_; }
    const char* getLinkError() const override { return "Active subfile link needed."; }
    void modelChanged(TAppNotification* msg) override;
    void getSetStrProp(TString& value, int propId, bool isGet, TLuaArgs& args) override;
    void getSetBoolProp(bool& value, int propId, bool isGet, TLuaArgs& args) override;
    void getSetIntProp(int& value, int propId, bool isGet, TLuaArgs& args) override;

    TLDSubFile* target() const { return target_; }
    void setTarget(TLDSubFile* target);
    // The script lines and their type 1 lines, built on first use after a change.
    const std::vector<TLDLineBase*>& lines();
    const std::vector<TLDLineBase*>& refs();
    void dropCaches() { cached_ = false; }
    // The subfile's prepared snap points, else the ones its lines give (kept until a change).
    const TSnapInfoList* snapInfos();

private:
    void build();

    TLDSubFile* target_;
    bool cached_ = false;
    std::vector<TLDLineBase*> lines_;
    std::vector<TLDLineBase*> refs_;
    std::unique_ptr<TSnapInfoList> snaps_;
};

// The base of srcLine and refLine objects: a line reached through a path of reference lines.
class TLuaLineLink : public TLuaObject {
public:
    ~TLuaLineLink() override;
    const void* getLink() const override { return path.last(); }
    const char* getLinkError() const override { return "Active line link needed."; }
    void modelChanged(TAppNotification* msg) override;
    // Lines deleted or replaced: the link dies with a line of its path, or follows its line
    // to the replacement in the same subfile.
    void onModelChange(TAppNotification* msg);
    // Drops the path when the line lies on it.
    void forgetLine(const TLDLineBase* line);
    void takeOver(const TLuaLineLink& other);
    void unlink();

    const bool isRefLink;
    TLDRefChain path;
    TEditSelection* group = nullptr;  // the nested group a set member was reached through
    bool setMember = false;

protected:
    explicit TLuaLineLink(bool isRefLink);
};

class TLuaSrcLine : public TLuaLineLink {
public:
    TLuaSrcLine() : TLuaLineLink(false) {}
    TLuaObject* clone() const override;
    const char* getMetaName() const override { return metaSrcLine; }
};

class TLuaRefLine : public TLuaLineLink {
public:
    TLuaRefLine() : TLuaLineLink(true) {}
    TLuaObject* clone() const override;
    const char* getMetaName() const override { return metaRefLine; }
    const char* getLinkError() const override { return "Active refline link needed."; }
};

class TLuaRefSet : public TLuaObject {
public:
    ~TLuaRefSet() override;
    const void* getLink() const override { return target_; }
    const char* getLinkError() const override { return "Active group link needed."; }
    void modelChanged(TAppNotification* msg) override;

    TEditSelection* target() const { return target_; }
    TEditManagerSession* session() const { return session_; }
    void setTarget(TEditSelection* target, TEditManagerSession* session);
    // The member references (type 1 lines that report a placement), nested groups expanded.
    TSelPathList& memberRefs();
    virtual void dropCaches();

protected:
    TLuaRefSet(TEditSelection* target, TEditManagerSession* session);

private:
    TEditSelection* target_ = nullptr;
    TEditManagerSession* session_ = nullptr;
    std::unique_ptr<TSelPathList> refs_;
};

class TLuaGroup : public TLuaRefSet {
public:
    TLuaGroup(TEditSelection* target, TEditManagerSession* session) : TLuaRefSet(target, session) {}
    TLuaObject* clone() const override { return new TLuaGroup(target(), session()); }
    const char* getMetaName() const override { return metaGroup; }
};

class TLuaSelection : public TLuaRefSet {
public:
    explicit TLuaSelection(TEditManagerSession* session);
    ~TLuaSelection() override;
    TLuaObject* clone() const override { return new TLuaSelection(session()); }
    const char* getMetaName() const override { return metaSelection; }
    void dropCaches() override;
    // Every member line, nested groups expanded.
    TSelPathList& memberLines();

private:
    std::unique_ptr<TSelPathList> lines_;
};

class TLuaSession : public TLuaObject {
public:
    explicit TLuaSession(TEditManagerSession* target);
    ~TLuaSession() override;
    TLuaObject* clone() const override { return new TLuaSession(target_); }
    const char* getMetaName() const override { return metaSession; }
    const void* getLink() const override { return target_; }
    const char* getLinkError() const override { return "Active session link needed."; }
    void modelChanged(TAppNotification* msg) override;
    void getSetIntProp(int& value, int propId, bool isGet, TLuaArgs& args) override;
    TEditManagerSession* target() const { return target_; }

private:
    TEditManagerSession* target_;
};

// The calling script's session: its environment's own, else the editing manager's current
// one; raises "An edit session is needed" when asked and there is none.
TEditManagerSession* luaCallSession(const TLuaArgs& args, bool raise);
// Whether the session is still open in the editing manager.
bool luaSessionOpen(const TEditManagerSession* session);

// Pushes new linked objects.
TLuaSubfile* pushLuaSubfile(const TLuaArgs& args, TLDSubFile* target);
TLuaLineLink* pushLuaLine(const TLuaArgs& args, bool isRef, const TLDRefChain* path);

// Adds the model classes, the snap info and bin classes and the macro and action classes to
// the library (once).
void installLuaModelClasses();
