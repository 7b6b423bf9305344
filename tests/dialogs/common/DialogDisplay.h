// One wx application for the dialog tests, started on first use; tests that need it skip when
// no display can be opened.
#pragma once

#include <gtest/gtest.h>

#include <string>

class wxWindow;

namespace dialogtest {

// False when no display could be opened.
bool displayReady();

#define ZARVO_NEED_DISPLAY()                                                                    \
    do {                                                                                        \
        if (!::dialogtest::displayReady())                                                      \
            GTEST_SKIP() << "no display could be opened (run under xvfb-run); skipping dialog test"; \
    } while (0)

// Lets pending events run for a while.
void pump(int milliseconds = 50);
// Writes a picture of the window's client area as a PNG file into the build folder.
bool screenshot(wxWindow* window, const std::string& fileName);

}  // namespace dialogtest
