// The render side of the document's change hook: installed as the render hook
// (ldservices::setRenderHook) while render list helpers exist, on the thread that made the
// first of them (the GUI thread). Every change it hears goes to every live helper, which marks
// what the change touches in its own lists (TLDSubFileRenderHelper::takeChange).
#pragma once

#include <vector>

#include "ldraw/model/TLDChangeHook.h"

class TLDSubFileRenderHelper;

class TRenderInvalidation : public TLDChangeHook {
public:
    // A helper made or going; the first installs the hook, the last removes it.
    static void attach(TLDSubFileRenderHelper* helper);
    static void detach(TLDSubFileRenderHelper* helper);

    void beforeChange(const TLDChange& change) override;
    void afterChange(const TLDChange& change) override;

private:
    std::vector<TLDSubFileRenderHelper*> helpers_;
};
