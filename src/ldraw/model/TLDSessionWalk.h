// Walks the lines an edit session shows: its subfile's lines up to the session's current
// step and, when nested subfiles are edited in place, the lines of referenced subfiles that
// have their own session. The edit layer fills the parameters from the session.
#pragma once

#include <vector>

class TLDLineBase;
class TLDSubFile;

class TLDLineVisitor {
public:
    virtual ~TLDLineVisitor() = default;
    // path: the reference lines from the session's subfile down to the line, the line last.
    virtual void visit(const std::vector<TLDLineBase*>& path, int step) = 0;
    // Whether the walk goes into the edited subfile the path's last line references (offered
    // whole otherwise).
    virtual bool entersRef(const std::vector<TLDLineBase*>& path) {
        (void)path;
        return true;
    }
};

struct TLDSessionWalk {
    TLDSubFile* subFile = nullptr;  // the session's subfile
    int stepLimit = 0;              // the session's current step (1-based)
    bool hideFilter = false;        // skip hidden lines: those carrying hideStamp, invisible ones
    int hideStamp = -1;             // the hide list's counter
    bool inPlace = false;           // nested subfiles are edited in place
    bool collectSubFiles = false;   // walk every subfile at most once
    bool snapClearAlways = false;   // with hideFilter, SNAP_CLEAR metas are always accepted
    bool describingMetas = false;   // with hideFilter, a flexible part's skins and sections too
};

void walkSessionLines(TLDLineVisitor& visitor, const TLDSessionWalk& walk);
