// A popup menu of a panel or window: a menu of a group whose window opens beside the pointer
// when the widget is right-clicked (TGuiWidget::getContextMenu). The widget owns it.
#pragma once

#include "gui/TGuiMenuBase.h"

class TGuiContextMenu : public TGuiSubMenu {
public:
    explicit TGuiContextMenu(int group) : TGuiSubMenu(nullptr, group) {}
    // A menu that is a submenu elsewhere and a popup root where made without a parent.
    TGuiContextMenu(TGuiMenuBase* parent, int group) : TGuiSubMenu(parent, group) {}
};
