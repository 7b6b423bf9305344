/*
 * Splits and merges the panes of the editing area and shows one window full size. The area is a
 * tree of TViewLayout nodes whose leaves hold the windows; each operation starts at
 * env.editArea(), changes the tree and then sets rectangles again so that the windows follow.
 * Splitting and merging are refused while a window is shown full size, a state that
 * swapEditAreaFullScreen() turns on and off.
 */
#include "view/TEditAreaSplits.h"

#include <vector>

#include "app/TEnvironmentManager.h"
#include "app/TViewLayout.h"
#include "edit/TEditManager.h"
#include "view/TEditWindow.h"
#include "view/TEditorView.h"

namespace {

// The anchor, when the area is laid out and not showing one window full size.
TViewLayout* usableAnchor(TEnvironmentManager& env, TEditWindow* current) {
    TViewLayout* anchor = env.editArea();
    if (!current || !anchor || anchor->fullWindow())
        return nullptr;
    return anchor;
}

void layOutAgain(TEnvironmentManager& env, TViewLayout& node) {
    node.setRect(node.rect(), env.clientHeight(), true, true, false);
}

// Every pane placed again, also those whose rectangles did not change (their windows may have
// been shown full size).
void layOutTree(TEnvironmentManager& env, TViewLayout& node) {
    node.setRect(node.rect(), env.clientHeight(), true, false, false);
    for (int i = 0; i < node.childCount(); ++i)
        layOutTree(env, *node.child(i));
}

int editWindowCount(const TEnvironmentManager& env) {
    int count = 0;
    for (TGuiWidget* w : env.windows())
        if (dynamic_cast<TEditWindow*>(w))
            ++count;
    return count;
}

}  // namespace

// Searches depth first. A null node is accepted, so callers can pass on the result of
// usableAnchor() unchecked.
TViewLayout* findEditPane(TViewLayout* node, const TEditWindow* window) {
    if (!node || !window)
        return nullptr;
    if (node->kind() == layoutLeaf)
        return node->window() == window ? node : nullptr;
    for (int i = 0; i < node->childCount(); ++i)
        if (TViewLayout* found = findEditPane(node->child(i), window))
            return found;
    return nullptr;
}

bool splitEditArea(TEnvironmentManager& env, TEditWindow* current, int kind) {
    TViewLayout* anchor = usableAnchor(env, current);
    TViewLayout* pane = findEditPane(anchor, current);
    if (!pane || !pane->split(kind))
        return false;
    // The new panes get their windows first, as both the layout and the collecting below work on
    // them.
    env.ensureEditWindows(pane);
    layOutAgain(env, *pane);
    std::vector<TGuiWidget*> others;
    pane->collectWindows(others, current);
    // Under "last" the new panes start with the modes of the pane they came from.
    TEditManager* manager = editManager();
    // Without an editing manager the modes are copied as under "last".
    const bool useLast = !manager || manager->settings().newSesOptionsInitKind == 0;
    for (TGuiWidget* w : others) {
        auto* win = dynamic_cast<TEditWindow*>(w);
        if (!win)
            continue;
        win->syncView(current);
        TEditorView* from = current->currentView();
        TEditorView* to = win->currentView();
        // A view whose modes were already changed keeps them, and a view is not copied onto
        // itself.
        if (useLast && from && to && to != from && to->state().stateOrigin() != TViewStateOrigin::changed) {
            to->state().copyFrom(from->state());
            to->state().setStateOrigin(TViewStateOrigin::copied);
        }
    }
    return true;
}

bool unsplitEditArea(TEnvironmentManager& env, TEditWindow* current, bool all) {
    TViewLayout* anchor = usableAnchor(env, current);
    TViewLayout* pane = findEditPane(anchor, current);
    // When the window's pane is the anchor itself, the area is not split and there is nothing to
    // merge.
    if (!pane || pane == anchor)
        return false;
    // Merging into the parent closes everything else below it. With A beside a split of B and C,
    // merging from B closes only C, while merging from A closes both B and C.
    TViewLayout* node = all ? anchor : pane->parent();
    if (!node)
        return false;
    std::vector<TGuiWidget*> others;
    // The windows are collected while the tree still holds them, and deleted only after the node
    // has been cleared and given the current window.
    node->collectWindows(others, current);
    node->clear();
    node->setWindow(current);
    node->setFullWindow(nullptr);
    node->setSplitLimits(0, 0, 0, 0);
    for (TGuiWidget* w : others)
        env.deleteWindow(w);
    layOutAgain(env, *node);
    return true;
}

bool swapEditAreaFullScreen(TEnvironmentManager& env, TEditWindow* current) {
    TViewLayout* anchor = env.editArea();
    if (!current || !anchor || editWindowCount(env) < 2)
        return false;
    // An undivided area has no other pane to cover, so its full-size window is left as it is.
    if (anchor->kind() != layoutLeaf)
        anchor->setFullWindow(anchor->fullWindow() ? nullptr : current);
    // On the way back every pane is placed again, not just the anchor.
    if (!anchor->fullWindow())
        layOutTree(env, *anchor);
    layOutAgain(env, *anchor);
    if (TGuiWidget* full = anchor->fullWindow()) {
        // Over the other panes, which keep their places for the way back.
        env.bringToFront(full);
        full->invalidate();
    } else
        anchor->invalidateAll();
    return true;
}
