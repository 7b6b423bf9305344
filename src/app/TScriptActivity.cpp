#include "app/TScriptActivity.h"

namespace {
std::function<bool()>& probeSlot() {
    static std::function<bool()> probe;
    return probe;
}
}  // namespace

void setScriptActivityProbe(std::function<bool()> probe) { probeSlot() = std::move(probe); }

bool scriptsOrAnimationsRunning() { return probeSlot() && probeSlot()(); }
