// Switches LC_NUMERIC to a locale whose decimal separator is ",", so tests can show that
// number texts do not depend on the process locale. Uses an installed German locale, or
// compiles one into a temporary folder with localedef when none is installed.
#pragma once

#include <clocale>
#include <cstdlib>
#include <string>

#include "support/TestSupport.h"

class CommaLocale {
public:
    CommaLocale() {
        const char* old = std::setlocale(LC_NUMERIC, nullptr);
        saved_ = old ? old : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
            if (std::setlocale(LC_NUMERIC, name) && isComma())
                return;
        static zarvo_test::TempDir dir;
        static bool built = std::system(("localedef -i de_DE -f UTF-8 " + dir.path() +
                                         "/de_DE.UTF-8 >/dev/null 2>&1").c_str()) == 0;
        if (!built)
            return;
        setenv("LOCPATH", dir.path().c_str(), 1);
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || !isComma())
            std::setlocale(LC_NUMERIC, saved_.c_str());
    }
    ~CommaLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // The comma locale is in force.
    bool active() const { return isComma(); }

private:
    static bool isComma() {
        const struct lconv* lc = std::localeconv();
        return lc && lc->decimal_point && std::string(lc->decimal_point) == ",";
    }
    std::string saved_;
};
