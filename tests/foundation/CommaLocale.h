// Switches LC_NUMERIC to a locale whose decimal separator is ",", so tests can show that
// number texts do not depend on the process locale. Uses an installed German or French locale,
// or compiles a small one (comma decimal separator, the rest copied from POSIX) into a
// temporary folder with localedef when none is installed.
#pragma once

#include <clocale>
#include <cstdlib>
#include <fstream>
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
        static const bool written = writeDefinition(dir.file("comma.def"));
        // localedef answers 1 for the categories left undefined; the locale is made all the same.
        static const int made = written ? std::system(("localedef -i " + dir.file("comma.def") + " -f ANSI_X3.4-1968 " +
                                                       dir.file("zz_ZZ") + " >/dev/null 2>&1")
                                                          .c_str())
                                        : -1;
        (void)made;
        setenv("LOCPATH", dir.path().c_str(), 1);
        if (!std::setlocale(LC_NUMERIC, "zz_ZZ") || !isComma())
            std::setlocale(LC_NUMERIC, saved_.c_str());
    }
    ~CommaLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // The comma locale is in force.
    bool active() const { return isComma(); }

private:
    static bool writeDefinition(const std::string& path) {
        std::ofstream out(path);
        out << "comment_char %\nescape_char /\n";
        for (const char* category : {"LC_CTYPE", "LC_COLLATE", "LC_TIME", "LC_MONETARY", "LC_MESSAGES"})
            out << category << "\ncopy \"POSIX\"\nEND " << category << "\n";
        out << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\ngrouping 3;3\nEND LC_NUMERIC\n";
        return bool(out);
    }
    static bool isComma() {
        const struct lconv* lc = std::localeconv();
        return lc && lc->decimal_point && std::string(lc->decimal_point) == ",";
    }
    std::string saved_;
};
