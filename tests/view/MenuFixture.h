// A headless setting for the menus: a notification hub, the window manager with a few
// registered actions, the menu-bar manager with a GL context, and an editing manager.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/FakeAction.h"
#include "app/TAppNotification.h"
#include "app/TEnvironmentManager.h"
#include "edit/EditFixture.h"
#include "edit/TEditManager.h"
#include "gui/TGuiMenuBase.h"
#include "gui/TMenuBarManager.h"
#include "view/TMainMenus.h"
#include "edit/TEditNotifications.h"

namespace menutest {

inline std::string caption(TGuiMenuBase* entry) { return entry ? entry->getDisplayCaption().toUtf8() : "(null)"; }

// Separators as "--" and their caption, other rows by caption.
inline std::vector<std::string> captions(TGuiMenuBase* menu) {
    std::vector<std::string> out;
    for (TGuiMenuBase* child : menu->children())
        out.push_back(child->kind() == mkSeparator ? "--" + static_cast<TGuiMenuLabel*>(child)->text().toUtf8()
                                                   : caption(child));
    return out;
}

class MenuTest : public ::testing::Test {
protected:
    MenuTest() : menuBar(&env), group(env.actionRegistry(), 99) {
        setEnvironmentManager(&env);
        TMenuLinks links;
        links.glReady = [this] { return glReady; };
        menuBar.setLinks(links);
        acttest::add(group, "ldraw_flipLighting", 20016).caption = "Lighting";
    }
    ~MenuTest() override { setEnvironmentManager(nullptr); }

    void post(int kind) { postAs<TSessionNotification, TSessionNotice>(kind); }
    template <class Notification, class Notice>
    void postAs(int kind) {
        Notification msg(kind, Notice{});
        f.hub.post(msg);
    }
    TEditManagerSession* openSession() {
        TLDFile* file = f.docs.load("\\m\\a.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
        TEditManagerSession* s = manager.addSession(file->mainSubFile(), false);
        manager.setCurrentSession(s, false);
        return s;
    }

    zarvo_test::EditFixture f;  // first: the hub outlives the menus
    TEnvironmentManager env;
    TMenuBarManager menuBar;
    const bool menuBarInSlot = (setMenuBarManager(&menuBar), true);
    acttest::KindGroup group;
    TEditManager manager;
    const bool managerInSlots = (setEditManager(&manager), setOpenSessions(&manager), true);
    bool glReady = true;
};

}  // namespace menutest
