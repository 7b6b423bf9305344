#include "ldraw/model/TLDServices.h"

namespace {

std::atomic<TLDLibraryLink*> libraryLink{nullptr};
std::atomic<TLDDocUi*> docUi{nullptr};
TLDNumberSettings settings;
std::atomic<uint32_t> changeCounter{0};

}  // namespace

namespace ldservices {

TLDLibraryLink* library() { return libraryLink.load(std::memory_order_acquire); }
void setLibrary(TLDLibraryLink* link) { libraryLink.store(link, std::memory_order_release); }
TLDDocUi* ui() { return docUi.load(std::memory_order_acquire); }
void setUi(TLDDocUi* ui) { docUi.store(ui, std::memory_order_release); }
TLDNumberSettings& numberSettings() { return settings; }

uint32_t changeCount() { return changeCounter.load(std::memory_order_relaxed); }
void bumpChangeCount() { changeCounter.fetch_add(1, std::memory_order_relaxed); }

}  // namespace ldservices
