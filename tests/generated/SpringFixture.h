// Spring part documents for the generator tests: the generators and two small cap parts
// come from the path fixture; the spring text is made from its points and lines.
#pragma once

#include <string>

#include "PathFixture.h"
#include "generated/spring/TSpringGenerator.h"

namespace springtest {

// A spring along -Y from the origin to (0, -length, 0) with the given settings keys and lines.
inline std::string spring(double length, const std::string& keys, const std::string& lines) {
    char y[64];
    std::snprintf(y, sizeof y, "%g", -length);
    return "0 Spring\n"
           "0 Name: spring.ldr\n"
           "0 Author: Tester\n"
           "0 !ZARVO CONTENT [type=spring] [addFallBack=always]" +
           keys +
           "\n"
           "0 !ZARVO SPRING_POINT [group=start] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\n"
           "0 !ZARVO SPRING_POINT [group=end] [posOri=0 " +
           std::string(y) + " 0 1 0 0 0 1 0 0 0 1]\n" + lines;
}

inline TSpringGenerator* generator(TLDSubFile* s) { return dynamic_cast<TSpringGenerator*>(s->generator()); }

}  // namespace springtest
