// The menus that select and change the selection (Select, Grouping with its grouping layer
// menu, Ghosting, Nesting exclusions, Selection info) and the view angle and split menus of the
// editing views.
//
// GUI thread only.
#pragma once

#include "app/TNotifyHub.h"
#include "gui/TGuiMenuBase.h"
#include "view/TMainMenus.h"

class TEditSelectMenu : public TActionListMenu {
public:
    explicit TEditSelectMenu(TGuiMenuBase* parent);
    // Its rows, for a popup holding the same entries.
    static const std::vector<const char*>& rowList();
};

// "Grouping": the grouping layer menu, a line and the grouping commands.
class TEditGroupingMenu : public TActionListMenu {
public:
    explicit TEditGroupingMenu(TGuiMenuBase* parent);
    void fillChildren() override;
    TGuiMenuBase* layerMenu = nullptr;
};

class TEditGhostingMenu : public TActionListMenu {
public:
    explicit TEditGhostingMenu(TGuiMenuBase* parent);
};

class TEditNestExclMenu : public TActionListMenu {
public:
    explicit TEditNestExclMenu(TGuiMenuBase* parent);
};

class TEditSelInfoMenu : public TActionListMenu {
public:
    explicit TEditSelInfoMenu(TGuiMenuBase* parent);
};

class TViewAngleMenu : public TActionListMenu {
public:
    explicit TViewAngleMenu(TGuiMenuBase* parent);
};

class TViewSplitMenu : public TActionListMenu {
public:
    explicit TViewSplitMenu(TGuiMenuBase* parent);
};

// One grouping layer of the current session (0 disables grouping); the active one is drawn in
// "menu_itemTextCur". Picking it keeps the window open.
class TGroupLayerItem : public TGuiMenuBase {
public:
    TGroupLayerItem(TGuiMenuBase* parent, int layer) : TGuiMenuBase(parent, mkGroupingLayer), layer_(layer) {}
    TString getCaption() const override;
    TString getHint() const override;
    bool isEnabled() const override;
    TDrawColor textColor() const override;
    bool closesMenu() const override { return false; }
    bool execute(TGuiMenuWindow* window) override;
    int layer() const { return layer_; }

private:
    int layer_;
};

// "Grouping layer": the layers 0 to 32, eight rows at a time; redrawn when the current session,
// its state or its active layer changes.
class TGroupingLayerMenu : public TRelayoutOnNotify<TGuiSubMenu> {
public:
    explicit TGroupingLayerMenu(TGuiMenuBase* parent);
    void fillChildren() override;
    int maxVisibleRows() const override { return 8; }
};
