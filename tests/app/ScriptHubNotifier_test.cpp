// A changed script source of a model is announced as kind 111 with the line and whether it had
// a source before; without a hub nothing happens.
#include "app/TScriptHubNotifier.h"

#include <gtest/gtest.h>

#include "app/TAppNotification.h"
#include "app/TNotifyHub.h"
#include "foundation/TNotifyKinds.h"

namespace {

struct Listener : TNotifyClient {
    void onNotify(TAppNotification* msg) override {
        auto* script = notificationCast<TScriptNotification>(msg);
        ASSERT_NE(script, nullptr);
        ++heard;
        line = script->payload().metaLine;
        wasEmpty = script->payload().sourceWasEmpty;
    }
    int heard = 0;
    TScriptMetaLine* line = nullptr;
    bool wasEmpty = false;
};

TEST(ScriptHubNotifier, PostsKind111WithTheLine) {
    TScriptMetaLine line(nullptr, TString(), nullptr);
    TScriptHubNotifier notifier;
    notifier.scriptSourceChanged(&line, true);  // no hub: nothing to post to

    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        Listener listener;
        listener.subscribe(nkScriptMetaLine);
        notifier.scriptSourceChanged(&line, true);
        EXPECT_EQ(listener.heard, 1);
        EXPECT_EQ(listener.line, &line);
        EXPECT_TRUE(listener.wasEmpty);
        notifier.scriptSourceChanged(&line, false);
        EXPECT_EQ(listener.heard, 2);
        EXPECT_FALSE(listener.wasEmpty);
    }
    setNotifyHub(nullptr);
}

}  // namespace
