/*
 * Ties the animation manager to the rest of the program while it exists. The start step creates
 * and publishes the manager, then installs the menu links, timeline source, commands, view exports
 * and activity probe; the stop step takes them back before the manager is destroyed. The hooks
 * written here keep no manager pointer but ask animationManager() at each call, so they answer
 * empty or false when there is none. A second pair of steps joins the renderer, and separate init
 * and save steps subscribe to events and halt playback.
 */
#include "dialogs/script/TAnimationInstall.h"

#include <memory>

#include "app/TAnimationTicker.h"
#include "app/TAppEnv.h"
#include "app/TAppLifecycle.h"
#include "app/TEnvironmentManager.h"
#include "app/TScriptActivity.h"
#include "dialogs/script/TManagerSettingsParty.h"
#include "edit/TEditActions.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "foundation/TStringList.h"
#include "gui/TGuiTemplateManager.h"
#include "script/TAnimation.h"
#include "script/TAnimationManager.h"
#include "script/TScriptManager.h"
#include "view/TAnimTimelineCtrl.h"
#include "view/TEditWindowActions.h"
#include "view/TEditorView.h"

// The party can be built before any manager exists, because it asks animationManager() again at
// each settings exchange.
TAnimationParts::TAnimationParts()
    : party(std::make_unique<TManagerSettingsParty<TAnimationManager, animationManager>>()) {}
// Defined here, where TAnimationManager and TSettingsParty are complete types; the header only
// declares them, and unique_ptr needs the full type to delete its object.
TAnimationParts::~TAnimationParts() = default;

namespace {

// A named function because it serves twice: as part of the animation's activity probe, and alone
// as the probe the stop step leaves behind.
bool scriptsRunning() { return scriptManager() && scriptManager()->anyRunning(); }

// The handle in a menu entry may outlive its animation, so it is not dereferenced until alive()
// has confirmed it. The serial is checked along with it, since a later animation could sit at the
// same address. Null means that the entry is stale or that there is no manager.
TAnimation* entryAnimation(const TAnimationMenuEntry& entry) {
    TAnimationManager* m = animationManager();
    auto* a = static_cast<const TAnimation*>(entry.handle);
    return m && m->alive(a, entry.serial) ? const_cast<TAnimation*>(a) : nullptr;
}

class TimelineSource : public TAnimTimelineSource {
public:
    // Filled in stages: the session's flags, the manager's mode and speed, then the values of the
    // current animation. Where a stage is missing, the rest keeps the defaults of TTimelineState,
    // so the frame values count only when hasAnimation has been set.
    TTimelineState state() override {
        TTimelineState s;
        TEditManagerSession* session = currentEditSession();
        s.animationMode = session && session->intMode() == imAnimation;
        s.autoHide = session && session->viewOption(svoAniCtrlAutoHide) != 0;
        TAnimationManager* m = animationManager();
        if (!m)
            return s;
        s.mode = m->mode();
        s.speed = m->speed();
        TAnimation* a = m->getCurrentAnimation();
        if (!a)
            return s;
        s.hasAnimation = true;
        s.fps = a->fps();
        s.length = a->length();
        s.subFrameCount = a->subFrameCount();
        s.frame = a->frame();
        s.subFrame = a->subFrame();
        s.intervalFirst = a->intervalFirst();
        s.intervalLast = a->intervalLast();
        s.looped = a->looped();
        s.position = a->getPositionStr();
        return s;
    }
    // Like the two interval calls below, this answers false when no animation is current and
    // otherwise passes on the animation's own answer.
    bool seekIfActive(int frame, int subFrame) override {
        TAnimation* a = current();
        return a && a->seekIfActive(frame, subFrame);
    }
    bool setInterval(int first, int last) override {
        TAnimation* a = current();
        return a && a->setInterval(first, last);
    }
    bool moveInterval(int start) override {
        TAnimation* a = current();
        return a && a->moveInterval(start);
    }

private:
    static TAnimation* current() {
        TAnimationManager* m = animationManager();
        return m ? m->getCurrentAnimation() : nullptr;
    }
};

// Has no data of its own, so one object can serve whichever manager exists, and its address stays
// valid for as long as the timeline holds it.
TimelineSource timelineSource;

TAnimationMenuLinks menuLinks() {
    TAnimationMenuLinks links;
    links.list = [] {
        TAnimationManager* m = animationManager();
        return m ? m->menuEntries(currentEditSession()) : std::vector<TAnimationMenuEntry>();
    };
    links.listOf = [](const TString& path) {
        std::vector<TAnimationMenuEntry> out;
        TAnimationManager* m = animationManager();
        TScriptManager* scripts = scriptManager();
        // The index is -1 both for an unknown path and when there is no script manager, so the
        // test below also guards the envAt() calls.
        const int index = scripts ? scripts->indexOf(path) : -1;
        if (!m || index < 0 || !scripts->envAt(index)->isOpen())
            return out;
        TStringList names(true, true, false);
        m->listAnimationsOf(scripts->envAt(index), names);
        for (int i = 0; i < names.count(); ++i) {
            // Each name in the list carries its TAnimation as the attached object.
            auto* a = static_cast<TAnimation*>(names.objectAt(i));
            // The serial is stored for the later check in entryAnimation(); the last value is true
            // for an animation that belongs to no session.
            out.push_back({a->name(), a, a->serial(), TAnimationManager::sessionOf(a) == nullptr});
        }
        return out;
    };
    // Differs from makeCurrent only in the flag passed to setCurrentAnimation(). An animation
    // returned by entryAnimation() implies that a manager exists, so the second lookup needs no
    // test of its own.
    links.play = [](const TAnimationMenuEntry& entry) {
        TAnimation* a = entryAnimation(entry);
        return a && animationManager()->setCurrentAnimation(a, true);
    };
    links.isCurrent = [](const TAnimationMenuEntry& entry) {
        TAnimation* a = entryAnimation(entry);
        return a && animationManager()->getCurrentAnimation() == a;
    };
    links.makeCurrent = [](const TAnimationMenuEntry& entry) {
        TAnimation* a = entryAnimation(entry);
        return a && animationManager()->setCurrentAnimation(a, false);
    };
    // On false, out is left untouched.
    links.current = [](TCurrentAnimationInfo& out) {
        TAnimationManager* m = animationManager();
        TAnimation* a = m ? m->getCurrentAnimation() : nullptr;
        if (!a)
            return false;
        out.name = a->name();
        out.length = a->getLengthStr();
        out.fps = a->fps();
        return true;
    };
    return links;
}

}  // namespace

