// The file monitor's notifications: an outside change of a watched file or folder, which the
// subscribers answer by adding their reactions, and each reaction the monitor then scheduled.
#pragma once

#include "foundation/TAppNotification.h"
#include "foundation/TString.h"
#include "ldraw/library/TFileChangeList.h"

class TFileChangeNotification : public TAppNotification {
public:
    static constexpr TNotifyMessage message = TNotifyMessage::fileChange;

    // Change kinds of the file watcher, logged by name; fcScheduled marks a scheduled reaction.
    enum : int { fcCreate = 0, fcChange = 1, fcRename = 2, fcAttrib = 3, fcScheduled = 4 };
    static const char* changeKindName(int changeKind);

    // An outside change of path; whether it is a folder is asked once, here.
    TFileChangeNotification(int kind, int changeKind, const TString& path);
    TFileChangeNotification(int kind, int changeKind, const TString& path, bool isFolder);
    // The reaction the monitor scheduled, riding along (change kind fcScheduled, no path).
    TFileChangeNotification(int kind, TFileChangeReaction* scheduled);

    TNotifyMessage messageClass() const override { return message; }

    // Appends the reaction (it now records this notification's list); claim stops later
    // subscribers from seeing the change.
    void addReaction(TFileChangeReaction* reaction, bool claim);

    int changeKind() const { return changeKind_; }
    const TString& path() const { return path_; }
    bool isFolder() const { return isFolder_; }
    // The reactions added so far (not owned).
    TFileChangeList& reactions() { return reactions_; }
    TFileChangeReaction* scheduled() const { return scheduled_; }

private:
    int changeKind_;
    TString path_;
    TFileChangeList reactions_;
    TFileChangeReaction* scheduled_ = nullptr;
    bool isFolder_;
};
