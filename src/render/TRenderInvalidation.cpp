/*
 * Keeps the live render helpers in one process-wide object and hands each finished document change
 * to them in the order they were attached. Changes act only after the write, so helpers see the
 * new state.
 */
#include "render/TRenderInvalidation.h"

#include <algorithm>

#include "ldraw/model/TLDServices.h"
#include "render/TRenderLists.h"

namespace {

TRenderInvalidation& instance() {
    static TRenderInvalidation hook;
    return hook;
}

}  // namespace

void TRenderInvalidation::attach(TLDSubFileRenderHelper* helper) {
    TRenderInvalidation& hook = instance();
    if (hook.helpers_.empty())
        ldservices::setRenderHook(&hook);
    hook.helpers_.push_back(helper);
}

void TRenderInvalidation::detach(TLDSubFileRenderHelper* helper) {
    TRenderInvalidation& hook = instance();
    auto it = std::find(hook.helpers_.begin(), hook.helpers_.end(), helper);
    if (it != hook.helpers_.end())
        hook.helpers_.erase(it);
    // A hook that someone else installed meanwhile is left in place.
    if (hook.helpers_.empty() && ldservices::renderHook() == &hook)
        ldservices::setRenderHook(nullptr);
}

void TRenderInvalidation::beforeChange(const TLDChange& change) {
    (void)change;  // the lists act once the write is done; nothing they hold is read before
}

void TRenderInvalidation::afterChange(const TLDChange& change) {
    // Making or destroying a helper inside takeChange would alter this vector during the loop.
    for (TLDSubFileRenderHelper* helper : helpers_)
        helper->takeChange(change);
}
