/*
 * Checks how a loaded subfile is classed as primitive, subpart or unofficial part, and how single
 * references are followed to an alias target, a mirror source or a hints line. Documents are
 * loaded from inline text through DocFixture, and the questions go to the main subfile. Several
 * tests load a base part first and then parts that refer to it, so the expected pointers and
 * matrices come from lines loaded earlier in the same fixture. The last test builds a TLDFile by
 * hand on a faked library and reads the notices from a UI that registers itself globally.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocFixture.h"
#include "foundation/TMatrix.h"
#include "foundation/TVector.h"
#include "ldraw/meta/TMirrorInfoMetaLine.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/MatrixNear.h"

namespace {

using zarvo_test::DocFixture;

// One triangle in colour 16 with the corners (0,0,0), (1,0,0) and (0,1,0). It gives a document
// part content, where a file holding just references counts as a model.
const std::string subFileClassTri = "3 16 0 0 0 1 0 0 0 1 0\n";

// Builds a reference line at the origin. The matrix is nine numbers row by row, by default the
// identity, and colour 16 is the main colour, which is inherited from the referring line.
std::string subFileClassRef(const char* name, const char* matrix = "1 0 0 0 1 0 0 0 1", int color = 16) {
    return "1 " + std::to_string(color) + " 0 0 0 " + matrix + " " + name + "\n";
}

}  // namespace

TEST(TLDSubFileClass, PrimitivesSubpartsAndUnofficialParts) {
    struct Case {
        const char* title;
        const char* path;
        std::string text;
        int locationKind;
        const char* sourceName;
        bool primitive, subpart, unofficial;
    } cases[] = {
        {"primitive type", "\\lib\\p\\a.dat", "0 !LDRAW_ORG Primitive\n" + subFileClassTri, 1, "a.dat", true, false, false},
        {"48 primitive type", "\\lib\\p\\48\\a.dat", "0 !LDRAW_ORG 48_Primitive\n" + subFileClassTri, 1, "48\\a.dat", true, false,
         false},
        {"hi-res primitives do not count", "\\lib\\p\\a.dat", "0 !LDRAW_ORG Hi-Res Primitive\n" + subFileClassTri, 1, "a.dat", false,
         false, false},
        {"subpart type", "\\lib\\parts\\s\\a.dat", "0 !LDRAW_ORG Subpart\n" + subFileClassTri, 2, "s\\a.dat", false, true, false},
        {"unofficial part type", "\\u\\a.dat", "0 !LDRAW_ORG Unofficial_Part\n" + subFileClassTri, 5, "", false, false, true},
        {"unofficial model type is no part", "\\u\\a.ldr", "0 !LDRAW_ORG Unofficial_Model\n" + subFileClassRef("b.dat"), 5, "",
         false, false, false},
        {"official part type", "\\u\\a.dat", "0 !LDRAW_ORG Part\n" + subFileClassTri, 5, "", false, false, false},
        {"no type: named p\\ in the library", "\\lib\\4-4disc.dat", subFileClassTri, 1, "p\\4-4disc.dat", true, false, false},
        {"no type: part content named s\\", "\\lib\\parts\\s\\3001s01.dat", subFileClassTri, 2, "s\\3001s01.dat", false, true,
         false},
        {"no type: unofficial folders", "\\unoff\\parts\\x.dat", subFileClassTri, 4, "x.dat", false, false, true},
        {"no type: part content in a user folder", "\\u\\x.dat", subFileClassTri, 5, "", false, false, true},
        {"no type: a donor", "\\donor\\x.dat", subFileClassTri, 8, "x.dat", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        DocFixture docs;
        zarvo_test::DocOptions options;
        options.locationKind = c.locationKind;
        options.sourceName = c.sourceName;
        TLDSubFile* s = docs.load(c.path, c.text, options)->mainSubFile();
        EXPECT_EQ(s->isPrimitive(), c.primitive);
        EXPECT_EQ(s->isSubpart(), c.subpart);
        EXPECT_EQ(s->isUnofficialPart(), c.unofficial);
    }
    // Model content named s\ is no subpart.
    DocFixture docs;
    // Both inner names start with s\, so content makes the difference: s\x.ldr holds one reference
    // and s\y.dat a triangle.
    TLDFile* set = docs.load("\\u\\set.mpd", "0 FILE m.ldr\n" + subFileClassRef("s\\x.ldr") + "0 FILE s\\x.ldr\n" + subFileClassRef("a.dat") +
                                                 "0 FILE s\\y.dat\n" + subFileClassTri);
    // Asserted because the next checks index entries 1 and 2.
    ASSERT_EQ(set->subFiles().count(), 3);
    EXPECT_FALSE(set->subFiles()[1]->isSubpart());
    EXPECT_TRUE(set->subFiles()[2]->isSubpart());
}

TEST(TLDSubFileClass, AliasTargetsAndComposites) {
    DocFixture docs;
    TLDSubFile* brick = docs.load("\\lib\\parts\\3001.dat", "0 !LDRAW_ORG Part\n" + subFileClassTri, {2})->mainSubFile();
    // The reference is the third line, so it is lineAt(2) below. It carries colour 4 and a quarter
    // turn, which lets the test see colour and matrix being handed out along with the target.
    TLDSubFile* alias = docs.load("\\lib\\parts\\alias.dat",
                                  "0 =Brick\n0 !LDRAW_ORG Part Alias\n" + subFileClassRef("3001.dat", "0 0 1 0 1 0 -1 0 0", 4),
                                  {2, false, nullptr, "alias.dat"})
                            ->mainSubFile();
    ASSERT_TRUE(alias->isRedirected());
    TLDSubFile* target = nullptr;
    TMatrix m;
    TLDrawColor* color = nullptr;
    ASSERT_TRUE(alias->getAliasTarget(target, m, color, false));
    EXPECT_EQ(target, brick);
    // The fallback to a default matrix turns a missing matrix into a failed comparison instead of
    // a null dereference.
    EXPECT_TRUE(zarvo_test::matrixNear(m, alias->lineAt(2)->getMatrix() ? *alias->lineAt(2)->getMatrix() : TMatrix()));
    EXPECT_EQ(color, docs.getColor(4));

    // An alias of the alias, moved and in the main colour: the inner colour and both placements.
    TLDSubFile* outer = docs.load("\\lib\\parts\\outer.dat",
                                  "0 !LDRAW_ORG Part Alias\n1 16 10 0 0 1 0 0 0 1 0 0 0 1 alias.dat\n", {2})
                            ->mainSubFile();
    ASSERT_TRUE(outer->getAliasTargetIf(target, m, color, true));
    EXPECT_EQ(target, brick);
    EXPECT_EQ(color, docs.getColor(4));
    // The point shows the order of the placements. The inner turn takes (0,0,1) to (1,0,0), then
    // the outer shift by 10 gives (11,0,0). In the other order the shift gives (10,0,1) and the
    // turn then ends at x 1, z -10.
    TPoint3 origin(0, 0, 1);
    origin.transform(m);
    EXPECT_NEAR(origin.x, 11, 1e-9);
    EXPECT_NEAR(origin.z, 0, 1e-9);
    EXPECT_FALSE(brick->getAliasTargetIf(target, m, color, true));  // not redirected

    // A scaled reference makes no alias and no composite.
    TLDSubFile* scaled =
        docs.load("\\lib\\parts\\big.dat", "0 !LDRAW_ORG Part\n" + subFileClassRef("3001.dat", "2 0 0 0 1 0 0 0 1"), {2})
            ->mainSubFile();
    EXPECT_FALSE(scaled->getAliasTarget(target, m, color, false));
    EXPECT_FALSE(scaled->isComposite());
    // Two unscaled references are enough for a composite, while the single scaled one above is
    // not. The brick fails because it holds a triangle and no reference.
    TLDSubFile* pair =
        docs.load("\\lib\\parts\\pair.dat", "0 !LDRAW_ORG Part\n" + subFileClassRef("3001.dat") + subFileClassRef("3001.dat"), {2})
            ->mainSubFile();
    EXPECT_TRUE(pair->isComposite());
    EXPECT_FALSE(brick->isComposite());
    EXPECT_TRUE(docs.load("\\u\\m.ldr", subFileClassRef("3001.dat"), {5})->mainSubFile()->isComposite());  // a model

    // The clipboard's decimals whatever the content; a part's file decimals.
    EXPECT_EQ(brick->getDecimals(false), 8);
    EXPECT_EQ(brick->getDecimals(true), 6);
    // The last loaded file is the model m.ldr from above. Loading another document in between
    // would change what this line checks.
    EXPECT_EQ(docs.files.back()->mainSubFile()->getDecimals(true), 3);
    EXPECT_EQ(brick->getFileTypeText().toUtf8(), "Part");
    EXPECT_EQ(brick->getBfcCertifyKind(), 0);
}

TEST(TLDSubFileClass, RedirectionsFollowedWithTheirPlacementsAndOwnColours) {
    DocFixture docs;
    TLDSubFile* brick = docs.load("\\lib\\parts\\3001.dat", "0 !LDRAW_ORG Part\n" + subFileClassTri, {2})->mainSubFile();
    // Loads a part into the shared fixture and returns its main subfile. Targets are loaded before
    // the parts that refer to them.
    auto part = [&](const char* name, const std::string& text) {
        return docs.load(std::string("\\lib\\parts\\") + name, text, {2})->mainSubFile();
    };
    // moved.dat (red, shifted) -> blue.dat (blue, turned) -> 3001.dat; plain.dat inherits.
    TLDSubFile* blue = part("blue.dat", "0 !LDRAW_ORG Part Alias\n" + subFileClassRef("3001.dat", "0 0 1 0 1 0 -1 0 0", 1));
    part("plain.dat", "0 !LDRAW_ORG Part Alias\n" + subFileClassRef("3001.dat", "0 0 1 0 1 0 -1 0 0"));
    TLDSubFile* moved = part("moved.dat", "0 ~Moved to blue\n0 !LDRAW_ORG Part\n1 4 10 0 0 1 0 0 0 1 0 0 0 1 blue.dat\n");
    TLDSubFile* movedPlain = part("moved2.dat", "0 ~Moved to plain\n0 !LDRAW_ORG Part\n1 4 10 0 0 1 0 0 0 1 0 0 0 1 plain.dat\n");
    TLDSubFile* two = part("two.dat", "0 !LDRAW_ORG Part Alias\n" + subFileClassRef("3001.dat") + subFileClassRef("3001.dat"));
    TLDSubFile* scaled = part("scaled.dat", "0 !LDRAW_ORG Part Alias\n" + subFileClassRef("3001.dat", "2 0 0 0 1 0 0 0 1"));
    TMatrix turned = *blue->lineAt(1)->getMatrix(), shifted = *moved->lineAt(2)->getMatrix();
    // The fields target, matrix and color are compared just for rows whose answer is true, so the
    // refused rows carry placeholders. In the products the left factor applies first: turned *
    // shifted takes (0,0,1) to (1,0,0) and then to (11,0,0).
    struct Case {
        const char* title;
        TLDSubFile* subFile;
        bool follow, answer;
        TLDSubFile* target;
        TMatrix matrix;
        int color;
    } cases[] = {
        {"one step", moved, false, true, blue, shifted, 4},
        {"followed: the inner placement first, its own colour wins", moved, true, true, brick, turned * shifted, 1},
        {"followed: an inherited colour further in keeps the red", movedPlain, true, true, brick, turned * shifted, 4},
        {"two references make no redirection", two, true, false, nullptr, TMatrix(), 0},
        {"a scaled reference makes none", scaled, true, false, nullptr, TMatrix(), 0},
        {"a part is none", brick, true, false, nullptr, TMatrix(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TLDSubFile* target = nullptr;
        TMatrix m;
        TLDrawColor* color = nullptr;
        // An assertion, so a wrong answer ends the test before the outputs of a failed call could
        // be compared.
        ASSERT_EQ(c.subFile->getRedirection(target, m, color, c.follow), c.answer);
        if (!c.answer)
            continue;
        EXPECT_EQ(target, c.target);
        EXPECT_TRUE(zarvo_test::matrixNear(m, c.matrix));
        EXPECT_EQ(docs.colorCode(color), c.color);
    }
    // Being redirected is the wider question: this alias counts as redirected although its two
    // references leave no single target to follow.
    EXPECT_TRUE(two->isRedirected());

    // The clean-up folds the whole chain into a model's reference, the innermost own colour included.
    TLDSubFile* model = docs.load("\\u\\m.ldr", "1 14 0 5 0 1 0 0 0 1 0 0 0 1 moved.dat\n", {5})->mainSubFile();
    // Copied by value, because the clean-up below rewrites the matrix of this very line.
    const TMatrix before = *model->lineAt(0)->getMatrix();
    // One reference is replaced, hence 1. Its colour 14 gives way to 4 from moved.dat and that to
    // 1 from blue.dat. The placements apply from the inside out, so (0,0,1) goes to (1,0,0),
    // (11,0,0) and finally (11,5,0).
    ASSERT_EQ(model->resolveAliasRefs(true, false, false), 1);
    EXPECT_EQ(model->lineAt(0)->getRefSubFile(), brick);
    EXPECT_EQ(docs.colorCode(model->lineAt(0)->getColor()), 1);
    EXPECT_TRUE(zarvo_test::matrixNear(*model->lineAt(0)->getMatrix(), turned * shifted * before));
}

TEST(TLDSubFileClass, MirrorInformationAndHintsThroughReferences) {
    DocFixture docs;
    TLDSubFile* left = docs.load("\\lib\\parts\\left.dat",
                                 "0 Left\n0 !LDRAW_ORG Part\n0 !ZARVO MIRROR_INFO [counterPart=right.dat] [inheritable=true]\n"
                                 "0 !ZARVO HINTS [fakeSeam=no]\n" +
                                     subFileClassTri,
                                 {2})
                           ->mainSubFile();
    // Mirrored at the second step of a chain of single references.
    TLDSubFile* step = docs.load("\\lib\\parts\\step.dat", "0 !LDRAW_ORG Part\n" + subFileClassRef("left.dat", "-1 0 0 0 1 0 0 0 1"), {2})
                           ->mainSubFile();
    TLDSubFile* top = docs.load("\\lib\\parts\\top.dat", "0 !LDRAW_ORG Part\n" + subFileClassRef("step.dat"), {2})->mainSubFile();
    const TLDMirrorRecord& r = top->getMirrorSource();
    EXPECT_TRUE(r.mirrored);
    EXPECT_EQ(r.last, left);
    EXPECT_EQ(r.line, nullptr);  // the mirroring reference is not followed
    EXPECT_EQ(step->getMirrorSource().last, left);

    // Its own line; inherited through a plain rotation.
    EXPECT_EQ(left->getMirrorSource().line, left->lineAt(2));
    // This matrix has determinant +1, a plain turn. The added triangle shows that a part with
    // geometry of its own still inherits through its reference.
    TLDSubFile* turned = docs.load("\\lib\\parts\\turned.dat",
                                   "0 !LDRAW_ORG Part\n" + subFileClassRef("left.dat", "0 0 1 0 1 0 -1 0 0") + subFileClassTri, {2})
                             ->mainSubFile();
    EXPECT_EQ(turned->getMirrorSource().line, left->lineAt(2));
    // The counterpart is a name taken from the inherited line; right.dat is not loaded in this
    // test.
    EXPECT_EQ(turned->getMirrorInfo(nullptr).counterPartName.toUtf8(), "right.dat");

    // Hints: the own line, else the first found through the references.
    EXPECT_EQ(turned->findHintsLine(), left->lineAt(3));
    EXPECT_FALSE(turned->getFakeSeam());  // the hints say no
    // The mirrored reference in step.dat cuts off the mirror line but not the hints, so left.dat's
    // fakeSeam=no still arrives.
    EXPECT_FALSE(step->getFakeSeam());
    TLDSubFile* plain = docs.load("\\lib\\parts\\plain.dat", "0 !LDRAW_ORG Part\n" + subFileClassTri, {2})->mainSubFile();
    // With neither a hints line nor a flexible section the answer defaults to true; the next part
    // shows that the Flexible_Section qualifier alone turns it to false.
    EXPECT_TRUE(plain->getFakeSeam());
    TLDSubFile* flexible =
        docs.load("\\lib\\parts\\flex.dat", "0 !LDRAW_ORG Part Flexible_Section\n" + subFileClassTri, {2})->mainSubFile();
    EXPECT_FALSE(flexible->getFakeSeam());
}

namespace {

// A library whose every location answers the given facts, and a UI that records notices.
struct ZipLibrary : DocFixture {
    TLDLocationInfo info;
    TLDLocationInfo locationInfo(TDirListCache*) override { return info; }
};
// Registers itself as the global UI for its lifetime. The destructor sets the global to null, not
// back to an earlier UI, so two of these must not overlap.
struct NoticeUi : TLDDocUi {
    NoticeUi() { ldservices::setUi(this); }
    ~NoticeUi() override { ldservices::setUi(nullptr); }
    void showMessage(const TString&, const TString&) override {}
    bool runLineDialog(const std::string&, TLDLineBase*, TEditManagerSession*, const TString&) override { return false; }
    void showNotice(int notice) override { shown.push_back(notice); }
    std::vector<int> shown;
};

}  // namespace

TEST(TLDSubFileClass, ZipNoticeNamesWhatCanNotBeSaved) {
    // The library counts as zipped when it is an archive, the shadow when it exists and is no
    // folder. Both together give the one notice ntZippedBoth, not two. Without a location nothing
    // is shown, whatever the other facts say.
    struct Case {
        const char* title;
        bool located, archive, shadow, shadowFolder;
        std::vector<int> notices;
    } cases[] = {
        {"no library location", false, true, true, false, {}},
        {"plain folder", true, false, false, false, {}},
        {"folder with a shadow folder", true, false, true, true, {}},
        {"zipped library", true, true, false, false, {ntZippedLibraryFile}},
        {"zipped library, shadow folder", true, true, true, true, {ntZippedLibraryFile}},
        {"zipped shadow only", true, false, true, false, {ntZippedShadowFile}},
        {"both zipped", true, true, true, false, {ntZippedBoth}},
    };
    int opaque = 0;  // stands for a location node: the document only hands it back to the library
    for (const Case& c : cases) {
        ZipLibrary lib;
        lib.info.isArchive = c.archive;
        lib.info.hasShadow = c.shadow;
        lib.info.shadowIsFolder = c.shadowFolder;
        // The pointer just has to be non-null: the faked locationInfo ignores its argument, so the
        // int behind it is not read as a node there.
        TDirListCache* location = c.located ? reinterpret_cast<TDirListCache*>(&opaque) : nullptr;
        // Built directly so that the location can be passed in. The file is declared after the
        // library and is therefore destroyed before it.
        TLDFile file(TString("\\lib\\parts\\3001.dat"), TString("3001.dat"), lkOffParts, dkUnknown, true, false,
                     nullptr, location);
        NoticeUi ui;
        file.mainSubFile()->showZipNotice();
        EXPECT_EQ(ui.shown, c.notices) << c.title;
    }
}
