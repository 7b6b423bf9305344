// The hint of a snap meta line's hot object.
#include "view/THotObjects.h"

#include "foundation/TString.h"
#include "ldraw/model/TLDLineBase.h"
#include "render/TGuiMouseEvent.h"

void TSnapMetaHotObj::getHintText(TGuiMouseEvent& e) {
    e.cursor = 6;
    if (subId() != 0)
        return;
    e.hint = TString();
    if (TLDLineBase* line = targetLine())
        line->getDescription(e.hint);
    describeLine(e.hint, true);  // " at " and the position
}
