// The option submenus of the Preferences menu: LDraw, OpenGL, Animation and System, and the
// GUI Template menu with one entry per template folder.
//
// GUI thread only.
#pragma once

#include "app/TNotifyHub.h"
#include "gui/TGuiMenuBase.h"
#include "view/TMainMenus.h"

// "LDraw": every row at once.
class TPrefsMenu : public TActionListMenu {
public:
    explicit TPrefsMenu(TGuiMenuBase* parent);
};

class TOpenGLPrefsMenu : public TActionListMenu {
public:
    explicit TOpenGLPrefsMenu(TGuiMenuBase* parent);
};

class TAnimationPrefsMenu : public TActionListMenu {
public:
    explicit TAnimationPrefsMenu(TGuiMenuBase* parent);
};

class TSystemPrefsMenu : public TActionListMenu {
public:
    explicit TSystemPrefsMenu(TGuiMenuBase* parent);
};

// One GUI template: picking it makes it the template of the next start.
class TGuiTemplateMenuItem : public TGuiMenuChoice {
public:
    TGuiTemplateMenuItem(TGuiMenuBase* parent, const TString& templateName)
        : TGuiMenuChoice(parent), templateName_(templateName) {}
    TString getCaption() const override { return templateName_; }
    TString getHint() const override;
    bool closesMenu() const override { return false; }
    bool isCurrent() const override;
    void select() override;
    const TString& templateName() const { return templateName_; }

private:
    TString templateName_;
};

// "GUI Template": "envMan_reloadColors", a line and the folders of the GUI templates folder
// in natural order. The folder is listed once; a setting change only redraws the rows.
class TGuiTemplateMenu : public TRelayoutOnNotify<TGuiSubMenu> {
public:
    explicit TGuiTemplateMenu(TGuiMenuBase* parent);
    void fillChildren() override;
    int maxVisibleRows() const override;
};
