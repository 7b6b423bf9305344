/*
 * Hooks the single-instance check into the life cycle as three callbacks: one decides whether the
 * start goes on, one releases, one connects log and target. They hold references, so instance,
 * target and life must outlive them.
 */
#include "app/shell/TSingleInstanceStartup.h"

#include <cstdlib>

#include "app/TAppEnv.h"
#include "app/TIpcNames.h"
#include "app/TAppLifecycle.h"
#include "app/shell/TSingleInstance.h"

void installSingleInstance(TAppLifecycle& life, std::unique_ptr<TSingleInstance>& instance, TIpcRequestTarget& target) {
    life.setCheckSingleInstance([&life, &instance](TStringList& names) {
        // getenv gives null without a display, so an empty text takes its place.
        const char* display = std::getenv("DISPLAY");
        const TString idPart = ipcSessionIdPart(appEnv()->getSingleInstanceName(), display ? display : "",
                                                appEnv()->folders().cfgDir.toUtf8());
        instance = std::make_unique<TSingleInstance>(TIpcSetup::forUser(idPart));
        switch (instance->checkSingleInstance(names)) {
            case TInstanceCheck::first: return true;
            case TInstanceCheck::handedOver: return false;
            case TInstanceCheck::unreachable:
                life.showStartupError(instance->problem());
                return false;
        }
        return false;
    });
    life.setReleaseSingleInstance([&instance] {
        if (instance)
            instance->release();
    });
    life.addInitStep([&instance, &target] {
        if (instance) {
            // The check's notes come first, as setting the target delivers held requests, which
            // write log lines too.
            instance->logNotes();
            instance->setRequestTarget(&target);
        }
    });
}
