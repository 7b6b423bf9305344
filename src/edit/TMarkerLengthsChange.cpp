/*
 * Writes six marker lengths forwards for apply and backwards for revert, both through one setter
 * that works under the file's change scope when the marker belongs to a file.
 */
#include "edit/TMarkerLengthsChange.h"

#include <algorithm>
#include <optional>

#include "ldraw/meta/TMarkerMetaLine.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"

TMarkerLengthsMutation::TMarkerLengthsMutation(TMarkerMetaLine* marker, const int oldLengths[6],
                                               const int newLengths[6])
    : TLineItem(marker) {
    std::copy(oldLengths, oldLengths + 6, old_);
    std::copy(newLengths, newLengths + 6, new_);
}

bool TMarkerLengthsMutation::set(const int lengths[6]) {
    auto* marker = static_cast<TMarkerMetaLine*>(line_);
    std::optional<TLDChangeApplyScope> scope;
    if (marker->getFile())
        scope.emplace(*marker->getFile());
    bool any = false;
    // The call stands left of the || so that later lengths are still written once one has changed.
    for (int d = 0; d < 6; ++d)
        any = marker->setLength(d, lengths[d]) || any;
    return any;
}

void TMarkerLengthsMutation::apply() { set(new_); }

bool TMarkerLengthsMutation::revert() {
    const bool any = set(old_);
    restoreState();
    return any;
}
