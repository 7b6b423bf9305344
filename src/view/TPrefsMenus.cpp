/*
 * Fills the preference submenus from fixed lists of action names, and the template menu from the
 * folders on disk. A template row marks itself by reading the pending template name from the
 * environment's settings, and select hands a new name to setNextGuiTemplate. The menu subscribes
 * to nkEnvSettingChanged to follow such changes.
 */
#include "view/TPrefsMenus.h"

#include "app/TAppEnv.h"
#include "app/TEnvironmentManager.h"
#include "foundation/TNotifyKinds.h"
#include "foundation/TDirScanner.h"
#include "foundation/TNaturalStringList.h"

using namespace mainmenus;

TPrefsMenu::TPrefsMenu(TGuiMenuBase* parent)
    : TActionListMenu(parent, 27,
                      {"#Files", "ldraw_searchLocsDlg", "ldraw_configFilesDlg", "ldraw_templateLocsDlg",
                       "ldraw_flipReportMissing", "#Colors", "ldraw_flipCalcDither", "ldraw_flipCalcTrans",
                       "#Part prepping", "ldraw_flipBFC", "ldraw_toggleVertexProcessingMode", "ldraw_flipUseTextures",
                       "ldraw_flipIseShadowFiles", "#Edges", "ldraw_toggleEdges", "ldraw_toggleConEdges",
                       "ldraw_toggleConEdgesMethod", "ldraw_flipUseStaticEdgeCol", "#Rendering", "ldraw_flipLighting",
                       "ldraw_toggleTransMethod", "ldraw_flipDoTwoSidedTrans", "ldraw_toggleSelIndicationMethod",
                       "ldraw_toggleAAKind"},
                      0) {}

TOpenGLPrefsMenu::TOpenGLPrefsMenu(TGuiMenuBase* parent)
    : TActionListMenu(parent, 28,
                      {"renMan_flipUseVBO", "renMan_toggleFrameRenderMethod", "renMan_toggleMSAASampleCnt",
                       "renMan_flipGlobalHotTracking"}) {}

TAnimationPrefsMenu::TAnimationPrefsMenu(TGuiMenuBase* parent)
    : TActionListMenu(parent, 33, {"edit_animationDefFPS"}) {}

TSystemPrefsMenu::TSystemPrefsMenu(TGuiMenuBase* parent)
    : TActionListMenu(parent, 32, {"scriptMan_showConsole", "cfg_toggleLogLevel"}) {}

// ---- GUI templates

TString TGuiTemplateMenuItem::getHint() const {
    TString hint("Use the \"");
    hint += templateName_;
    hint += "\" template the next time Zarvo starts.";
    return hint;
}

// Compares with the template pending for the next start, not with the running one. Without an
// environment no row is current.
bool TGuiTemplateMenuItem::isCurrent() const {
    const TAppEnv* env = appEnv();
    return env && env->settings().nextGuiTemplateName == templateName_;
}

void TGuiTemplateMenuItem::select() {
    TAppEnv* env = appEnv();
    if (!env || !env->setNextGuiTemplate(templateName_))
        return;
    // Picking the running template still goes through setNextGuiTemplate above, so it can replace
    // an earlier pick: with A running and B pending, choosing A makes A pending again. No message
    // follows, because the next start looks like this one.
    if (env->settings().guiTemplateName == templateName_)
        return;
    if (TEnvironmentManager* manager = environmentManager()) {
        TString text("The \"");
        text += templateName_;
        text += "\" template will be used the next time you start Zarvo.";
        manager->showMessage(text, TString());
    }
}

TGuiTemplateMenu::TGuiTemplateMenu(TGuiMenuBase* parent) : TRelayoutOnNotify(parent, 41) { subscribe(nkEnvSettingChanged); }

void TGuiTemplateMenu::fillChildren() {
    addItem(this, "envMan_reloadColors");
    addLine(this);
    const TAppEnv* env = appEnv();
    // The reload row and the line are already in place, so a missing environment or an unset
    // folder still leaves a usable menu without template rows.
    if (!env || env->folders().guiDir.isEmpty())
        return;
    TDirScanner scanner;
    scanner.scan(env->folders().guiDir, false, true, false, false);
    // The file system lists folders in no particular order.
    TNaturalStringList names(false, true);
    for (int i = 0; i < scanner.count(); ++i)
        names.add(scanner[i]);
    // Rows are made in a second pass because the order is settled only when all names are in the
    // list.
    for (int i = 0; i < names.count(); ++i)
        addChild(new TGuiTemplateMenuItem(this, names[i]));
}

int TGuiTemplateMenu::maxVisibleRows() const { return allRows(const_cast<TGuiTemplateMenu*>(this)); }
