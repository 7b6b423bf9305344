// The font file the font tests draw with: DejaVu Sans as the system's font configuration finds
// it (fonts-dejavu-core). Tests that need it skip with a message when it is absent.
#pragma once

#include <string>

#include "render/font/platform/FontLookup.h"

namespace zarvo_test {

// Native path of DejaVuSans.ttf, or "" when the system has no DejaVu Sans.
inline std::string dejaVuSansFile() {
    static const std::string path = zplat::findFontFileForFamily("DejaVu Sans");
    return path;
}

}  // namespace zarvo_test

#define ZARVO_REQUIRE_DEJAVU()                                                                     \
    do {                                                                                           \
        if (zarvo_test::dejaVuSansFile().empty())                                                  \
            GTEST_SKIP() << "DejaVu Sans is not installed (package fonts-dejavu-core); skipping"; \
    } while (0)
