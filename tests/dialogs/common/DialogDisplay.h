// One wx application for the dialog tests, started on first use; tests that need it skip when
// no display can be opened.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

class wxDialog;
class wxWindow;

namespace dialogtest {

// False when no display could be opened.
bool displayReady();

#define ZARVO_NEED_DISPLAY()                                                                    \
    do {                                                                                        \
        if (!::dialogtest::displayReady())                                                      \
            GTEST_SKIP() << "no display could be opened (run under xvfb-run); skipping dialog test"; \
    } while (0)

// Once a modal dialog is up and drawn, hands it to act (which must end it); call right before
// the code that shows the dialog.
void whenModal(std::function<void(wxDialog*)> act);
// Presses a button the way a click does: its command event goes to the button.
void press(wxWindow* button);
// Sets a check box as a click would, with its event.
void tick(wxWindow* checkBox, bool on);

// Presses Escape in the dialog the way the keyboard does (the key reaches its char hook first).
void escape(wxWindow* dialog);
// Every shown control below the window has at least its best width, so that no text is cut, and
// lies inside its parent's client area.
void expectNothingCut(wxWindow* window);

// Lets pending events run for a while.
void pump(int milliseconds = 50);
// Writes a picture of the window's client area as a PNG file into the build folder. ctest runs
// every test in its own process; within one process a later picture may still show the first
// dialog's pixels (a virtual X server without a window manager).
bool screenshot(wxWindow* window, const std::string& fileName);

// The window that has the focus once the display granted it (a busy X server may take a
// moment). Dialogs of tests running in parallel on one display can take the focus away: then
// the dialog is not active and the wanted window is answered, as nothing can be seen.
wxWindow* focusAfterEvents(wxWindow* wanted);

}  // namespace dialogtest
