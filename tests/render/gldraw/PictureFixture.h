// The fixture library of the picture tests: a round brick of smoothed cylinders, a tile with a
// picture mapped on its top, and a model of them in several colours, one transparent.
#pragma once

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/image/TImageData.h"
#include "foundation/image/TPngEncoder.h"

namespace {

[[maybe_unused]] const char* const kColors =
    "0 !COLOUR Black CODE 0 VALUE #1B2A34 EDGE #000000\n"
    "0 !COLOUR Blue CODE 1 VALUE #0055BF EDGE #333333\n"
    "0 !COLOUR Red CODE 4 VALUE #C91A09 EDGE #333333\n"
    "0 !COLOUR Yellow CODE 14 VALUE #F2CD37 EDGE #333333\n"
    "0 !COLOUR White CODE 15 VALUE #FFFFFF EDGE #333333\n"
    "0 !COLOUR Main_Colour CODE 16 VALUE #7F7F7F EDGE #333333\n"
    "0 !COLOUR Edge_Colour CODE 24 VALUE #7F7F7F EDGE #333333\n"
    "0 !COLOUR Trans_Clear CODE 47 VALUE #FCFCFC EDGE #C3C3C3 ALPHA 128\n";

// A unit cylinder side of 16 segments (radius 1, y 0 to 1) with its conditional lines, and a
// disc: smoothing joins the sides, the disc keeps a hard edge against them.
std::string cylinder() {
    std::string out = "0 Cylinder\n0 BFC CERTIFY CCW\n";
    char line[256];
    const double step = 2 * 3.14159265358979 / 16;
    for (int i = 0; i < 16; ++i) {
        const double a0 = i * step, a1 = (i + 1) * step, a2 = (i + 2) * step, am = (i - 1) * step;
        std::snprintf(line, sizeof line, "4 16 %.4f 1 %.4f %.4f 1 %.4f %.4f 0 %.4f %.4f 0 %.4f\n", std::cos(a0),
                      std::sin(a0), std::cos(a1), std::sin(a1), std::cos(a1), std::sin(a1), std::cos(a0), std::sin(a0));
        out += line;
        std::snprintf(line, sizeof line, "5 24 %.4f 0 %.4f %.4f 1 %.4f %.4f 0 %.4f %.4f 0 %.4f\n", std::cos(a1),
                      std::sin(a1), std::cos(a1), std::sin(a1), std::cos(a0), std::sin(a0), std::cos(a2),
                      std::sin(a2));
        out += line;
        std::snprintf(line, sizeof line, "2 24 %.4f 0 %.4f %.4f 0 %.4f\n2 24 %.4f 1 %.4f %.4f 1 %.4f\n", std::cos(a0),
                      std::sin(a0), std::cos(a1), std::sin(a1), std::cos(a0), std::sin(a0), std::cos(a1), std::sin(a1));
        out += line;
        std::snprintf(line, sizeof line, "3 16 0 0 0 %.4f 0 %.4f %.4f 0 %.4f\n", std::cos(a0), std::sin(a0),
                      std::cos(a1), std::sin(a1));
        out += line;
        (void)am;
    }
    return out;
}

// A round brick: the cylinder scaled twice, one turned inside out, on a box with a stud.
[[maybe_unused]] const char* const kRound =
    "0 Round\n0 BFC CERTIFY CCW\n"
    "1 16 0 0 0 10 0 0 0 -24 0 0 0 10 cyl.dat\n"
    "0 BFC INVERTNEXT\n"
    "1 16 0 0 0 6 0 0 0 -24 0 0 0 6 cyl.dat\n"
    "1 16 0 -24 0 6 0 0 0 -4 0 0 0 6 cyl.dat\n"
    "4 16 -12 0 -12 12 0 -12 12 0 12 -12 0 12\n"
    "2 24 -12 0 -12 12 0 -12\n2 24 12 0 -12 12 0 12\n";

// A tile with a picture on its top, projected along x: red on the left, blue on the right.
[[maybe_unused]] const char* const kTile =
    "0 Tile\n0 BFC CERTIFY CCW\n"
    "4 16 -20 8 20 20 8 20 20 8 -20 -20 8 -20\n"
    "0 !TEXMAP START PLANAR -20 0 -20 20 0 -20 -20 0 20 tex.png\n"
    "4 16 -20 0 -20 20 0 -20 20 0 20 -20 0 20\n"
    "0 !TEXMAP END\n"
    "4 16 -20 0 -20 -20 8 -20 20 8 -20 20 0 -20\n"
    "4 16 20 0 20 20 8 20 -20 8 20 -20 0 20\n"
    "2 24 -20 0 -20 20 0 -20\n2 24 20 0 -20 20 0 20\n2 24 20 0 20 -20 0 20\n2 24 -20 0 20 -20 0 -20\n";

[[maybe_unused]] const char* const kModel =
    "0 Fixture\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 round.dat\n"
    "1 1 40 0 0 1 0 0 0 1 0 0 0 1 round.dat\n"
    "1 14 -40 0 10 0 0 1 0 1 0 -1 0 0 round.dat\n"
    "1 47 0 -40 0 1 0 0 0 1 0 0 0 1 round.dat\n"
    "1 15 0 8 30 1 0 0 0 1 0 0 0 1 tile.dat\n"
    "1 0 40 8 30 -1 0 0 0 1 0 0 0 1 tile.dat\n"
    "1 15 -40 8 40 1 0 0 0 -1 0 0 0 1 tile.dat\n";

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// LDConfig.ldr, p/cyl.dat, parts/round.dat, parts/tile.dat and its picture under folder.
bool writeFixtureLibrary(const std::string& folder, std::string& reason) {
    std::filesystem::create_directories(folder + "/parts/textures");
    std::filesystem::create_directories(folder + "/p");
    writeFile(folder + "/LDConfig.ldr", kColors);
    writeFile(folder + "/p/cyl.dat", cylinder());
    writeFile(folder + "/parts/round.dat", kRound);
    writeFile(folder + "/parts/tile.dat", kTile);
    TImageData picture;
    if (!picture.create(2, 1, false)) {
        reason = "no memory for the picture";
        return false;
    }
    picture.pixels()[0] = 255;  // red, then blue
    picture.pixels()[5] = 255;
    return writePngFile(picture, folder + "/parts/textures/tex.png", reason);
}

}  // namespace
