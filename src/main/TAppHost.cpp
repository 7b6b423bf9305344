// What the main window, the renderer and a second start ask of the application: closing, the
// background work, files, input, drawing the OpenGL-drawn windows, messages.
#include <GL/gl.h>

#include "main/TApp.h"

#include <cstdio>

#include "app/TAppLifecycleFiles.h"
#include "app/TEnvironmentManager.h"
#include "app/shell/TMainFrame.h"
#include "edit/TEditManager.h"
#include "foundation/TLogManager.h"
#include "ldraw/library/LibraryPaths.h"
#include "ldraw/library/TLDrawManager.h"
#include "render/TDrawList.h"
#include "render/canvas/TGLCanvas.h"
#include "render/gl/TDrawListGL.h"
#include "render/gl/TGLRenderer.h"

// Passes what the main window, the renderer and a second start ask on to the environment manager,
// and files to be opened on to the edit manager or the library. A manager may be absent when a
// call comes, so the calls test for it and have an answer without it: closing is allowed, input is
// dropped, a redraw goes to the canvas itself. Names from a second start wait in pendingFiles_
// until started_ is set; later ones go straight to openFiles.
bool TApp::canClose() { return !environment_.manager || environment_.manager->canClose(); }

void TApp::pollBackgroundWork() {
    // The redraw is asked for only when processResults returns true, so a poll without news causes
    // no painting.
    if (library_.manager && library_.manager->initialised() && library_.manager->processResults())
        requestRedraw(-1);
}

bool TApp::handleFiles(const TStringList& names, bool dropped) {
    return environment_.manager && environment_.manager->handleFiles(names, dropped);
}

void TApp::processInput(TGuiMouseEvent& event) {
    if (environment_.manager)
        environment_.manager->processInput(event);
}

void TApp::handleKey(TGuiInputEvent& key) {
    if (environment_.manager)
        environment_.manager->handleKey(key);
}

void TApp::drawWindows() {
    TEnvironmentManager* env = environment_.manager.get();
    // The clear also runs without a manager, so the canvas has a background before there are
    // windows to draw.
    if (!env || env->frameRenderMethod() == frameMethodBasic) {
        // The background the OpenGL-drawn windows are laid on; kept frames keep theirs.
        glClearColor(0.27f, 0.29f, 0.33f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (!env || !renderer_.renderer)
        return;
    // Made at the first draw and kept for later ones; the reset must come before the windows add
    // to it again.
    if (!drawList_)
        drawList_ = std::make_unique<TDrawList>(TDrawIndexWidth::bits32);
    drawList_->reset();
    env->drawWindows(*drawList_);
    drawDrawList(*renderer_.renderer, *drawList_);
}

void TApp::requestRedraw(int window) {
    // Without the manager the window number is not used: the whole canvas is refreshed, and false
    // leaves out erasing its background.
    if (environment_.manager)
        environment_.manager->requestRedraw(window);
    else if (TMainFrame* frame = mainFrame(); frame && frame->canvas())
        frame->canvas()->Refresh(false);
}

void TApp::resetAllDisplayLists() {
    if (environment_.manager)
        environment_.manager->resetAllDisplayLists();
}

void TApp::raiseMainWindow() {
    if (TMainFrame* frame = mainFrame()) {
        // Restored before it is raised, since raising alone need not bring back a minimised
        // window.
        frame->Iconize(false);
        frame->Raise();
    }
}

void TApp::openFileFromIpc(const TString& fileName) {
    TStringList names;
    names.add(fileName);
    if (started_)
        openFiles(names);
    else
        pendingFiles_.add(fileName);
}

void TApp::showMessage(const TString& text) {
    if (environment_.manager)
        environment_.manager->showMessage(text, TString());
}

void TApp::reportFailure(const std::string& text) {
    // The error stream and the log come first and need no manager, so a failure leaves a trace
    // even when no message box can be shown.
    std::fprintf(stderr, "%s\n", text.c_str());
    logText(defaultLog(), logLevelWarning, text);
    if (environment_.manager)
        environment_.manager->showMessage(TString(text, true), TString());
}

void TApp::openFiles(const TStringList& names) {
    if (!library_.manager)
        return;
    for (int i = 0; i < names.count(); ++i) {
        const TString& name = names.at(i);
        const std::string shown = ldlib::shownPath(name);
        // Each name is judged by itself: if the second of three is missing, it is reported and the
        // first and third are still opened.
        if (const std::string problem = fileOpenProblem(name); !problem.empty()) {
            reportFailure(problem);  // a folder or a missing file never reaches the recent files
            continue;
        }
        logMessage(defaultLog(), logLevelProgress, "Loading \"%s\".", shown.c_str());
        if (TEditManager* edit = editManager())
            edit->openFile(name, ndAsk);
        else
            library_.manager->loadFileByPath(name, false, nullptr);
    }
}
