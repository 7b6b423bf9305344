// Every process-wide pointer of the program ("global slot") in one list, in the order start-up
// fills them: who fills it, with which setter, and the getter its readers use. Start-up and
// shutdown fill and clear the slots of the installed subsystems only through the functions
// below; the lifecycle fills its own four and the windows fill theirs.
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
//   renderer              glRenderer()                    installRenderer -> renderer
//   resources folder      resourcesFolder()               installRenderer -> resourcesFolder
//   documents' library    ldservices::library()           installLibrary -> library
//   document settings     ldservices::docSettings()       the library manager publishes its settings
//   main window           mainFrame()                     TMainFrame while it exists
//   splash window         splashWindow()                  TSplashDlg while it exists
//   open sessions         openSessions()                  installEdit -> setOpenSessions
//   editing manager       editManager() (edit)            installEdit -> setEditManager
//   menu-bar manager      menuBarManager() (gui)          installMenuBar -> setMenuBarManager
//   generators            ldservices::generators()        the generated-content layer, once it exists
//   groups                ldservices::groups()            the group manager, once it exists
//   part measure          ldservices::partMeasure()       installRenderer -> TSubFileMeasure
//   GUI colours           renderColor()                   installGuiTemplate (gui) -> renderColors().setSource
//   GUI template          guiTemplateManager() (gui)      installGuiTemplate (gui) -> setGuiTemplateManager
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
