#include "ldraw/model/TLDServices.h"

namespace {

std::atomic<TLDLibraryLink*> libraryLink{nullptr};
std::atomic<TLDDocUi*> docUi{nullptr};
TLDNumberSettings settings;
TLDEditSettings editing;
std::atomic<uint32_t> changeCounter{0};

}  // namespace

TLDEditSettings::TLDEditSettings() {
    defStepRotOri.setAxes({0.707, 0.354, -0.612}, {0, 0.866, 0.5}, {0.707, -0.354, 0.612});
}

namespace ldservices {

TLDLibraryLink* library() { return libraryLink.load(std::memory_order_acquire); }
void setLibrary(TLDLibraryLink* link) { libraryLink.store(link, std::memory_order_release); }
TLDDocUi* ui() { return docUi.load(std::memory_order_acquire); }
void setUi(TLDDocUi* ui) { docUi.store(ui, std::memory_order_release); }
TLDNumberSettings& numberSettings() { return settings; }
TLDEditSettings& editSettings() { return editing; }

uint32_t changeCount() { return changeCounter.load(std::memory_order_relaxed); }
void bumpChangeCount() { changeCounter.fetch_add(1, std::memory_order_relaxed); }

}  // namespace ldservices
