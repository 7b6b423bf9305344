/*
 * Owns the colours, finds them by code and fills them from definition lines or by calculation.
 * colors_ holds the entries and is sorted only when order is needed, while byCode_ leads to the
 * entry last inserted for a code; insertColor updates both. mutex_ guards this state: findColor,
 * insertColor and sortColors expect it held and do not take it, since one thread must not lock a
 * std::mutex twice. loadColorDefs permits redefinition, loads the files, forbids it again and then
 * calculates colours for the gaps.
 */
#include "ldraw/library/TLDColorTable.h"

#include <algorithm>

#include "foundation/TLogManager.h"
#include "foundation/TStringList.h"
#include "ldraw/library/TLDrawColor.h"
#include "ldraw/meta/TColorDefMetaLine.h"

TLDColorTable::TLDColorTable(TLDColorTableHost* host) : host_(host) {
    auto inherited = std::make_unique<TLDrawColor>();
    // Code 16 is LDraw's main colour, which stands for the colour inherited from the referring
    // line. It is present from the start as the current one.
    inherited->setCode(16);
    std::lock_guard<std::mutex> lock(mutex_);
    current_ = insertColor(std::move(inherited));
}

TLDColorTable::~TLDColorTable() { clearColors(); }

void TLDColorTable::sortColors() {
    if (sorted_)
        return;
    // Equal codes go newest first: of two entries with code 4 and serials 2 and 9, serial 9 leads.
    // std::sort does not preserve the order of equals, so the serial has to decide.
    std::sort(colors_.begin(), colors_.end(), [](const Slot& a, const Slot& b) {
        const uint32_t ca = a.color->code(), cb = b.color->code();
        return ca < cb || (ca == cb && a.serial > b.serial);
    });
    sorted_ = true;
}

TLDrawColor* TLDColorTable::getColor(uint32_t code, bool create) {
    std::lock_guard<std::mutex> lock(mutex_);
    return findColor(code, create);
}

// Needs no sorting, as the map does not depend on the order of colors_. With create, an unknown
// code gets a new colour that has only its code set. The host is told while the lock is held, so
// postColorsChanged must not call back into a locking method on the same thread.
TLDrawColor* TLDColorTable::findColor(uint32_t code, bool create) {
    const auto found = byCode_.find(code);
    if (found != byCode_.end())
        return found->second;
    if (!create)
        return nullptr;
    auto made = std::make_unique<TLDrawColor>();
    made->setCode(code);
    TLDrawColor* color = insertColor(std::move(made));
    if (host_)
        host_->postColorsChanged();
    return color;
}

TLDrawColor* TLDColorTable::insertColor(std::unique_ptr<TLDrawColor> color) {
    TLDrawColor* raw = color.get();
    const uint32_t code = raw->code();
    // Appending keeps the order only for a code above the last one: after 5, code 7 leaves sorted_
    // alone, while 3 or another 5 clears it, since the newer 5 belongs first.
    if (!colors_.empty() && colors_.back().color->code() >= code)
        sorted_ = false;
    colors_.push_back(Slot{std::move(color), nextSerial_++});
    // An older entry with this code stays in colors_, so pointers to it remain valid, but lookups
    // now find the new one.
    byCode_[code] = raw;
    return raw;
}

TLDrawColor* TLDColorTable::registerMaterial(const TColorDefMetaLine& line, bool& registered, TLogSink* log) {
    registered = false;
    const uint32_t code = static_cast<uint32_t>(line.code);
    TLDrawColor* existing = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        existing = findColor(code, false);
        if (!existing) {
            auto made = std::make_unique<TLDrawColor>();
            made->setFromDef(line);
            ++addedCount_;
            registered = true;
            return insertColor(std::move(made));
        }
        // The definition is written into the existing object, so pointers already handed out show
        // the new material.
        if (existing->kind() == ckMissing || allowRedefinition_) {
            existing->setFromDef(line);
            ++updatedCount_;
            registered = true;
            return existing;
        }
    }
    // The warning goes out after the lock is released; the colour stays as it was.
    logIf(log, logLevelWarning, "LDraw manager | material for code %i already registered, ignoring redefinition.",
          line.code);
    return existing;
}

