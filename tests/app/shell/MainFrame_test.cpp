#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dnd.h>
#include <wx/panel.h>
#include <wx/stattext.h>


#include "app/AppEnvFixture.h"
#include "app/TEnvironmentManager.h"
#include "app/TGuiWidget.h"
#include "app/TNotifyHub.h"
#include "foundation/wx/WxString.h"
#include "app/shell/TMainFrame.h"
#include "dialogs/common/DialogDisplay.h"
#include "foundation/TStringList.h"
#include "render/TGuiInputEvent.h"
#include "render/TGuiMouseEvent.h"
#include "render/TRenderColors.h"
#include "render/canvas/TGLCanvas.h"
#include "render/gl/TGLRenderer.h"
#include "edit/TEditNotifications.h"

namespace {

TEST(MainFrameTexts, RenderTimeTextForAFewFrameTimes) {
    const struct {
        double ms;
        const char* text;
    } cases[] = {
        {0.0, "<1 ms (>1000 fps)"},  {0.4, "<1 ms (>1000 fps)"},   {1.0, "1 ms (~1000 fps)"},
        {2.5, "3 ms (~400 fps)"},    {16.2, "17 ms (~61 fps)"},     {1500.0, "1500 ms (~0 fps)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(renderTimeText(c.ms).ToStdString(), c.text) << c.ms;
}

TEST(MainFrameTexts, CursorKindsMapToStockCursorsAndUnknownKindsChangeNothing) {
    int a = -1, b = -2;
    ASSERT_TRUE(cursorOfKind(2, a));
    ASSERT_TRUE(cursorOfKind(8, b));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, wxCURSOR_SIZEWE);
    ASSERT_TRUE(cursorOfKind(10, a));
    EXPECT_EQ(a, wxCURSOR_HAND);
    for (int kind : {12, -1, 100})
        EXPECT_FALSE(cursorOfKind(kind, a)) << kind;
    EXPECT_EQ(hintLabelText(TString("Drag & drop && more")).ToStdString(), "Drag && drop &&&& more");
}

// What the frame asks of the window manager, recorded.
struct Host : TMainFrameHost {
    bool canClose() override {
        ++closeAsked;
        return allowClose;
    }
    void pollBackgroundWork() override { ++polls; }
    bool handleFiles(const TStringList& names, bool dropped) override {
        dropCount = names.count();
        for (int i = 0; i < names.count(); ++i)
            dropNames.push_back(names.at(i).toUtf8());
        droppedFlag = dropped;
        return true;
    }
    std::vector<std::string> dropNames;
    void processInput(TGuiMouseEvent&) override {}
    void handleKey(TGuiInputEvent&) override {}
    bool allowClose = true;
    int closeAsked = 0, polls = 0, dropCount = 0;
    bool droppedFlag = false;
};

struct TitleSource : TTitleSource {
    bool currentFileTitle(TString& title) const override {
        if (!open)
            return false;
        title = TString(name.c_str());
        return true;
    }
    bool open = false;
    std::string name = "[New file]";
};

class MainFrameWorld : public apptest::EnvWorld {
protected:
    void SetUp() override {
        apptest::EnvWorld::SetUp();
        env = makeEnv();
        setAppEnv(env.get());
        setNotifyHub(&hub);
        setEnvironmentManager(&envManager);
        env->setTitleSource(&titles);
    }
    void TearDown() override {
        if (frame)
            delete frame;
        setEnvironmentManager(nullptr);
        setNotifyHub(nullptr);
        setAppEnv(nullptr);
        apptest::EnvWorld::TearDown();
    }

    std::unique_ptr<TAppEnv> env;
    TNotifyHub hub;
    TEnvironmentManager envManager;
    TGLRenderer renderer;
    TitleSource titles;
    Host host;
    TMainFrame* frame = nullptr;
};

TEST_F(MainFrameWorld, TitleStatusTextsAndTimersOfTheShownWindow) {
    ZARVO_NEED_DISPLAY();
    frame = new TMainFrame(nullptr, wxID_ANY, renderer, &host);
    EXPECT_EQ(mainFrame(), frame);
    EXPECT_EQ(frame->GetTitle().ToStdString(), "Zarvo 1.6d");
    EXPECT_TRUE(hub.crossThreadOpen());

    // The current session's file reaches the title on kind 60; kind 12 only for its payload 0.
    titles.open = true;
    TSessionNotification switched(nkCurrentSession, {});
    hub.post(switched);
    EXPECT_EQ(frame->GetTitle().ToStdString(), "[New file] - Zarvo 1.6d");
    titles.name = "car.mpd";
    TEnvNotification titleBarOption(nkEnvOption, {eoHideMainTitleBar});
    hub.post(titleBarOption);
    EXPECT_EQ(frame->GetTitle().ToStdString(), "[New file] - Zarvo 1.6d");
    TEnvNotification absNames(nkEnvOption, {eoAbsFileNameInTitle});
    hub.post(absNames);
    EXPECT_EQ(frame->GetTitle().ToStdString(), "car.mpd - Zarvo 1.6d");

    // Hint: "?" keeps what is shown (nothing at first), an ampersand is doubled, a repeat sets nothing.
    TGuiMouseEvent s;
    s.hint = TString("?");
    s.gridPosText = TString("?");
    frame->updateStatusTexts(s);
    EXPECT_EQ(frame->hintLabel()->GetLabel().ToStdString(), "");
    EXPECT_EQ(frame->hintSetCount(), 0);
    s.hint = TString("Drag & drop");
    s.gridPosText = TString("10.0000; -8.0000; 20.0000");
    frame->updateStatusTexts(s);
    frame->updateStatusTexts(s);
    EXPECT_EQ(frame->hintLabel()->GetLabel().ToStdString(), "Drag && drop");
    EXPECT_EQ(frame->hintSetCount(), 1);
    EXPECT_EQ(frame->gridPosValue()->GetLabel().ToStdString(), "10.0000; -8.0000; 20.0000");
    frame->showRenderTime(2.5);
    EXPECT_EQ(frame->renderTimeValue()->GetLabel().ToStdString(), "3 ms (~400 fps)");
    // A long text after a short one is shown whole, and the column keeps the placeholder's width.
    const int placeholder = frame->renderTimeValue()->GetSize().GetWidth();
    frame->showRenderTime(12345.0);
    EXPECT_GE(frame->renderTimeValue()->GetSize().GetWidth(), frame->renderTimeValue()->GetBestSize().GetWidth());
    frame->showRenderTime(0.4);
    EXPECT_GE(frame->renderTimeValue()->GetSize().GetWidth(), frame->renderTimeValue()->GetBestSize().GetWidth());
    EXPECT_GE(frame->renderTimeValue()->GetSize().GetWidth(), placeholder);

    frame->Show();
    const bool gl = frame->startOpenGL();
    EXPECT_TRUE(frame->envTimer().IsRunning());
    EXPECT_EQ(frame->renderTimer().IsRunning(), gl);
    if (!gl) {
        EXPECT_EQ(frame->GetToolTipText().ToStdString(), "FATAL: OpenGL not available.");
    }
    dialogtest::pump(300);
    EXPECT_GT(host.polls, 0);  // the 100 ms environment timer runs
    EXPECT_TRUE(dialogtest::screenshot(frame, "zarvo_main_window.png"));

    // In an 800 pixel window a long hint is never cut off unseen: a smaller font, else "..."
    // and the whole text in the tooltip.
    frame->SetSize(800, 600);
    dialogtest::pump(100);
    const wxString longHint = wxS("Add or remove items to / from the current selection, then place them where the "
                                  "pointer is when the button is released. [alt+s]");
    s.hint = fromWxString(longHint);
    frame->updateStatusTexts(s);
    wxStaticText* hint = frame->hintLabel();
    {
        wxClientDC dc(hint);
        dc.SetFont(hint->GetFont());
        EXPECT_LE(dc.GetTextExtent(hint->GetLabel()).GetWidth(), hint->GetClientSize().GetWidth());
    }
    if (hint->GetLabel() != longHint) {
        EXPECT_EQ(hint->GetToolTipText(), longHint);
    }
    frame->setCursor(12);  // changes nothing, and does not fail

    // Files dropped on the canvas reach the window manager in order, as the program's paths.
    auto* target = dynamic_cast<wxFileDropTarget*>(frame->canvas()->GetDropTarget());
    ASSERT_NE(target, nullptr);
    wxArrayString dropped;
    dropped.Add(wxS("/models/car.mpd"));
    dropped.Add(wxS("/models/b.ldr"));
    EXPECT_TRUE(target->OnDropFiles(0, 0, dropped));
    EXPECT_TRUE(host.droppedFlag);
    EXPECT_EQ(host.dropNames, (std::vector<std::string>{"\\models\\car.mpd", "\\models\\b.ldr"}));
}

// The caption bar follows the window manager's "hideMainTitleBar": at construction and on each change.
TEST_F(MainFrameWorld, CaptionBarFollowsTheHideTitleBarOption) {
    ZARVO_NEED_DISPLAY();
    envManager.setHideMainTitleBar(true);
    frame = new TMainFrame(nullptr, wxID_ANY, renderer, &host);
    EXPECT_EQ(frame->GetWindowStyleFlag() & wxCAPTION, 0);
    envManager.setHideMainTitleBar(false);
    EXPECT_NE(frame->GetWindowStyleFlag() & wxCAPTION, 0);
    envManager.setHideMainTitleBar(true);
    EXPECT_EQ(frame->GetWindowStyleFlag() & wxCAPTION, 0);
    // Other switches leave the caption as it is.
    envManager.setLockDocking(true);
    EXPECT_EQ(frame->GetWindowStyleFlag() & wxCAPTION, 0);
}

// The status panel takes "statusBarBG" and "statusBarText" of the GUI colours (each component
// times 255, truncated; outside 0 .. 1 clamped), and takes them again when the template's
// colours were reloaded (kind 5).
TEST_F(MainFrameWorld, StatusPanelFollowsTheGuiColours) {
    ZARVO_NEED_DISPLAY();
    struct Colours : TRenderColorSource {
        bool color(const char* key, TVec4& rgba) const override {
            if (std::string(key) == "statusBarBG")
                rgba = bg;
            else if (std::string(key) == "statusBarText")
                rgba = fg;
            else
                return false;
            return true;
        }
        TVec4 bg{0.5f, 0.999f, 0.1f, 1}, fg{1, 1, 0, 1};
    } colours;
    EXPECT_EQ(statusColour(TVec4(-0.5f, 1.5f, 0.2f, 0.3f)), wxColour(0, 255, 51, 255));
    frame = new TMainFrame(nullptr, wxID_ANY, renderer, &host);
    EXPECT_EQ(frame->statusPanel()->GetBackgroundColour(), wxColour(76, 114, 165));  // the defaults
    EXPECT_EQ(frame->hintLabel()->GetForegroundColour(), wxColour(255, 255, 255));
    renderColors().setSource(&colours);
    TAppNotification reloaded(nkGuiTemplateLoaded);
    hub.post(reloaded);
    renderColors().setSource(nullptr);
    EXPECT_EQ(frame->statusPanel()->GetBackgroundColour(), wxColour(127, 254, 25));
    EXPECT_EQ(frame->statusPanel()->GetForegroundColour(), wxColour(255, 255, 0));
    for (wxStaticText* label : {frame->hintLabel(), frame->renderTimeValue(), frame->gridPosValue()})
        EXPECT_EQ(label->GetForegroundColour(), wxColour(255, 255, 0));
}

// The remembered state follows the window on idle ticks, is read back when the window goes
// and is written to "main.cfg" as "windowState", from where the next window takes it.
TEST_F(MainFrameWorld, WindowStateIsSavedAndRestored) {
    ZARVO_NEED_DISPLAY();
    env->settings().windowState.isMax = false;
    env->settings().windowState.defaultMax = false;
    frame = new TMainFrame(nullptr, wxID_ANY, renderer, &host);
    frame->Show();
    dialogtest::pump(100);
    frame->SetSize(60, 50, 700, 500);
    dialogtest::pump(100);
    hub.flush();
    delete frame;
    frame = nullptr;
    EXPECT_EQ(mainFrame(), nullptr);
    EXPECT_FALSE(hub.crossThreadOpen());
    EXPECT_EQ(env->settings().windowState.window, nullptr);
    EXPECT_TRUE(env->settings().windowState.hasDims);
    EXPECT_EQ(env->settings().windowState.w, 700);
    EXPECT_EQ(env->settings().windowState.h, 500);

    zplat::makeDir(native("config/zarvo"));
    zplat::makeDir(native("config/zarvo/config"));
    env->setConfigFolderOk(true);
    env->exchangeMainCfg(false);
    const std::string cfg = zarvo_test::readBytes(native("config/zarvo/config/main.cfg"));
    EXPECT_NE(cfg.find("windowState="), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("700"), std::string::npos) << cfg;

    env->exchangeMainCfg(true);
    EXPECT_EQ(env->settings().windowState.w, 700);
    frame = new TMainFrame(nullptr, wxID_ANY, renderer, &host);
    int w = 0, h = 0;
    frame->GetSize(&w, &h);
    EXPECT_EQ(w, 700);
    EXPECT_EQ(h, 500);
}

// A maximised window is restored with its normal geometry kept: the size it has while
// maximised is never taken as the normal one, so restarts do not make it grow.
TEST_F(MainFrameWorld, MaximisedRestartKeepsTheNormalGeometry) {
    ZARVO_NEED_DISPLAY();
    TWinState& state = env->settings().windowState;
    state.isMax = true;
    state.hasDims = true;
    state.x = 40, state.y = 30, state.w = 640, state.h = 480;
    for (int start = 0; start < 2; ++start) {
        frame = new TMainFrame(nullptr, wxID_ANY, renderer, &host);
        frame->Show();
        dialogtest::pump(100);
        frame->SetSize(frame->GetSize().GetWidth() + 25, frame->GetSize().GetHeight() + 25);  // decorations
        dialogtest::pump(100);
        hub.flush();
        delete frame;
        frame = nullptr;
        EXPECT_TRUE(state.isMax) << start;
        EXPECT_EQ(state.w, 640) << start;
        EXPECT_EQ(state.h, 480) << start;
    }
}

// A vetoable close asks the window manager and is refused when it says no; a close that
// cannot be vetoed asks nothing.
TEST_F(MainFrameWorld, CloseRequestsAskTheWindowManagerOnlyWhenVetoable) {
    ZARVO_NEED_DISPLAY();
    frame = new TMainFrame(nullptr, wxID_ANY, renderer, &host);
    frame->Show();
    host.allowClose = false;
    frame->requestClose();
    dialogtest::pump(100);
    EXPECT_EQ(host.closeAsked, 1);
    EXPECT_EQ(mainFrame(), frame);
    EXPECT_NE(frame->canvas(), nullptr);

    frame->Close(true);  // forced: not vetoable
    EXPECT_EQ(host.closeAsked, 1);
    EXPECT_EQ(frame->canvas(), nullptr);
    dialogtest::pump(100);  // the toolkit deletes the frame when idle
    EXPECT_EQ(mainFrame(), nullptr);
    frame = nullptr;
}

// Cross-thread notifications reach subscribers through the frame's own event queue (the
// queue's wake-up queues an event to the frame, whose handler drains the hub); once the frame
// is gone nothing more is delivered. Posting from other threads is covered with the hub.
TEST_F(MainFrameWorld, CrossPostedNotificationsArriveThroughTheFrameUntilItGoes) {
    ZARVO_NEED_DISPLAY();
    struct Counter : TNotifyClient {
        void onNotify(TAppNotification*) override { ++n; }
        int n = 0;
    } counter;
    counter.subscribe(nkAnimationTick);
    frame = new TMainFrame(nullptr, wxID_ANY, renderer, &host);
    for (int i = 0; i < 100; ++i)
        onAniTimer();
    EXPECT_EQ(counter.n, 0);  // nothing is delivered inside the post
    for (int i = 0; i < 100 && counter.n < 100; ++i)
        dialogtest::pump(10);
    EXPECT_EQ(counter.n, 100);

    onAniTimer();  // queued, then the frame goes before its event is handled
    delete frame;
    frame = nullptr;
    onAniTimer();
    dialogtest::pump(50);
    EXPECT_EQ(counter.n, 100);
    EXPECT_EQ(hub.drainCrossThread(), 0);
}

// A playback tick's picture is painted as soon as the tick is handled, in the same turn of the
// event loop: waiting for the toolkit's next frame made each frame 10 to 20 ms longer under load.
TEST_F(MainFrameWorld, APlaybackTicksPictureIsPaintedWhenTheTickIsHandled) {
    ZARVO_NEED_DISPLAY();
    frame = new TMainFrame(nullptr, wxID_ANY, renderer, &host);
    frame->Show();
    dialogtest::pump(300);
    // As the animation does: the tick's frame event moves the model and the view asks for a redraw.
    struct MainFrameTickMover : TNotifyClient {
        TGLCanvas* canvas = nullptr;
        int ticks = 0;
        void onNotify(TAppNotification*) override {
            if (++ticks == 1)
                canvas->Refresh(false);
        }
    } mover;
    mover.canvas = frame->canvas();
    mover.subscribe(nkAnimationTick);
    // Other cross-thread notifications leave painting to the toolkit's frame.
    const int before = frame->canvas()->paintCount();
    hub.postCrossThread(std::make_unique<TAppNotification>(nkHiddenLines));
    frame->canvas()->Refresh(false);
    wxTheApp->ProcessPendingEvents();  // the frame's queued event only, no toolkit frame
    EXPECT_EQ(frame->canvas()->paintCount(), before);
    dialogtest::pump(100);
    const int settled = frame->canvas()->paintCount();
    EXPECT_GT(settled, before);
    onAniTimer();
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(mover.ticks, 1);
    EXPECT_GT(frame->canvas()->paintCount(), settled);
}

}  // namespace

namespace {

// The program's host: the canvas's input, drops and closing go to the window manager.
struct ManagerHost : TMainFrameHost {
    TEnvironmentManager& env;
    explicit ManagerHost(TEnvironmentManager& e) : env(e) {}
    bool canClose() override { return env.canClose(); }
    void pollBackgroundWork() override {}
    bool handleFiles(const TStringList& names, bool dropped) override { return env.handleFiles(names, dropped); }
    void processInput(TGuiMouseEvent& e) override { env.processInput(e); }
    void handleKey(TGuiInputEvent& key) override { env.handleKey(key); }
};

struct OpenedFiles : TEnvEditing {
    std::vector<std::string> opened;
    int sessionCount() const override { return 0; }
    bool currentHasSubfile() const override { return false; }
    void setScriptFile(const TString&) override {}
    void useByReference(const TStringList&) override {}
    bool openFile(const TString& name, int mode) override {
        opened.push_back(name.toUtf8() + ":" + std::to_string(mode));
        return true;
    }
};

}  // namespace

TEST_F(MainFrameWorld, TheCanvasHoldsTheDefaultLayoutAndADropOpensTheFile) {
    ZARVO_NEED_DISPLAY();
    OpenedFiles files;
    TEnvWindowLinks links;
    links.editing = &files;
    envManager.setWindowLinks(links);
    envManager.initLayouts();
    ManagerHost managerHost(envManager);
    frame = new TMainFrame(nullptr, wxID_ANY, renderer, &managerHost);
    frame->Show();
    frame->startOpenGL();
    dialogtest::pump(300);
    // The canvas's size reached the layout: the left column and the edit area fill it.
    const wxSize size = frame->canvas()->GetClientSize();
    ASSERT_EQ(envManager.windows().count(), 3);
    EXPECT_EQ(envManager.windows().at(0)->bounds(), TRect(0, size.y - 250, 275, 250));
    EXPECT_EQ(envManager.windows().at(2)->bounds(), TRect(275, 0, size.x - 275, size.y));
    EXPECT_EQ(envManager.editAreaRect(), TRect(275, 0, size.x - 275, size.y));

    // A dropped model opens through the one file-opening path; with no session, no question.
    auto* target = dynamic_cast<wxFileDropTarget*>(frame->canvas()->GetDropTarget());
    ASSERT_NE(target, nullptr);
    wxArrayString dropped;
    dropped.Add(wxS("/models/car.mpd"));
    EXPECT_TRUE(target->OnDropFiles(10, 10, dropped));
    EXPECT_EQ(files.opened, std::vector<std::string>{"\\models\\car.mpd:4"});
}
