// Every process-wide pointer of the program ("global slot") in one list, in the order start-up
// fills them: who fills it, with which setter, and the getter its readers use. Each slot is
// filled by the install function (seam) named here, never by the object itself (a few clear
// theirs again when they go); the shell's installs use the functions below, the other subsystems' installs their own
// setters; the lifecycle fills its own four and the windows fill theirs.
//
//   slot                  getter                          filled by
//   log manager           logManager()                    TAppLifecycle (setLogManager)
//   default log           defaultLog()                    TAppLifecycle (setDefaultLog)
//   environment           appEnv()                        TAppLifecycle (setAppEnv)
//   notification hub      notifyHub()                     TAppLifecycle (setNotifyHub)
//   environment manager   environmentManager()            installEnvironment -> environmentManager
//   document questions    ldservices::ui()                installEnvironment -> docUi
//   document notices      ldservices::notifier()          installEnvironment -> docNotifier
//   script source notices TScriptMetaLine::notifier()     installEnvironment -> scriptNotifier
//   GUI template          guiTemplateManager() (gui)      installGuiTemplate (gui) -> setGuiTemplateManager
//   GUI colours           renderColor()                   installGuiTemplate (gui) -> renderColors().setSource
//   resource manager      resourceManager()               installResources -> setResourceManager
//   renderer              glRenderer()                    installRenderer -> renderer
//   resources folder      resourcesFolder()               installRenderer -> resourcesFolder
//   part measure          ldservices::partMeasure()       installRenderer -> ldservices::setPartMeasure
//   generators            ldservices::generators()        installGenerators (dialogs/generated, in the
//                                                         renderer's slot) -> ldservices::setGenerators
//   generated meshes      generatedPrep() (render)        installGenerators -> setGeneratedPrep
//   documents' library    ldservices::library()           installLibrary -> library
//   document settings     ldservices::docSettings()       the library manager publishes its settings
//   render invalidation   ldservices::renderHook()        TRenderInvalidation while a view's lists exist
//   colour bin            colorBin() (bins)               installColorBin (bins) -> setColorBin
//   part bin              partBin() (bins)                installPartBin (bins)
//   groups                ldservices::groups()            installEdit (edit) -> the group manager
//   group manager         groupManager() (edit)           installEdit (edit) -> setGroupManager
//   open sessions         openSessions()                  installEdit -> setOpenSessions
//   editing manager       editManager() (edit)            installEdit -> setEditManager
//   hot objects           hotObjFactory() (edit)          the editing area's views (TViewHotObjFactory)
//   structure dialogs     structureDialogs() (edit)       installStructureDialogs -> setStructureDialogs
//   menu-bar manager      menuBarManager() (gui)          installMenuBar -> setMenuBarManager
//   script manager        scriptManager() (script)        installScripting (dialogs/script) -> setScriptManager
//   macro manager         macroManager() (script)         installScripting (dialogs/script) -> setMacroManager
//   animation manager     animationManager() (script)     installAnimation (dialogs/script) -> setAnimationManager
//   animation timeline    animTimelineSource() (view)     installAnimation -> setAnimTimelineSource
//   main window           mainFrame()                     TMainFrame while it exists
//   splash window         splashWindow()                  TSplashDlg while it exists
#pragma once

#include "foundation/TString.h"

class TEnvironmentManager;
class TGLRenderer;
class TLDDocUi;
class TLDLibraryLink;
class TLDNotifier;
class TScriptSourceNotifier;

namespace globalslots {

// Null clears a slot.
void environmentManager(TEnvironmentManager* manager);
void docUi(TLDDocUi* ui);
void docNotifier(TLDNotifier* notifier);
void scriptNotifier(TScriptSourceNotifier* notifier);
void renderer(TGLRenderer* renderer);
void resourcesFolder(const TString& folder);
void library(TLDLibraryLink* library);

}  // namespace globalslots
