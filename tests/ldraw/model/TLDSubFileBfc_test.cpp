/*
 * Covers the BFC pass, checkSubFileBfc, which settles a subfile's certification and stamps its
 * surface lines and references, and TLDCullingWalk, which follows references from a top subfile
 * and decides whether the tree can be rendered with culling. The tests load short LDraw texts
 * through DocFixture, run the pass, and then walk through prepare, which hands back the decision
 * and records the visited lines with their modes. Certification has to be in place before the
 * walk, because the walk reads it from the subfiles. LogCapture collects the messages of both
 * stages, so it is cleared between them.
 */
#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

#include "DocFixture.h"
#include "foundation/TLogManager.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TLDSubFileBfc.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

namespace {

using zarvo_test::DocFixture;
using zarvo_test::LogCapture;

const char* const subFileBfcTri = "3 16 0 0 0 1 0 0 0 1 0\n";
// Position zero and an identity matrix: the placement itself mirrors nothing, so an inversion
// found on this line comes from the BFC pass and not from its matrix.
const char* const subFileBfcRef = "1 16 0 0 0 1 0 0 0 1 0 0 0 1 sub.dat\n";

// Messages of the BFC pass, each as "E:", "W:" or "I:" followed by the text; the log
// context's own opening and closing lines are left out.
std::vector<std::string> subFileBfcMessages(const LogCapture& log) {
    std::vector<std::string> out;
    // The context lines are recognised by their exact text, so a real message reading just
    // "Starting" or "Done" would be dropped too. A level that is neither error nor warning falls
    // through to "I:".
    for (const auto& e : log.entries())
        if (e.message != "Starting" && e.message != "Done")
            out.push_back(std::string(e.level == logLevelError ? "E:" : e.level == logLevelWarning ? "W:" : "I:") +
                      e.message);
    return out;
}

// The culling decision of a whole preparation, with its messages.
bool prepare(TLDSubFile* top, LogCapture& log, std::vector<std::string>* modes = nullptr) {
    // Drops what the analysis or an earlier walk logged, so callers can compare the complete
    // message list with what this one walk says.
    log.clear();
    TLogContext context("Preparing");
    TLDCullingWalk walk(top, &context);
    // An entry names the subfile that owns the line, not the one that refers to it, and entries
    // keep the order of the visits. They are appended to modes, so a caller that reuses its vector
    // has to clear it first.
    walk.walk([&](TLDSurfaceLine* line, int mode, const TMatrix&) {
        if (modes)
            modes->push_back(line->getSubFile()->subFileName().toUtf8() + ":" + std::to_string(mode));
    });
    walk.finish();
    return walk.culling;
}

const char* const cullingOn =
    "I:All recursive data has valid BFC information, part will be rendered with culling enabled.";
const char* const cullingOff = "I:Incomplete or missing BFC information, part will be rendered with dual lighting.";

}  // namespace

