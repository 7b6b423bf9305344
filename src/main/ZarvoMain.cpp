// The program's entry: checks that there is a display to show the editor on, prefers GTK's
// X11 backend (OpenGL is loaded through GLX) and runs the application object.
#include <wx/app.h>

#include <cstdio>
#include <cstdlib>

#include "main/TApp.h"
#include "render/canvas/TGLCanvas.h"

int main(int argc, char** argv) {
    if (const int info = TApp::runInfoOptions(argc, argv); info >= 0)
        return info;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr,
                     "Zarvo needs an X display (or XWayland) and none is set (DISPLAY is empty). "
                     "Start it from a graphical session, or under xvfb-run for a virtual one.\n");
        return 1;
    }
    TGLCanvas::preferX11Backend();
    const int status = wxEntry(argc, argv);
    // A start that ended early (help, version, hand-over) says itself how it ended.
    return TApp::earlyExitStatus() >= 0 ? TApp::earlyExitStatus() : status;
}
