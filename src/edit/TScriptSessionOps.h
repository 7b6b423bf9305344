// What scripts do with an edit session: read its model, selection, mode and step, and edit
// through the script group (TScriptEdits.cpp). The script layer holds sessions as opaque
// handles and calls nothing else of TEditManagerSession.
#pragma once

#include <functional>
#include <vector>

#include "foundation/TEditModes.h"

class TAppNotification;
class TEditManagerSession;
class TEditSelection;
class TLDLineBase;
class TLDSubFile;
class TLDrawColor;
class TMatrix;
class TString;

// A line a change group took away (to null) or put another in place of (from -> to), in the
// direction the group runs now.
struct TScriptLineChange {
    TLDLineBase* from = nullptr;
    TLDLineBase* to = nullptr;
};

// The decimals of the numbers of a reference line a script adds.
inline constexpr int scriptNewRefDecimals = 6;

class TScriptSessionOps {
public:
    virtual ~TScriptSessionOps() = default;

    // ---- the session's state
    virtual TLDSubFile* subFile(const TEditManagerSession& session) const = 0;
    // Where nested mode puts new lines (null outside nested mode).
    virtual TLDSubFile* nestInsertSubFile(const TEditManagerSession& session) const = 0;
    virtual TEditSelection* selection(const TEditManagerSession& session) const = 0;
    virtual TIntMode intMode(const TEditManagerSession& session) const = 0;
    virtual bool setIntMode(TEditManagerSession& session, int mode) const = 0;
    // Enters animation mode, or leaves it (leave).
    virtual bool toggleAnimationMode(TEditManagerSession& session, bool leave) const = 0;
    virtual int viewOption(const TEditManagerSession& session, int option) const = 0;
    virtual int curStep(TEditManagerSession& session) const = 0;
    virtual bool setCurStep(TEditManagerSession& session, int step) const = 0;
    // The session's subfile for an empty name or its own, else the first one below of that name.
    virtual TLDSubFile* findSubFile(const TEditManagerSession& session, const TString& name) const = 0;

    // ---- script edits (one pending script group per run)
    virtual void clearScriptFlags(TEditManagerSession& session) const = 0;
    virtual void flushScriptChanges(TEditManagerSession& session) const = 0;
    virtual int addNewLines(TEditManagerSession& session, TLDSubFile* subFile, int index, const TString& text,
                            TLDLineBase** lastLine) const = 0;
    virtual TLDLineBase* addNewRef(TEditManagerSession& session, TLDSubFile* subFile, int index, const TString& name,
                                   TLDrawColor* color, const TMatrix& matrix) const = 0;
    virtual bool moveLine(TEditManagerSession& session, TLDLineBase* line, int index) const = 0;
    virtual bool deleteLine(TEditManagerSession& session, TLDLineBase* line) const = 0;
    virtual bool setLineMatrix(TEditManagerSession& session, TLDLineBase* line, const TMatrix& matrix) const = 0;
    virtual bool setLineColor(TEditManagerSession& session, TLDLineBase* line, TLDrawColor* color) const = 0;
    virtual bool setLineVisible(TEditManagerSession& session, TLDLineBase* line, bool visible) const = 0;
    virtual bool getSetMatrix(TEditManagerSession& session, TEditSelection* set, TMatrix& out,
                              bool animation) const = 0;
    // refused: set when a member cannot hold its new placement (nothing moved).
    virtual bool setSetMatrix(TEditManagerSession& session, TEditSelection* set, const TMatrix& matrix,
                              bool* refused) const = 0;
    virtual bool setSetColor(TEditManagerSession& session, TEditSelection* set, TLDrawColor* color) const = 0;
    virtual bool setSetVisible(TEditManagerSession& session, TEditSelection* set, bool visible) const = 0;

    // The line changes of a lines-deleted (forward only) or lines-replaced notification.
    virtual void lineChanges(TAppNotification* msg, std::vector<TScriptLineChange>& out) const = 0;
};

// The program's: the edit session's own operations.
const TScriptSessionOps& scriptSessionOps();

// Whether an animation belongs to the session or to no session: the animation layer installs
// the query; without one no session can animate. Null clears it.
using TAnimationQuery = std::function<bool(const TEditManagerSession& session)>;
void setAnimationQuery(TAnimationQuery query);
