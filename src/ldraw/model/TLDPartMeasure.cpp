/*
 * Holds the installed measurer in an atomic pointer, so a thread that loads it sees what was
 * written before it was stored.
 */
#include "ldraw/model/TLDPartMeasure.h"

#include <atomic>

namespace {

std::atomic<TLDPartMeasure*> installed{nullptr};

}  // namespace

namespace ldservices {

TLDPartMeasure* partMeasure() { return installed.load(std::memory_order_acquire); }
void setPartMeasure(TLDPartMeasure* measure) { installed.store(measure, std::memory_order_release); }

}  // namespace ldservices
