// The hot object of a snap meta line (kind 18): a line hot object whose hint names the meta
// kind before the line's position; a press selects the meta line and moving past the drag slop
// drags it like any selected line.
#pragma once

#include "view/THotObjects.h"

class TSnapMetaHotObj : public TLineHotObj {
public:
    using TLineHotObj::TLineHotObj;
    int kind() const override { return hkSnapMeta; }
    // Sub-id 0: the meta's own description, then the line description; other ids keep the text.
    void getHintText(TGuiMouseEvent& e) override;
};
