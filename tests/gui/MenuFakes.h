// Fakes for the menu tests: a window manager with a fixed canvas size, a menu-bar manager,
// text metrics of 7 pixels per code unit and 14-pixel lines, actions that record their runs
// and menus whose entries the test gives.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/TAction.h"
#include "app/TEnvironmentManager.h"
#include "app/TNotifyHub.h"
#include "gui/PanelFakes.h"
#include "gui/TGuiMenuBase.h"
#include "gui/TGuiMenuItem.h"
#include "gui/TGuiMenuWindow.h"
#include "gui/TMenuBarManager.h"
#include "render/TGuiMouseEvent.h"

namespace menutest {

// Running the action does not depend on enabled: execute records the step, adds it to value and
// reports success either way. A step recorded while enabled is false therefore means the caller
// did not check isEnabled first.
class FakeMenuAction : public TAction {
public:
    // The hot key goes through setHotKey while getDefaultHotKey keeps answering noHotKey, so an
    // action given a key differs from its default.
    FakeMenuAction(std::string caption, int id, int hotKey = noHotKey, bool state = false)
        : caption_(std::move(caption)), id_(id), state_(state) {
        setHotKey(hotKey);
    }
    bool execute(int step) override {
        steps.push_back(step);
        value += step;
        return true;
    }
    int getId() const override { return id_; }
    void getName(TString& out) const override { out = TString("fake_" + std::to_string(id_)); }
    int getDefaultHotKey() const override { return noHotKey; }
    void getCaption(TString& out) const override { out = TString(caption_); }
    void getHint(TString& out, bool) const override { out = TString(caption_ + " hint."); }
    void getCategory(TString& out) const override { out = "Test"; }
    bool hasStateText() const override { return state_; }
    // The text changes length once value is positive: "Off" measures 21 pixels and the other text,
    // 30 characters, 210 with the fixed metrics. A menu that kept its old width would show up.
    void getStateText(TString& out) const override { out = TString(value > 0 ? "On and much longer than before" : "Off"); }
    bool isEnabled() const override { return enabled; }
    // With watchKind negative nothing is subscribed. Set it before the menu calls this, since a
    // later change to the field adds no subscription.
    void watchState(TNotifyClient& client) const override {
        if (watchKind >= 0)
            client.subscribe(static_cast<TNotifyKind>(watchKind));
    }

    bool enabled = true;
    int watchKind = -1;
    int value = 0;
    std::vector<int> steps;

private:
    std::string caption_;
    int id_;
    bool state_;
};

// A menu of a group whose entries come from fill; caption may replace the group's.
class TestMenu : public TGuiSubMenu {
public:
    TestMenu(TGuiMenuBase* parent, int group, std::function<void(TestMenu&)> fill = nullptr)
        : TGuiSubMenu(parent, group), fill_(std::move(fill)) {}
    // The count goes up before the null check, so fills counts the calls even for a menu without a
    // fill function.
    void fillChildren() override {
        ++fills;
        if (fill_)
            fill_(*this);
    }
    int maxVisibleRows() const override { return rows; }
    TString getDisplayCaption() const override { return caption.isEmpty() ? getCaption() : caption; }

    int rows = 20;
    int fills = 0;
    TString caption;

private:
    std::function<void(TestMenu&)> fill_;
};

// A choice that is current while the shared value equals its index.
class TestChoice : public TGuiActionChoice {
public:
    // The choice keeps a reference to current, so the caller's variable must outlive it. Choices
    // built on the same variable exclude each other, because it equals one index at a time.
    TestChoice(TGuiMenuBase* parent, FakeMenuAction* action, int index, int& current)
        : TGuiActionChoice(parent, action), index_(index), current_(current) {}
    bool isCurrent() const override { return current_ == index_; }
    // The base runs first, so anything it triggers still sees the former choice as current; the
    // shared value moves afterwards.
    void select() override {
        TGuiActionChoice::select();
        current_ = index_;
    }

private:
    int index_;
    int& current_;
};

struct NullCanvas : TModalCanvas {
    void dropInput() override {}
    void takeFocus() override {}
    void requestRedraw(int) override {}
};

class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment is registered and sized before the menu-bar manager is built on it, and
        // the canvas is linked before the resize.
        setEnvironmentManager(&env);
        TEnvDialogLinks links;
        links.canvas = &canvas;
        env.setDialogLinks(links);
        env.resize(1280, 1024, false);
        menuText::setMetrics(&metrics);
        manager = std::make_unique<TMenuBarManager>(&env);
        setMenuBarManager(manager.get());
    }
    void TearDown() override {
        // The actions and the manager go first, while the environment and metrics are still
        // installed. Closed windows are deleted next. The global pointers are cleared last,
        // because env and metrics are fixture members and die soon after this method.
        actions.clear();
        manager.reset();
        env.deleteClosedWindows();
        menuText::setMetrics(nullptr);
        setEnvironmentManager(nullptr);
    }

    FakeMenuAction* action(const std::string& caption, int hotKey = noHotKey, bool state = false) {
        // The id is worked out before the new entry is added, so the first action gets 900 and the
        // second 901. The vector owns the actions through pointers, so a returned address stays
        // valid when the vector grows, until TearDown clears it.
        actions.push_back(std::make_unique<FakeMenuAction>(caption, 900 + int(actions.size()), hotKey, state));
        return actions.back().get();
    }
    // A record at a window-local point (top-left origin, y down).
    static TGuiMouseEvent at(const TGuiMenuWindow& w, int kind, int x, int y, bool left = false) {
        TGuiMouseEvent e;
        e.kind = kind;
        e.topX = x;
        e.topY = y;
        e.x = w.bounds().x + x;
        e.y = w.bounds().y + w.bounds().h - y;
        e.leftHeld = left;
        return e;
    }
    // A left or right press in the middle of a zone.
    static TGuiMouseEvent click(TGuiMenuWindow& w, int zone, int kind = mouseLeftDown) {
        // The zone index is not checked; the caller must pass one that exists after the window has
        // been laid out.
        const TRect& z = *w.zones()[zone];
        TGuiMouseEvent e = at(w, kind, z.x + z.w / 2, z.y + z.h / 2, kind == mouseLeftDown);
        w.mouseEvent(e);
        // The event is returned after the window has had it, so a test can look at what the window
        // wrote into it.
        return e;
    }

    NullCanvas canvas;
    TEnvironmentManager env;
    paneltest::FixedMetrics metrics;
    std::vector<std::unique_ptr<FakeMenuAction>> actions;
    std::unique_ptr<TMenuBarManager> manager;
};

}  // namespace menutest
