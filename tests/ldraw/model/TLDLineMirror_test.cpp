#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "ldraw/meta/TMirrorInfoMetaLine.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/MatrixNear.h"

namespace {

using zarvo_test::DocFixture;
using zarvo_test::matrixNear;

TLDMirrorParams params(int axis, bool rotate, bool position, bool substitute, bool inclModels = false) {
    TLDMirrorParams p;
    p.axis = axis;
    p.switches[0] = rotate;
    p.switches[1] = position;
    p.switches[2] = substitute;
    p.switches[3] = inclModels;
    return p;
}

TMatrix placement(const char* ldraw) {
    double v[12];
    std::sscanf(ldraw, "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]);
    TMatrix m;
    m.set(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
    return m;
}

// Every line kind: a line with a placement and nothing referenced mirrors with the default
// information (flip along X in its own space, so a plain placement keeps its orientation) and
// its position is reflected; every other line refuses and leaves the matrix alone.
TEST(TLDLineMirror, EveryLineKindMirrorsItsPlacementOrRefuses) {
    TLDFile file(TString("\\tmp\\model.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDSubFile* s = file.mainSubFile();
    const TPoint3 origin;
    int mirrored = 0, refused = 0;
    for (int k = 0; k < lkCount; ++k) {
        std::unique_ptr<TLDLineBase> line(newLDLine(TLDLineKind(k), s));
        if (!line)
            continue;
        SCOPED_TRACE(lineKindNames[k]);
        const TMatrix start = placement("10 2 3 1 0 0 0 1 0 0 0 1");
        TMatrix m = start;
        TLDSubFile* counterpart = s;
        const bool ok = line->mirror(params(1, true, true, true), m, counterpart, &origin);
        EXPECT_EQ(counterpart, nullptr) << "nothing stands in for a line without a part";
        EXPECT_EQ(ok, line->hasMatrix());
        if (ok) {
            EXPECT_TRUE(matrixNear(m, placement("-10 2 3 1 0 0 0 1 0 0 0 1")));
            ++mirrored;
        } else {
            EXPECT_TRUE(matrixNear(m, start));
            ++refused;
        }
        // Another axis, or no step asked: refused, untouched.
        m = start;
        EXPECT_FALSE(line->mirror(params(0, true, true, true), m, counterpart, &origin));
        EXPECT_FALSE(line->mirror(params(2, false, false, false), m, counterpart, &origin));
        EXPECT_TRUE(matrixNear(m, start));
    }
    EXPECT_GT(mirrored, 0);
    EXPECT_GT(refused, 0);
}

// References through the mirror information of the part they place.
TEST(TLDLineMirror, ReferencesFollowTheirPartsMirrorInformation) {
    DocFixture docs;
    docs.load("\\lib\\parts\\wing left.dat", "0 Wing Left\n", {2, true});
    TLDSubFile* right = docs.load("\\lib\\parts\\wing right.dat", "0 Wing Right\n", {2, true})->mainSubFile();
    docs.load("\\lib\\parts\\flipy.dat", "0 Y\n0 !ZARVO MIRROR_INFO [baseFlip=Y]\n", {2, true});
    docs.load("\\lib\\parts\\centred.dat", "0 C\n0 !ZARVO MIRROR_INFO [posCor=5 0 0]\n", {2, true});
    docs.load("\\lib\\parts\\plain.dat", "0 P\n0 !ZARVO MIRROR_INFO [baseFlip=none] [counterPart=wing right.dat]\n",
              {2, true});
    docs.load("\\tmp\\sub.ldr", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 plain.dat\n");
    TLDFile* model = docs.load("\\tmp\\m.ldr", "1 16 10 0 0 1 0 0 0 1 0 0 0 1 wing left.dat\n"
                                               "1 16 10 0 0 1 0 0 0 1 0 0 0 1 flipy.dat\n"
                                               "1 16 10 0 0 1 0 0 0 1 0 0 0 1 centred.dat\n"
                                               "1 16 10 0 0 1 0 0 0 1 0 0 0 1 plain.dat\n"
                                               "1 16 10 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n");
    TLDSubFile* s = model->mainSubFile();
    const TPoint3 origin;
    struct Case {
        const char* name;
        int line;
        TLDMirrorParams params;
        bool ok;
        const char* result;  // LDraw order; empty when refused
        bool swapped;        // the counterpart is "wing right.dat"
    };
    const Case cases[] = {
        // Flipped along X in its own space and along X in the model: the orientation stays;
        // reflected about the origin; "left" in the name gives the right one.
        {"auto counterpart", 0, params(1, true, true, true), true, "-10 0 0 1 0 0 0 1 0 0 0 1", true},
        {"rotate only", 0, params(1, true, false, false), true, "10 0 0 1 0 0 0 1 0 0 0 1", false},
        // Its own flip along Y, the model's along X: turned half about Z.
        {"base flip Y", 1, params(1, true, true, false), true, "-10 0 0 -1 0 0 0 -1 0 0 0 1", false},
        // Its centre (15 0 0 placed) is reflected to -15: the part's origin goes to -20.
        {"centre kept", 2, params(1, true, true, false), true, "-20 0 0 1 0 0 0 1 0 0 0 1", false},
        // No base flip: the orientation stays; the static counterpart.
        {"no flip, static", 3, params(1, true, false, true), true, "10 0 0 1 0 0 0 1 0 0 0 1", true},
        // Along Y the position is on the plane already.
        {"plane holds it", 0, params(2, false, true, false), true, "10 0 0 1 0 0 0 1 0 0 0 1", false},
        // A submodel mirrors only when models are included.
        {"model refused", 4, params(1, true, true, false), false, "", false},
        {"model included", 4, params(1, true, true, false, true), true, "-10 0 0 1 0 0 0 1 0 0 0 1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLDLineBase* line = s->lineAt(c.line);
        ASSERT_TRUE(line->getRefSubFile());
        TMatrix m = *line->getMatrix();
        const TMatrix start = m;
        TLDSubFile* counterpart = nullptr;
        ASSERT_EQ(line->mirror(c.params, m, counterpart, &origin), c.ok);
        EXPECT_TRUE(matrixNear(m, c.ok ? placement(c.result) : start, 1e-9));
        EXPECT_EQ(counterpart, c.swapped ? right : nullptr);
        EXPECT_TRUE(matrixNear(*line->getMatrix(), start)) << "the line itself is not changed";
    }
}

// A MIRROR_INFO line that becomes inheritable renews what its users found.
TEST(TLDLineMirror, InheritableChangeRenewsTheUsersMirrorInformation) {
    DocFixture docs;
    TLDSubFile* part = docs.load("\\lib\\parts\\arm.dat", "0 Arm\n0 !ZARVO MIRROR_INFO [baseFlip=Z]\n", {2, true})
                           ->mainSubFile();
    TLDSubFile* user =
        docs.load("\\lib\\parts\\hand.dat", "0 Hand\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 arm.dat\n3 16 0 0 0 1 0 0 0 1 0\n",
                  {2, true})
            ->mainSubFile();
    auto* info = dynamic_cast<TMirrorInfoMetaLine*>(part->lineAt(1));
    ASSERT_TRUE(info);
    EXPECT_EQ(user->getMirrorSource().line, nullptr);
    EXPECT_EQ(user->getMirrorInfo(nullptr).baseFlip, 1) << "not inherited: the defaults";

    TMirrorInfo record = info->mirrorInfo;
    record.inheritable = true;
    info->assign(record);
    EXPECT_EQ(user->getMirrorSource().line, info);
    EXPECT_EQ(user->getMirrorInfo(nullptr).baseFlip, 3);

    record.inheritable = false;
    info->assign(record);
    EXPECT_EQ(user->getMirrorSource().line, nullptr);
}

}  // namespace
