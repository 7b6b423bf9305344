/*
 * Strips the leading program name from the log banner; a banner without it stays whole.
 */
#include "app/shell/TAppTexts.h"

#include <cstring>

#include "foundation/TLogManager.h"

std::string appVersionWithTag() {
    std::string banner(appVersionBanner());
    const char* const program = "Zarvo ";
    if (banner.compare(0, std::strlen(program), program) == 0)
        banner.erase(0, std::strlen(program));
    return banner;
}
