/*
 * Passes each value on to the setter of its slot, so the install functions need only one header.
 * No object is owned here: whoever fills a slot keeps the object alive and clears the slot when it
 * goes.
 */
#include "app/shell/TGlobalSlots.h"

#include "app/TEnvironmentManager.h"
#include "ldraw/meta/TScriptMetaLine.h"
#include "ldraw/model/TLDServices.h"
#include "render/gl/TGLRenderer.h"
#include "render/gl/TShader.h"

namespace globalslots {

void environmentManager(TEnvironmentManager* manager) { setEnvironmentManager(manager); }
void docUi(TLDDocUi* ui) { ldservices::setUi(ui); }
void docNotifier(TLDNotifier* notifier) { ldservices::setNotifier(notifier); }
void scriptNotifier(TScriptSourceNotifier* notifier) { TScriptMetaLine::setNotifier(notifier); }
void renderer(TGLRenderer* renderer) { setGlRenderer(renderer); }
void resourcesFolder(const TString& folder) { setResourcesFolder(folder); }
void library(TLDLibraryLink* library) { ldservices::setLibrary(library); }

}  // namespace globalslots