void TLDColorTable::loadColorDefs(TLogSink* log) {
    logIf(log, logLevelProgress, "Loading color definition files.");
    TStringList specs;
    if (host_)
        host_->getColorDefSpecs(specs);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stays set for all files, so a later file can override colours of an earlier one.
        allowRedefinition_ = true;
    }
    for (int i = 0; host_ && i < specs.count(); ++i) {
        {
            // The counts restart for each file, so the message below reports that file alone.
            std::lock_guard<std::mutex> lock(mutex_);
            addedCount_ = 0;
            updatedCount_ = 0;
        }
        // The file loads on the pool meanwhile; its lines take the lock as they register.
        if (!host_->openColorDefFile(specs[i], log))
            continue;
        int added = 0, updated = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            added = addedCount_;
            updated = updatedCount_;
        }
        logIf(log, logLevelProgress, "Added %i colors, updated %i.", added, updated);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        allowRedefinition_ = false;
    }

    // Calculation comes after the files, so that a material they define wins over a calculated
    // one.
    if (host_ && host_->calcMissingDitheredMaterial()) {
        const int made = addCalculatedDithered();
        logIf(log, logLevelProgress, "Added %i calculated dithered colors.", made);
    }
    if (host_ && host_->calcMissingTransMaterial()) {
        const int made = addCalculatedTransparent();
        logIf(log, logLevelProgress, "Added %i calculated transparent colors.", made);
    }
    logIf(log, logLevelProgress, "Done loading color definition files, there are now %i colors available.",
          colorCount());
}

// Fills an existing colour in place, which keeps pointers to it valid, or makes a new one when
// placeholder is null. fill has to set the code, because insertColor reads it back from the
// colour.
template <class Fill>
void TLDColorTable::makeCalculated(TLDrawColor* placeholder, Fill fill) {
    if (placeholder) {
        fill(*placeholder);
        return;
    }
    auto made = std::make_unique<TLDrawColor>();
    fill(*made);
    insertColor(std::move(made));
}

// Holds the lock over the whole range, both ends included, so make may use only the helpers that
// do not lock. Codes that have a material are skipped, and a false from make leaves the gap
// uncounted.
template <class Make>
int TLDColorTable::makeCalculatedRange(uint32_t first, uint32_t last, Make make) {
    std::lock_guard<std::mutex> lock(mutex_);
    int made = 0;
    for (uint32_t c = first; c <= last; ++c) {
        TLDrawColor* present = findColor(c, false);
        if (present && present->kind() != ckMissing)
            continue;
        if (make(c, present))
            ++made;
    }
    return made;
}

int TLDColorTable::addCalculatedDithered() {
    return makeCalculatedRange(256, 511, [&](uint32_t c, TLDrawColor* present) {
        // Code 293 mixes colours 2 and 5: (293 - 256) / 16 = 2 and 293 % 16 = 5. The remainder
        // needs no subtraction because 256 is a multiple of 16.
        const TLDrawColor* first = findColor((c - 256) / 16, false);
        const TLDrawColor* second = findColor(c % 16, false);
        if (!first || !second)
            return false;
        makeCalculated(present, [&](TLDrawColor& color) { color.makeDithered(c, *first, *second); });
        return true;
    });
}

int TLDColorTable::addCalculatedTransparent() {
    return makeCalculatedRange(32, 63, [&](uint32_t c, TLDrawColor* present) {
        // Codes 32 to 63 take their base from 0 to 31, so 36 is calculated from 4; without a base
        // the code stays as it is.
        const TLDrawColor* base = findColor(c - 32, false);
        if (!base)
            return false;
        makeCalculated(present, [&](TLDrawColor& color) { color.makeAutoTrans(c, *base); });
        return true;
    });
}

// Deletes the colours, so pointers handed out before become invalid. current_ is one of them and
// turns null; code 16 is not inserted again here.
void TLDColorTable::clearColors() {
    std::lock_guard<std::mutex> lock(mutex_);
    colors_.clear();
    byCode_.clear();
    sorted_ = true;
    current_ = nullptr;
}

TLDrawColor* TLDColorTable::getCurMainColor() {
    std::lock_guard<std::mutex> lock(mutex_);
    return current_;
}

int TLDColorTable::curColorIndex() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!current_)
        return -1;
    // The binary search below needs ascending codes.
    sortColors();
    const uint32_t code = current_->code();
    auto at = std::lower_bound(colors_.begin(), colors_.end(), code,
                               [](const Slot& s, uint32_t k) { return s.color->code() < k; });
    // Several entries can share the code, so the run is walked until the pointer matches. With
    // codes 4, 16, 16 and the older 16 current, the search starts at 1 and the answer is 2.
    for (; at != colors_.end() && at->color->code() == code; ++at)
        if (at->color.get() == current_)
            return int(at - colors_.begin());
    return -1;
}

int TLDColorTable::colorCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return int(colors_.size());
}

void TLDColorTable::collectColors(std::vector<TLDrawColor*>& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    out.clear();
    // Sorting moves the slots but not the colours they point to. The caller gets them by ascending
    // code, and the table still owns them.
    sortColors();
    out.reserve(colors_.size());
    for (const Slot& c : colors_)
        out.push_back(c.color.get());
}
