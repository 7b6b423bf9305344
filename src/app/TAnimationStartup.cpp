/*
 * Stops the ticker in a save step, which holds it by reference, so the ticker must outlive that
 * step.
 */
#include "app/TAnimationStartup.h"

#include "app/TAnimationTicker.h"
#include "app/TAppLifecycle.h"

void installAnimationClock(TAppLifecycle& life, TAnimationTicker& ticker) {
    life.addSaveStep([&ticker] { ticker.stop(); });
}