// Certification is 0 for none, 1 for counter-clockwise and 2 for clockwise. Windings use the same
// 1 and 2, and in the rows that end uncertified a triangle or quad is still stamped 1.
TEST(TLDSubFileBfc, CertificationWindingAndMessages) {
    struct Case {
        std::string text;
        // Follows the CERTIFY line, not later winding changes: "CERTIFY CCW" followed by "cw clip"
        // stays 1 here while the triangle after it is stamped 2.
        int certify;           // bfcCertify after the pass
        // Stays 0 when the text has no surface line. With two triangles the second one counts: the
        // row with CLIP CW, a triangle, CCW and another triangle expects 1, and the first stamp is
        // not looked at.
        int winding;           // stamp of the last triangle or quad
        int inverted;          // -1 no reference, else the reference's inversion
        // Compared as a whole and in order, so an empty list asserts that the pass stays silent.
        std::vector<std::string> messages;
    } cases[] = {
        {std::string("0 BFC CERTIFY\n") + subFileBfcTri, 1, 1, -1, {}},
        {std::string("0 BFC CERTIFY CW\n") + subFileBfcTri, 2, 2, -1, {}},
        {std::string("0 BFC CERTIFY CCW\n0 BFC cw clip\n") + subFileBfcTri, 1, 2, -1, {}},
        {std::string("0 BFC CERTIFY CCW\n0 BFC CLIP CW\n") + subFileBfcTri + "0 BFC CCW\n" + subFileBfcTri, 1, 1, -1, {}},
        {std::string("0 BFC CERTIFY CW\n0 BFC CLIP\n") + subFileBfcTri, 2, 2, -1, {}},
        {std::string("0 BFC CLIP CW\n0 BFC CERTIFY CCW\n") + subFileBfcTri, 1, 1, -1,
         {"W:First BFC related token must be CERTIFY, ignoring."}},
        {std::string("0 BFC CW\n") + subFileBfcTri, 0, 1, -1, {"W:First BFC related token must be CERTIFY, ignoring."}},
        {std::string(subFileBfcTri) + "0 BFC CERTIFY CCW\n" + "0 BFC CW\n", 0, 1, -1,
         {"E:BFCCertify token after render content, ignoring.",
          "W:BFC token encountered among render data, while no BFC information was present in the header, "
          "ignoring."}},
        {std::string("0 BFC CERTIFY CCW\n0 BFC NOCERTIFY\n0 BFC CW\n") + subFileBfcTri, 0, 1, -1,
         {"W:NOCERTIFY is not supported after a preceding CERTIFY, bfc will be disabled for this file.",
          "W:BFC token encountered among render data, while NOCERTIFY was present in the header, ignoring."}},
        {std::string("0 BFC NOCERTIFY\n0 BFC INVERTNEXT\n") + subFileBfcRef, 0, 0, 0,
         {"W:BFC token encountered among render data, while NOCERTIFY was present in the header, ignoring."}},
        {std::string("0 BFC CERTIFY CCW\n0 BFC NOCLIP\n") + subFileBfcTri, 0, 1, -1,
         {"W:CLIP OFF not supported, culling disabled for whole part."}},
        // INVERTNEXT taken by the next reference, also across geometry and empty lines.
        {std::string("0 BFC CERTIFY CCW\n0 BFC INVERTNEXT\n") + subFileBfcTri + "\n" + subFileBfcRef, 1, 1, 1, {}},
        // Cancelled by any other meta line, comments included.
        {std::string("0 BFC CERTIFY CCW\n0 BFC INVERTNEXT\n0 a remark\n") + subFileBfcRef, 1, 0, 0,
         {"E:Expected type 1 line after INVERTNEXT, inversion ignored."}},
        {std::string("0 BFC CERTIFY CCW\n0 BFC INVERTNEXT\n0 BFC INVERTNEXT\n") + subFileBfcRef, 1, 0, 1,
         {"W:Duplicate INVERTNEXT token, ignored."}},
        {std::string("0 BFC INVERTNEXT\n") + subFileBfcRef, 0, 0, 0, {"W:First BFC related token must be CERTIFY, ignoring."}},
        // A corrected quad (twisted here) in a certified part.
        {"0 BFC CERTIFY CCW\n4 16 0 0 0 1 0 0 0 1 0 1 1 0\n", 0, 1, -1,
         {"E:Auto corrected quad prevents reliable culling, culling disabled for whole part."}},
        // GENERATED content starts over, not certified.
        {std::string("0 BFC CERTIFY CW\n0 !ZARVO GENERATED\n") + subFileBfcTri, 0, 1, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Every row loads its own text under the same path, so each gets a new fixture and cannot
        // meet the p.dat of the row before.
        DocFixture docs;
        LogCapture log;
        TLDSubFile* s = docs.load("\\lib\\parts\\p.dat", c.text, {2, true})->mainSubFile();
        // Anything logged while loading must not be counted among the messages of the pass.
        log.clear();
        {
            // The inner block ends the context before the messages are compared, so its closing
            // line is already logged and gets filtered like the opening one.
            TLogContext context("Analysing");
            checkSubFileBfc(s, &context, false);
        }
        EXPECT_EQ(s->bfcCertify(), c.certify);
        EXPECT_EQ(subFileBfcMessages(log), c.messages);
        // Both start at the value that means "no such line in the text", and the loop overwrites
        // them, so the last matching line wins.
        int winding = 0, inverted = -1;
        for (int i = 0; i < s->lineCount(); ++i) {
            if (auto* surface = dynamic_cast<TLDSurfaceLine*>(s->lineAt(i)))
                winding = surface->winding;
            if (auto* r = dynamic_cast<TLDRefLine*>(s->lineAt(i)))
                inverted = r->bfcInvert;
        }
        EXPECT_EQ(winding, c.winding);
        EXPECT_EQ(inverted, c.inverted);

        // The culling decision of the part alone follows its certification.
        bool culling = prepare(s, log);
        EXPECT_EQ(culling, c.certify != 0);
        // The pass has already reported its findings, and the walk does not repeat them: even the
        // twisted quad row gives just the closing message, because its certification was withdrawn
        // beforehand.
        EXPECT_EQ(subFileBfcMessages(log), (std::vector<std::string>{culling ? cullingOn : cullingOff}));
    }
}

// The same text stands in the table above, where it gives this error followed by a warning. With
// capture at error level the warning has to be missing and the error has to remain.
TEST(TLDSubFileBfc, WarningsOnlyWhenTheLogLevelAdmitsThem) {
    DocFixture docs;
    TLDSubFile* s = docs.load("\\lib\\parts\\p.dat", std::string(subFileBfcTri) + "0 BFC CERTIFY CCW\n0 BFC CW\n", {2, true})
                        ->mainSubFile();
    LogCapture log(logLevelError);
    {
        TLogContext context("Analysing");
        checkSubFileBfc(s, &context, false);
    }
    EXPECT_EQ(subFileBfcMessages(log), (std::vector<std::string>{"E:BFCCertify token after render content, ignoring."}));
}

TEST(TLDSubFileBfc, MessagesCarryTheLineNumber) {
    DocFixture docs;
    TLDFile* file = docs.load("\\tmp\\doc.mpd", std::string("0 FILE a.dat\n0 BFC CERTIFY CCW\n0 FILE b.dat\n"
                                                            "0 BFC CERTIFY CCW\n0 BFC INVERTNEXT\n0 x\n") + subFileBfcRef,
                              {0, true});
    // The second subfile is taken on purpose: its lines do not start at the top of the document,
    // so a number counted within the subfile would differ from the expected one.
    TLDSubFile* b = file->subFiles()[1];
    LogCapture log;
    TLogContext context("Analysing");
    checkSubFileBfc(b, &context, true);
    EXPECT_NE(log.dump().find("| line 6 | Expected type 1 line after INVERTNEXT"), std::string::npos) << log.dump();
}

TEST(TLDSubFileBfc, CullingThroughTheReferenceTree) {
    DocFixture docs;
    LogCapture log;
    // The pass gets no context here, so it runs without a log, and the messages checked below come
    // from the walk alone.
    auto analysed = [&](const char* path, const std::string& text) {
        TLDSubFile* s = docs.load(path, text, {2, true})->mainSubFile();
        checkSubFileBfc(s, nullptr, false);
        return s;
    };
    // Subfiles are loaded before the ones that refer to them. The order also fixes the index used
    // at the end of the test: bare.dat is loaded third and is therefore files[2].
    analysed("\\lib\\p\\prim.dat", std::string("0 BFC CERTIFY CCW\n") + subFileBfcTri);
    analysed("\\lib\\parts\\refsonly.dat", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 prim.dat\n");
    analysed("\\lib\\parts\\bare.dat", std::string("1 16 0 0 0 1 0 0 0 1 0 0 0 1 prim.dat\n") + subFileBfcTri);
    analysed("\\lib\\parts\\cw.dat", std::string("0 BFC CERTIFY CW\n") + subFileBfcTri);

    // An uncertified subpart made of references only keeps culling on.
    std::vector<std::string> modes;
    TLDSubFile* good = analysed("\\lib\\parts\\good.dat", "0 BFC CERTIFY CCW\n"
                                                          "1 16 0 0 0 1 0 0 0 1 0 0 0 1 refsonly.dat\n");
    EXPECT_TRUE(prepare(good, log, &modes));
    // refsonly.dat leaves no entry of its own because it has no surface line; the triangle seen is
    // the one in prim.dat, reached through it.
    EXPECT_EQ(modes, (std::vector<std::string>{"prim.dat:1"}));
    EXPECT_EQ(subFileBfcMessages(log), (std::vector<std::string>{cullingOn}));

    // One with a triangle switches culling off for the whole part, naming it.
    modes.clear();
    TLDSubFile* bad = analysed("\\lib\\parts\\bad.dat", std::string("0 BFC CERTIFY CCW\n") + subFileBfcTri +
                                                            "1 16 0 0 0 1 0 0 0 1 0 0 0 1 bare.dat\n");
    EXPECT_FALSE(prepare(bad, log, &modes));
    // The top's own triangle comes first, while culling still holds, and gets 1. Entering bare.dat
    // switches culling off, so prim.dat below it gets 0 although it is certified, and so does the
    // triangle of bare.dat. The 1 already handed out is not revised, so a visitor has to consult
    // the final decision as well.
    EXPECT_EQ(modes, (std::vector<std::string>{"bad.dat:1", "prim.dat:0", "bare.dat:0"}));
    EXPECT_EQ(subFileBfcMessages(log),
              (std::vector<std::string>{"W:Subfile BFC processing canceled due to dependency on subfile without BFC "
                                        "information, caused by \"/lib/parts/bare.dat\". Dual lighting will be used "
                                        "for entire tree.",
                                        cullingOff}));

    // A mirroring reference reverses counter-clockwise lines and an INVERTNEXT before it
    // cancels that; an INVERTNEXT before a plain reference reverses as a mirror does.
    modes.clear();
    TLDSubFile* mirrored = analysed("\\lib\\parts\\mirror.dat",
                                    "0 BFC CERTIFY CCW\n"
                                    "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 prim.dat\n"
                                    "0 BFC INVERTNEXT\n"
                                    "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 prim.dat\n"
                                    "0 BFC INVERTNEXT\n"
                                    "1 16 0 0 0 1 0 0 0 1 0 0 0 1 cw.dat\n");
    EXPECT_TRUE(prepare(mirrored, log, &modes));
    // Reversals above a line decide its mode: the mirror alone gives 2, mirror and INVERTNEXT
    // cancel to 1, and INVERTNEXT alone gives 2. The clockwise stamp inside cw.dat does not alter
    // that.
    EXPECT_EQ(modes, (std::vector<std::string>{"prim.dat:2", "prim.dat:1", "cw.dat:2"}));
    TLDSurfaceLine* primTri = nullptr;
    for (auto& f : docs.files)
        if (f->name().equals(TString("prim.dat")))
            primTri = dynamic_cast<TLDSurfaceLine*>(f->mainSubFile()->lineAt(1));
    ASSERT_NE(primTri, nullptr);
    // In file order the corners have y = 0, 0, 1 and reversed 1, 0, 0, so the first and last
    // corner are enough to tell the two orders apart.
    TVec3 pts[3];
    primTri->getOrientedPoints(pts, wmReverse, 0);
    EXPECT_EQ(pts[0].y, 1.0f);  // reversed: the third point first
    EXPECT_EQ(pts[2].y, 0.0f);

    // An uncertified part is prepared without culling and says only that.
    TLDSubFile* plain = docs.files[2]->mainSubFile();  // bare.dat
    // Met as a subpart, bare.dat caused the dependency warning above. As the top it depends on
    // nothing uncertified below itself, so the closing message stands alone.
    EXPECT_FALSE(prepare(plain, log));
    EXPECT_EQ(subFileBfcMessages(log), (std::vector<std::string>{cullingOff}));
}

TEST(TLDSubFileBfc, TwistedQuadMetWhileCullingSwitchesItOff) {
    // A subpart whose certification was not withdrawn by an analysis (made in memory).
    DocFixture docs;
    LogCapture log;
    // The corners run (0,0), (1,0), (0,1), (1,1), so the second and the fourth edge cross at (0.5,
    // 0.5).
    TLDSubFile* sub = docs.load("\\lib\\parts\\s\\twist.dat", "4 16 0 0 0 1 0 0 0 1 0 1 1 0\n", {2, true})->mainSubFile();
    // Set by hand, and checkSubFileBfc must not run on this subfile afterwards: it would withdraw
    // the certification because of the quad, and the walk would then stop for missing BFC
    // information instead of the twisted quad.
    sub->setBfcCertify(1);
    TLDSubFile* top = docs.load("\\lib\\parts\\top.dat", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 twist.dat\n", {2, true})
                          ->mainSubFile();
    top->setBfcCertify(1);
    std::vector<std::string> modes;
    EXPECT_FALSE(prepare(top, log, &modes));
    EXPECT_EQ(modes, (std::vector<std::string>{"twist.dat:1"}));  // the quad is still handed over
    EXPECT_EQ(subFileBfcMessages(log),
              (std::vector<std::string>{"W:Subfile BFC processing canceled due to twisted quad in subfile, caused by "
                                        "\"/lib/parts/s/twist.dat\". Dual lighting will be used for entire tree.",
                                        cullingOff}));
}

// a.dat refers to b.dat and b.dat back to a.dat. The walk must not enter a.dat again from within
// itself, so the one triangle, in b.dat, is reported once; a second round would list it twice.
TEST(TLDSubFileBfc, SelfReferenceDoesNotLoopTheWalk) {
    DocFixture docs;
    LogCapture log;
    TLDFile* file = docs.load("\\tmp\\loop.mpd",
                              "0 FILE a.dat\n0 BFC CERTIFY CCW\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 b.dat\n"
                              "0 FILE b.dat\n0 BFC CERTIFY CCW\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n" + std::string(subFileBfcTri),
                              {0, true});
    for (TLDSubFile* s : file->subFiles())
        checkSubFileBfc(s, nullptr, false);
    std::vector<std::string> modes;
    EXPECT_TRUE(prepare(file->mainSubFile(), log, &modes));
    EXPECT_EQ(modes, (std::vector<std::string>{"b.dat:1"}));
}

TEST(TLDSubFileBfc, DeepAndSharedReferenceTreesAreWalkedOnce) {
    // A chain deeper than the call stack allows, and a tree whose subfiles each reference the
    // next one twice (2^39 paths to the last): the triangle at the end lies at one place.
    struct Case {
        // refs is how many times a subfile refers to the next one. With 40 levels there are 39
        // steps of two references each, hence the 2^39 paths.
        int levels, refs;
    } cases[] = {{40000, 1}, {40, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        DocFixture docs;
        LogCapture log;
        TLDFile* file = docs.load("\\tmp\\deep.mpd", zarvo_test::nestedMpd(c.levels, c.refs, "0 BFC CERTIFY CCW\n", subFileBfcTri),
                                  {0, true});
        for (TLDSubFile* s : file->subFiles())
            checkSubFileBfc(s, nullptr, false);
        std::vector<std::string> modes;
        EXPECT_TRUE(prepare(file->mainSubFile(), log, &modes));
        // Subfiles are numbered from 0, so 40 levels end in s39.ldr. A single entry shows that
        // content reached again at the same place is not handed over again.
        EXPECT_EQ(modes, (std::vector<std::string>{"s" + std::to_string(c.levels - 1) + ".ldr:1"}));

        // Without a visitor only the decision is made: the last subfile switches culling off.
        file->subFiles()[c.levels - 1]->setBfcCertify(0);
        // Neither a context nor a visitor is needed to get the decision, and it is read here
        // straight after walk, without finish.
        TLDCullingWalk walk(file->mainSubFile(), nullptr);
        walk.walk(nullptr);
        EXPECT_FALSE(walk.culling);
    }
}

TEST(TLDSubFileBfc, RealPartTrees) {
    ZARVO_REQUIRE_LDRAW_DATA();
    const std::string library = zarvo_test::unpackedLibraryDir();
    ASSERT_FALSE(library.empty());
    DocFixture docs;
    // Has to be set before the first getSubFile, which looks the parts up by bare name.
    docs.libraryRoot = library;
    struct Case {
        const char* part;
        bool culling;
    } cases[] = {{"3001.dat", true}, {"3062b.dat", true}, {"4070.dat", true}, {"2846.dat", false}};
    LogCapture log;
    // All parts share one fixture, so its files accumulate and the pass runs again over those of
    // earlier parts. Repeating it must neither add messages nor change a result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        TString found;
        TLDSubFile* part = docs.getSubFile(TString(c.part), TString(), nullptr, found, false, false);
        ASSERT_NE(part, nullptr);
        // Every subfile of the tree is analysed; the official library needs no BFC message.
        log.clear();
        {
            TLogContext context("Analysing");
            for (auto& f : docs.files)
                for (TLDSubFile* s : f->subFiles())
                    checkSubFileBfc(s, &context, false);
        }
        // Holds for 2846.dat too, although its tree ends up without culling: that outcome need not
        // come with any warning from the pass.
        EXPECT_EQ(log.count(logLevelWarning) + log.count(logLevelError), 0) << log.dump();
        EXPECT_EQ(prepare(part, log), c.culling) << log.dump();
        // Just the last message is compared, since a walk that gives up culling may log the cause
        // before its closing line.
        EXPECT_EQ(subFileBfcMessages(log).back(), c.culling ? cullingOn : cullingOff);
    }
    EXPECT_GT(docs.files.size(), 10u);  // the primitives came along
}
