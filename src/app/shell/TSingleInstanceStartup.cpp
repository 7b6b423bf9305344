#include "app/shell/TSingleInstanceStartup.h"

#include "app/TAppEnv.h"
#include "app/TAppLifecycle.h"
#include "app/shell/TSingleInstance.h"

void installSingleInstance(TAppLifecycle& life, std::unique_ptr<TSingleInstance>& instance, TIpcRequestTarget& target) {
    life.setCheckSingleInstance([&life, &instance](TStringList& names) {
        instance = std::make_unique<TSingleInstance>(TIpcSetup::forUser(appEnv()->getSingleInstanceName()));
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
            instance->logNotes();
            instance->setRequestTarget(&target);
        }
    });
}