// Only registers steps; the manager is created when the lifecycle runs them. links.ticker must not
// be null, as it is dereferenced at once. The steps hold parts and the ticker by reference, so
// both have to live until the last step that uses them has run.
void installAnimation(TAppLifecycle& life, TAnimationParts& parts, const TAnimationLinks& links) {
    TAnimationTicker& ticker = *links.ticker;
    life.setManager(
        amAnimationManager,
        [&parts, &ticker] {
            // Created and published first, because the hooks installed after it reach the manager
            // through animationManager().
            parts.manager = std::make_unique<TAnimationManager>(managerActionRegistry(), makeTickerClock(ticker));
            setAnimationManager(parts.manager.get());
            setManagerSettingsParty(ssAnimationManager, parts.party.get());
            setAnimationMenuLinks(menuLinks());
            setAnimTimelineSource(&timelineSource);
            setAnimationCommands(animationSessionCommands());
            // The animation exports of the editing window.
            setViewExportCommand(vexAnimationPictures, [](TEditorView& view) {
                TAnimationManager* m = animationManager();
                return m && m->exportOpenGL(&view);
            });
            setViewExportCommand(vexAnimationPovRay, [](TEditorView& view) {
                TAnimationManager* m = animationManager();
                return m && m->exportPovRay(&view);
            });
            // "Apply camera state": the view keeps the animation's camera after playback.
            setViewExportCommand(vexAnimationCamera, [](TEditorView& view) {
                TAnimationManager* m = animationManager();
                // With no current animation, or one without cameras, the view is passed false.
                TAnimation* a = m ? m->getCurrentAnimation() : nullptr;
                return view.camera().applyAnimationCamera(a && a->cameraCount() > 0);
            });
            // The file monitor waits while a script runs or an animation plays.
            setScriptActivityProbe([] {
                TAnimationManager* m = animationManager();
                return scriptsRunning() || (m && m->playing());
            });
        },
        [&parts] {
            // The probe goes back to the scripts-only test, the same condition the scripting
            // start-up installs, instead of being cleared: scripts can run without an animation
            // manager.
            setScriptActivityProbe(scriptsRunning);
            setAnimationMenuLinks(TAnimationMenuLinks());
            setAnimTimelineSource(nullptr);
            setAnimationCommands(TAnimationCommands());
            setViewExportCommand(vexAnimationPictures, nullptr);
            setViewExportCommand(vexAnimationPovRay, nullptr);
            setViewExportCommand(vexAnimationCamera, nullptr);
            setManagerSettingsParty(ssAnimationManager, nullptr);
            // The global pointer is cleared before the object is destroyed, so a call arriving
            // during destruction finds null.
            setAnimationManager(nullptr);
            parts.manager.reset();
        });
    // The renderer measures presented frames while an animation plays.
    life.addToManager(
        amAnimationManager,
        [links] {
            // links is captured by copy, so the caller's structure may be gone by the time this
            // runs. When joinRenderer is unset or answers false, the timeline gets no pictures
            // either.
            if (!links.joinRenderer || !links.joinRenderer(
                    [] { return animationManager() && animationManager()->playing(); },
                    [] {
                        if (TAnimationManager* m = animationManager())
                            m->checkPlaybackSpeed();
                    }))
                return;
            // The timeline's buttons from the GUI template's "ani_" pictures.
            setAnimTimelineImages([texture = links.texture](const TString& name, int width, int height) -> TTexture* {
                TGuiTemplateManager* templates = guiTemplateManager();
                if (!templates || !texture)
                    return nullptr;
                // An empty path means there is no picture for this name, and the caller gets null.
                const TString path = templates->animationImagePath(name);
                return path.isEmpty() ? nullptr : texture(path, width, height);
            });
        },
        [links] {
            // Mirrors the join: without a renderer no picture source was installed, so there is
            // none to take back.
            if (!links.leaveRenderer || !links.leaveRenderer())
                return;
            setAnimTimelineImages(nullptr);
        });
    life.addInitStep([] {
        if (TAnimationManager* manager = animationManager())
            manager->subscribeEvents();
    });
    life.addSaveStep([] {
        if (TAnimationManager* manager = animationManager()) {
            // Play mode is stopped before the timer is switched off. The manager stays in place
            // here; destroying it is left to its stop step.
            manager->setPlayMode(pmStop, false);
            manager->setPlaybackTimer(false);
        }
    });
}
