// Path part documents for the generator tests: the generators installed while the fixture
// lives, small donor parts read as library parts, and the hose text the tests start from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "generated/path/TGeneratorStartup.h"
#include "generated/path/TPathGenerator.h"
#include "ldraw/library/TLDrawColor.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TSubFileRenderPrep.h"

namespace pathtest {

// A donor 20 LDU high along Y (from -10 to 10), two triangles and an edge at each end.
inline const char* kDonor =
    "0 Test hose segment\n"
    "0 BFC CERTIFY CCW\n"
    "3 16 -4 -10 0 4 -10 0 4 10 0\n"
    "3 16 -4 -10 0 4 10 0 -4 10 0\n"
    "2 24 -4 -10 0 4 -10 0\n"
    "2 24 -4 10 0 4 10 0\n";

inline const char* kCap =
    "0 Test hose end\n"
    "0 BFC CERTIFY CCW\n"
    "3 16 -5 0 -5 5 0 -5 0 0 5\n";

// A straight path of the given length along -Y with one skin (extra skin lines may follow).
inline std::string straightHose(double length, const std::string& skins, const std::string& extra = "") {
    const std::string y = std::to_string(-length);
    return "0 Hose\n"
           "0 Name: hose.ldr\n"
           "0 Author: Tester\n"
           "0 !ZARVO CONTENT [type=path] [addFallBack=always]\n"
           "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [prevCPDist=10] [nextCPDist=10]\n"
           "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 " +
           y + " 0 1 0 0 0 1 0 0 0 1] [prevCPDist=10] [nextCPDist=10]\n" + skins + extra;
}

// Documents with real colour objects: the generator hands them to the mesh, which reads them.
class PathDocs : public zarvo_test::DocFixture {
public:
    TLDrawColor* getColor(int code) override {
        if (code == 16 || code < 0 || code >= 512)
            return nullptr;
        std::unique_ptr<TLDrawColor>& c = realColors_[code];
        if (!c) {
            c = std::make_unique<TLDrawColor>();
            c->setCode(uint32_t(code));
        }
        return c.get();
    }
    int colorCode(const TLDrawColor* color) override { return color ? int(color->code()) : 16; }

private:
    std::unique_ptr<TLDrawColor> realColors_[512];
};

class Fixture {
public:
    Fixture() {
        installGenerators();
        docs.load("\\lib\\parts\\seg.dat", kDonor, {2, true, nullptr, "seg.dat"});
        docs.load("\\lib\\parts\\end.dat", kCap, {2, true, nullptr, "end.dat"});
    }
    ~Fixture() { removeGenerators(); }

    TLDSubFile* load(const std::string& text, const std::string& path = "\\tmp\\hose.ldr") {
        return docs.load(path, text)->mainSubFile();
    }
    static TPathGenerator* generator(TLDSubFile* s) { return dynamic_cast<TPathGenerator*>(s->generator()); }
    // Prepares the part as a loading worker does.
    static bool prep(TLDSubFile* s) { return prepSubFileData(s, TRenderMeshSettings()); }

    PathDocs docs;
};

}  // namespace pathtest
