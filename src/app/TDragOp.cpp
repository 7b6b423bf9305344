/*
 * Moves a drag's target; a null or unchanged one leaves the mouse capture alone.
 */
#include "app/TDragOp.h"

#include "app/TEnvironmentManager.h"

void TDragOp::setTarget(TGuiWidget* widget) {
    if (widget == target_)
        return;
    target_ = widget;
    if (widget)
        if (TEnvironmentManager* env = environmentManager())
            env->setCaptureWindow(widget);
}
