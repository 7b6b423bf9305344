/*
 * Lets scripts work on an edit session they hold only as an opaque handle, by passing each request
 * on to the session given with the call. The object keeps no state of its own, so one shared
 * instance from scriptSessionOps serves all sessions, and results and refusals are those of the
 * session. lineChanges is the exception: it takes a notification instead of a session and turns
 * the change group inside it into from/to line pairs, so that a script can drop or exchange the
 * lines it holds.
 */
#include "edit/TScriptSessionOps.h"

#include "edit/TChangeItems.h"
#include "edit/TChangeList.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditNotifications.h"
#include "foundation/TNotifyKinds.h"

namespace {

class TSessionScriptOps final : public TScriptSessionOps {
public:
    TLDSubFile* subFile(const TEditManagerSession& session) const override { return session.subFile(); }
    TLDSubFile* nestInsertSubFile(const TEditManagerSession& session) const override {
        return session.nestInsertSubFile();
    }
    TEditSelection* selection(const TEditManagerSession& session) const override { return session.selection(); }
    TIntMode intMode(const TEditManagerSession& session) const override { return session.intMode(); }
    bool setIntMode(TEditManagerSession& session, int mode) const override { return session.setIntMode(mode); }
    bool toggleAnimationMode(TEditManagerSession& session, bool leave) const override {
        return session.toggleAnimationMode(leave);
    }
    int viewOption(const TEditManagerSession& session, int option) const override { return session.viewOption(option); }
    int curStep(TEditManagerSession& session) const override { return session.getCurStep(); }
    // The session's own setCurStep takes a second argument that the script interface does not
    // offer; it is fixed to false here.
    bool setCurStep(TEditManagerSession& session, int step) const override { return session.setCurStep(step, false); }
    TLDSubFile* findSubFile(const TEditManagerSession& session, const TString& name) const override {
        return session.findSubFileByName(name);
    }

    void clearScriptFlags(TEditManagerSession& session) const override { session.clearScriptFlags(); }
    void flushScriptChanges(TEditManagerSession& session) const override { session.flushScriptChanges(); }
    int addNewLines(TEditManagerSession& session, TLDSubFile* subFile, int index, const TString& text,
                    TLDLineBase** lastLine) const override {
        return session.scriptAddNewLines(subFile, index, text, lastLine);
    }
    TLDLineBase* addNewRef(TEditManagerSession& session, TLDSubFile* subFile, int index, const TString& name,
                           TLDrawColor* color, const TMatrix& matrix) const override {
        return session.scriptAddNewRef(subFile, index, name, color, matrix);
    }
    bool moveLine(TEditManagerSession& session, TLDLineBase* line, int index) const override {
        return session.scriptMoveLine(line, index);
    }
    bool deleteLine(TEditManagerSession& session, TLDLineBase* line) const override {
        return session.scriptDeleteLine(line);
    }
    bool setLineMatrix(TEditManagerSession& session, TLDLineBase* line, const TMatrix& matrix) const override {
        return session.setLineMatrix(line, matrix);
    }
    bool setLineColor(TEditManagerSession& session, TLDLineBase* line, TLDrawColor* color) const override {
        return session.setLineColor(line, color);
    }
    bool setLineVisible(TEditManagerSession& session, TLDLineBase* line, bool visible) const override {
        return session.setLineVisible(line, visible);
    }
    bool getSetMatrix(TEditManagerSession& session, TEditSelection* set, TMatrix& out, bool animation) const override {
        return session.getSelectionMatrix(set, out, animation);
    }
    bool setSetMatrix(TEditManagerSession& session, TEditSelection* set, const TMatrix& matrix,
                      bool* refused) const override {
        return session.setSelectionMatrix(set, matrix, refused);
    }
    bool setSetColor(TEditManagerSession& session, TEditSelection* set, TLDrawColor* color) const override {
        return session.setSelectionLinesColor(set, color);
    }
    bool setSetVisible(TEditManagerSession& session, TEditSelection* set, bool visible) const override {
        return session.setSelectionVisible(set, visible);
    }

    // Empties out first, so a caller that reuses its vector finds no pairs of an earlier
    // notification, also when this one is of another kind or carries no TChangeList. The pairs
    // come in the order of the group's items.
    void lineChanges(TAppNotification* msg, std::vector<TScriptLineChange>& out) const override {
        out.clear();
        const int kind = msg->kind();
        if (kind != nkChangeLinesDeleted && kind != nkChangeLinesReplaced)
            return;
        auto* note = notificationCast<TChangeNotification>(msg);
        // Both casts may give null: the message may not be a change notification, and its group
        // may not be a TChangeList. Either way out stays empty.
        auto* group = note ? dynamic_cast<TChangeList*>(note->payload().group) : nullptr;
        if (!group)
            return;
        const bool forward = note->payload().forward;
        if (kind == nkChangeLinesDeleted) {
            // Undoing a deletion brings lines back, so there is nothing for a script to let go of
            // and no pair is reported.
            if (forward)
                for (int i = 0; i < group->count(); ++i)
                    out.push_back({group->itemAt(i)->getTarget(), nullptr});
            return;
        }
        for (int i = 0; i < group->count(); ++i) {
            auto* replace = dynamic_cast<TLineReplaceMutation*>(group->itemAt(i));
            // A replacing group may also hold items of other types, or replacements that lack one
            // of the two lines; these give no pair, so out can be shorter than the group.
            if (!replace || !replace->oldLine() || !replace->newLine())
                continue;
            // A replacement of A by B gives A -> B when the group is applied or redone, and B -> A
            // when it is undone, so from is the line that has just left the model in both cases.
            if (forward)
                out.push_back({replace->oldLine(), replace->newLine()});
            else
                out.push_back({replace->newLine(), replace->oldLine()});
        }
    }
};

}  // namespace

const TScriptSessionOps& scriptSessionOps() {
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const TSessionScriptOps ops;
    return ops;
}
