// The session's saved view state and its exchange with other sessions.
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "foundation/TIniValueIO.h"
#include "ldraw/model/TLDSubFile.h"

namespace {
// The position in each table is the mode's number, so the order of names has to follow the mode
// values. The names themselves go into the stored text, so renaming one changes how earlier
// records are read.
const char* const intModeNames[4] = {"view", "editNorm", "editNest", "ani"};
const char* const dynPartsNames[2] = {"normal", "highPrio"};
const char* const snapModeNames[3] = {"none", "rel", "abs"};
const char* const regenModeNames[4] = {"majorBG", "majorDir", "minorDir", "manualBG"};
}  // namespace

// One routine serves both directions, so the keys cannot drift apart. Writing collects the fields
// and hands out the text at the end; reading parses the text first and offers each present value
// as the fallback.
void TEditManagerSession::stateIO(TString& text, bool reading) {
    TIniValueIO io;
    if (reading)
        io.fromBracketText(text);
    // A flag that changes on reading asks the panels to look again.
    auto flag = [&](const char* key, bool& v, int info) {
        // The exchange works on a copy, so the old value is still there to compare and a
        // notification goes out only for a real change.
        bool value = v;
        io.ioBool(reading, TString(key), value, v);
        if (reading && value != v) {
            v = value;
            postSessionKind(nkInfoUpdate, info);
        }
    };
    // Like the flags, but for a numbered mode; a negative info changes the field without notifying
    // the panels.
    auto name = [&](const char* key, int& v, const char* const* names, int count, int info) {
        int value = v;
        io.ioEnumName(reading, TString(key), value, names, count, v);
        if (reading && value != v) {
            v = value;
            if (info >= 0)
                postSessionKind(nkInfoUpdate, info);
        }
    };
    // A loading session writes the mode it waits for.
    const int shown = intMode_ == imNone ? parkedIntMode_ : intMode_;
    // A mode outside imView to imAnimation has no entry in the table of four and is exchanged as
    // imNormal.
    int mode = shown >= imView && shown <= imAnimation ? shown : imNormal;
    io.ioEnumName(reading, TString("intMode"), mode, intModeNames, 4, mode);
    if (reading)
        setIntMode(mode, true, true);
    flag("editPinWanted", editPinWanted_, 3);
    flag("editRectWanted", editRectWanted_, 4);
    flag("selGridWanted", selGridWanted_, 2);
    flag("partInfoWanted", partInfoWanted_, 1);
    // The field is left to its setter, which is called only when the value read differs.
    bool bufExChg = useBufExChg_;
    io.ioBool(reading, TString("useBufExChg"), bufExChg, useBufExChg_);
    if (reading && bufExChg != useBufExChg_)
        setUseBufExChg(bufExChg);
    flag("docInfoWanted", docInfoWanted_, 0);
    name("dynPartsIntMode", dynPartsIntMode_, dynPartsNames, 2, 5);
    flag("autoHideAniPanel", autoHideAniPanel_, 6);
    flag("useCompassInAniMode", useCompassInAniMode_, 8);
    flag("aniCamsEnabled", aniCamsEnabled_, 7);
    int moveIndex = stepMoveIndex_, rotateIndex = stepRotateIndex_;
    io.ioInt(reading, TString("stepMoveIndex"), moveIndex, moveIndex);
    io.ioInt(reading, TString("stepRotateIndex"), rotateIndex, rotateIndex);
    if (reading) {
        setStepMoveIndex(moveIndex);
        setStepRotateIndex(rotateIndex);
    }
    name("snapMode", snapMode_, snapModeNames, 3, 11);
    name("contentHandlerRegenMode", contentHandlerRegenMode_, regenModeNames, 4, -1);
    // The subfile's generator refreshes by it.
    if (reading && subFile_)
        subFile_->setGeneratorUpdateMode(contentHandlerRegenMode_);
    if (!reading)
        text = io.toBracketText();
}

// The other session writes its state as text and this one reads it, so exactly what stateIO covers
// is copied, with the same notifications. The const_cast is needed because stateIO serves both
// directions; when writing, it changes no field.
void TEditManagerSession::copyViewState(const TEditManagerSession& other) {
    TEditManagerSession& o = const_cast<TEditManagerSession&>(other);
    TString text;
    const int keepRegen = contentHandlerRegenMode_;
    o.stateIO(text, false);
    stateIO(text, true);
    // stateIO has already taken over the other session's mode and passed it to the subfile, so
    // both are put back.
    contentHandlerRegenMode_ = keepRegen;  // not copied
    if (subFile_)
        subFile_->setGeneratorUpdateMode(keepRegen);
}

void TEditManagerSession::resetViewState() {
    // The zeros remain if there is no manager to supply default indexes.
    stepMoveIndex_ = stepRotateIndex_ = 0;
    if (const TEditManager* manager = editManager())
        manager->getDefaultSteppingPresets(stepMoveIndex_, stepRotateIndex_);
    snapMode_ = 1;
    // Zero lets initViewState run again; it returns at once for any higher value.
    viewStateSource_ = 0;
    contentHandlerRegenMode_ = 0;
}

// Takes effect once until the next reset. The source becomes 2 after copying from a session and 1
// after reading a record.
void TEditManagerSession::initViewState(TEditManagerSession* other) {
    if (viewStateSource_ > 0)
        return;
    if (other) {
        copyViewState(*other);
        viewStateSource_ = 2;
        return;
    }
    TString line;
    if (TEditManager* manager = editManager()) {
        const TStringList& record = manager->settings().newSesOptionsInitKind == 1 ? manager->defSessionState()
                                                                                   : manager->lastSessionState();
        if (record.count() > 0)
            line = record.at(0);
    }
    // Also runs with an empty line, when there is no manager or no record, so the source ends as 1
    // either way.
    stateIO(line, true);
    viewStateSource_ = 1;
}
