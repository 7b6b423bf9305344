// An edit session over a document read from text, with a notification hub that records the
// change notifications (kind, applied) it delivers.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/TNotifyHub.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "foundation/TStringList.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "edit/TEditNotifications.h"

namespace zarvo_test {

class ChangeRecorder : public TNotifyClient {
public:
    ChangeRecorder() {
        subscribeGroup(19);
        subscribe(nkSelectionChanged);
        subscribe(nkSelectionChangeReason);
    }
    void onNotify(TAppNotification* msg) override {
        if (auto* c = notificationCast<TChangeNotification>(msg))
            changes.emplace_back(msg->kind(), c->payload().forward ? 1 : 0);
        else if (auto* s = notificationCast<TSelectionChangeNotification>(msg))
            reasons.push_back(s->payload().reason);
        else
            ++contentChanged;
    }
    std::vector<std::pair<int, int>> changes;
    std::vector<int> reasons;
    int contentChanged = 0;
};

// Animation mode can be entered while it lives (no animation layer exists in these tests).
struct AnimationAllowed {
    AnimationAllowed() { setAnimationQuery([](const TEditManagerSession&) { return true; }); }
    ~AnimationAllowed() { setAnimationQuery(nullptr); }
};

// What a save writes, as one text.
inline std::string savedText(const TLDFile* file) {
    TStringList lines;
    file->getLines(lines, false);
    std::string out;
    for (int i = 0; i < lines.count(); ++i)
        out += lines[i].toUtf8() + "\n";
    return out;
}

struct EditFixture {
    EditFixture() { setNotifyHub(&hub); }
    ~EditFixture() {
        sessions.clear();
        setNotifyHub(nullptr);
    }
    TEditManagerSession* open(const std::string& path, const std::string& text) {
        TLDFile* file = docs.load(path, text);
        sessions.push_back(std::make_unique<TEditManagerSession>(file->mainSubFile()));
        return sessions.back().get();
    }
    // Every line of the session's subfile that has a placement.
    static std::vector<TLDLineBase*> placed(TEditManagerSession* s) {
        std::vector<TLDLineBase*> out;
        for (int i = 0; i < s->subFile()->lineCount(); ++i)
            if (s->subFile()->lineAt(i)->isMovable() && s->subFile()->lineAt(i)->getTextState() == tsParsed)
                out.push_back(s->subFile()->lineAt(i));
        return out;
    }

    TNotifyHub hub;
    DocFixture docs;
    std::vector<std::unique_ptr<TEditManagerSession>> sessions;
};

}  // namespace zarvo_test
