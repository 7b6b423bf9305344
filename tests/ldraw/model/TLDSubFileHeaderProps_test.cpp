// Header values written into subfiles, the official header order and the file clean-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocFixture.h"
#include "ldraw/meta/TCommentMetaLine.h"
#include "foundation/TStringList.h"
#include "ldraw/model/TEmbedOptions.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TTemplateUse.h"

namespace {

using zarvo_test::DocFixture;
using zarvo_test::lineTexts;
using Lines = std::vector<std::string>;

// Has no line end, so the same constant serves as input with one added and as an expected line.
const std::string kTriangle = "3 16 0 0 0 1 0 0 0 1 0";

// Every line of the file as a save would write it, dropped lines left out.
Lines written(const TLDFile& file) {
    // Runs over the lines of the whole file, so the lines of all subfiles of an MPD come out in
    // one list.
    Lines out;
    for (const TLDLineBase* line : file.lines())
        if (line->getTextState() != tsSuppressed)
            out.push_back(line->text().toUtf8());
    return out;
}

// The same for a single subfile, which lets the tests address header lines by their index within
// it.
Lines writtenOf(const TLDSubFile* s) {
    Lines out;
    for (int i = 0; i < s->lineCount(); ++i)
        if (s->lineAt(i)->getTextState() != tsSuppressed)
            out.push_back(s->lineAt(i)->text().toUtf8());
    return out;
}

// Three subfiles with different gaps: the first has an author but no licence, the second a licence
// but neither name nor author, and the third just a description. The first refers to wheel.ldr,
// whose name will collide with its own once the prefix old_ is taken off.
const std::string kCar =
    "0 FILE old_wheel.ldr\n0 Wheel\n0 Name: old_wheel.ldr\n0 Author: Jane Doe [jane]\n"
    "1 16 0 0 0 1 0 0 0 1 0 0 0 1 wheel.ldr\n"
    "0 FILE wheel.ldr\n0 Rim\n0 !LICENSE Own\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
    "0 FILE car - front axle.ldr\n0 Axle\n";

}  // namespace

TEST(TLDSubFileHeaderProps, NormalisedHeaderTakesTheOfficialOrderAndReusesBlankLines) {
    DocFixture docs;
    // Six lines go in and eight come out. The official order puts licence, help and BFC in that
    // order, each block followed by a blank line, and the two help lines keep their order.
    TLDFile* file = docs.load("\\m\\p.dat", "0 BFC CERTIFY CCW\n\n0 !HELP a\n0 !LICENSE x\n0 !HELP b\n" + kTriangle +
                                                "\n");
    TLDSubFile* s = file->mainSubFile();
    const TLDLineBase* blank = s->lineAt(1);
    ASSERT_TRUE(s->normaliseHeaderLayout());
    EXPECT_EQ(writtenOf(s), (Lines{"0 !LICENSE x", "", "0 !HELP a", "0 !HELP b", "", "0 BFC CERTIFY CCW", "",
                                   kTriangle}));
    // Comparing pointers shows that the old line object was kept; comparing texts could not tell
    // it from a new blank line.
    EXPECT_EQ(s->lineAt(1), blank);  // the blank line there was is used first
    // The answer is true here as well, so it does not mean that something was changed. A file
    // without header lines, as below, answers false.
    ASSERT_TRUE(s->normaliseHeaderLayout());  // a second run changes nothing
    EXPECT_EQ(writtenOf(s)[7], kTriangle);
    EXPECT_EQ(s->lineCount(), 8);

    TLDFile* bare = docs.load("\\m\\bare.ldr", kTriangle + "\n");
    EXPECT_FALSE(bare->mainSubFile()->normaliseHeaderLayout());
}

TEST(TLDSubFileHeaderProps, NewHeaderLinesGoBehindTheLineBeforeThemInTheOfficialOrder) {
    DocFixture docs;
    TLDFile* file = docs.load("\\m\\m.ldr", kTriangle + "\n");
    TLDSubFile* s = file->mainSubFile();
    TTemplateUse props;
    props.category = TString("Brick");
    EXPECT_TRUE(s->applyHeaderProps(&props, false));
    EXPECT_EQ(writtenOf(s), (Lines{"0 !CATEGORY Brick", kTriangle}));

    // The record is refreshed from the subfile first. Applying it writes the state it holds as a
    // whole, and an emptied field removes its line, as the licence shows further down.
    props.readFrom(*s, false);
    // The blanks around the text are dropped when the line is written; the result is "0 Brick 2 x
    // 4".
    props.description = TString("  Brick 2 x 4 ");
    // Name syncing writes the Name line from the file's own name, m.ldr, and autoName answers true
    // afterwards.
    props.nameSync = true;
    props.license = TString("Licensed under CC BY 4.0");
    props.help.add(TString("one"));
    props.help.add(TString("two"));
    // The value 2 is written as CERTIFY CCW, and 0 below takes the line out.
    props.bfcCertify = 2;
    props.keywords.add(TString("Wall"));
    props.cmdLine = TString("-c4");
    EXPECT_TRUE(s->applyHeaderProps(&props, false));
    // The category line was there already: description to BFC are placed in front of it, keywords
    // and command line behind it.
    EXPECT_EQ(writtenOf(s), (Lines{"0 Brick 2 x 4", "0 Name: m.ldr", "0 !LICENSE Licensed under CC BY 4.0",
                                   "0 !HELP one", "0 !HELP two", "0 BFC CERTIFY CCW", "0 !CATEGORY Brick",
                                   "0 !KEYWORDS Wall", "0 !CMDLINE -c4", kTriangle}));
    EXPECT_TRUE(s->autoName());

    // Fewer help lines, no licence, no BFC: the lines go; quiet answers false.
    props.help.clear();
    props.help.add(TString("only"));
    props.license.clear();
    props.bfcCertify = 0;
    // The lines do change in this call, so the false result must not be read as nothing done.
    EXPECT_FALSE(s->applyHeaderProps(&props, true));
    EXPECT_EQ(writtenOf(s), (Lines{"0 Brick 2 x 4", "0 Name: m.ldr", "0 !HELP only", "0 !CATEGORY Brick",
                                   "0 !KEYWORDS Wall", "0 !CMDLINE -c4", kTriangle}));
}

TEST(TLDSubFileHeaderProps, ReadingAHeaderKeepsTheCategoryExplicitOnly) {
    DocFixture docs;
    // There is no author line, and the third history entry has its name in braces instead of
    // brackets. It must still be read as an entry with the text "three".
    TLDFile* file = docs.load("\\m\\p.dat", "0 Brick 2 x 4\n0 !HISTORY 2001-01-01 [a] one\n"
                                            "0 !HISTORY 2001-01-02 [b] two\n0 !HISTORY 2001-01-03 {c} three\n" +
                                                kTriangle + "\n");
    TLDSubFile* s = file->mainSubFile();
    TTemplateUse props;
    props.readFrom(*s, false);
    EXPECT_TRUE(props.author.isEmpty());
    EXPECT_TRUE(props.authorIsLDraw);
    EXPECT_TRUE(props.category.isEmpty());  // getCategory derives "Brick"; the record does not
    ASSERT_EQ(props.history.size(), 3u);
    EXPECT_EQ(props.history[2].text.toUtf8(), "three");
    // Reading a header and applying it unchanged must be a round trip. If the derived category got
    // into the record, applying it would add a !CATEGORY line.
    const Lines before = written(*file);
    EXPECT_TRUE(s->applyHeaderProps(&props, false));
    EXPECT_EQ(written(*file), before);  // an untouched record writes no new line

    // These defaults are global and would leak into other tests. The checks up to the reset are
    // EXPECTs, which carry on after a failure, so the reset is reached.
    metaDefaults().defLicense = TString("Default licence");
    metaDefaults().defAuthor = TString("Def Author");
    props.author = TString("Kept");
    // Only gaps are filled here: the author that was set stays, and the empty licence takes the
    // default.
    props.loadDefaults(true);
    EXPECT_EQ(props.author.toUtf8(), "Kept");
    EXPECT_EQ(props.license.toUtf8(), "Default licence");
    metaDefaults() = TLDMetaDefaults();
}

TEST(TLDFileCleanUp, AllOptionsOffLeaveTheFileUnchanged) {
    DocFixture docs;
    TLDFile* file = docs.load("\\m\\car.mpd", kCar);
    const Lines before = written(*file);
    EXPECT_TRUE(file->cleanUp(TEmbedOptions()));
    EXPECT_EQ(written(*file), before);
    // Equal texts are not enough, since a line rewritten with the same text could still be marked
    // as changed.
    for (const TLDLineBase* line : file->lines())
        EXPECT_EQ(line->getChangeState(), csUnchanged) << line->text().toUtf8();
}

TEST(TLDFileCleanUp, PrefixesSyncedNamesAndDescriptionsAuthorAndLicence) {
    DocFixture docs;
    TLDFile* file = docs.load("\\m\\car.mpd", kCar);
    TEmbedOptions o;
    // The old prefix comes off before the new one goes on: old_wheel becomes wheel and then
    // new_wheel. A name without the old prefix just gets the new one. The reference to 3001.dat
    // stays as it is, because no subfile here has that name.
    o.prefixDel = TString("old_");
    o.prefixAdd = TString("new_");
    o.syncName = true;
    // The description becomes the name without its extension. For "new_car - front axle" just the
    // text behind the dash is taken, which gives "front axle".
    o.syncDescr = true;
    // Author and licence fill gaps unless forced: Jane Doe and the licence "Own" stay, and the
    // other subfiles get the new values.
    o.author = TString("Bob");
    o.user = TString("bob");
    // Puts the user name in square brackets behind the author, as in "Bob [bob]".
    o.userIsLDraw = true;
    o.license = TString("CC BY 4.0");
    ASSERT_TRUE(file->cleanUp(o));
    TLDSubFile* a = file->subFiles()[0];
    TLDSubFile* b = file->subFiles()[1];
    TLDSubFile* c = file->subFiles()[2];
    // old_wheel.ldr becomes new_wheel.ldr, so wheel.ldr must take new_wheel-1.ldr.
    EXPECT_EQ(writtenOf(a), (Lines{"0 FILE new_wheel.ldr", "0 new_wheel", "0 Name: new_wheel.ldr",
                                   "0 Author: Jane Doe [jane]", "0 !LICENSE CC BY 4.0",
                                   "1 16 0 0 0 1 0 0 0 1 0 0 0 1 new_wheel-1.ldr"}));
    EXPECT_EQ(writtenOf(b), (Lines{"0 FILE new_wheel-1.ldr", "0 new_wheel-1", "0 Name: new_wheel-1.ldr",
                                   "0 Author: Bob [bob]", "0 !LICENSE Own",
                                   "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat"}));
    EXPECT_EQ(writtenOf(c), (Lines{"0 FILE new_car - front axle.ldr", "0 front axle",
                                   "0 Name: new_car - front axle.ldr", "0 Author: Bob [bob]",
                                   "0 !LICENSE CC BY 4.0"}));

    // Forced author and licence replace what is there.
    TEmbedOptions forced;
    // No prefix or sync option is set, so names and descriptions stay and the indexes 3 and 4
    // below still hit author and licence. No user is given either, so the author line ends without
    // brackets.
    forced.author = TString("Eve");
    forced.forceAuthor = true;
    forced.license = TString("Mine");
    forced.forceLicense = true;
    ASSERT_TRUE(file->cleanUp(forced));
    EXPECT_EQ(writtenOf(a)[3], "0 Author: Eve");
    EXPECT_EQ(writtenOf(b)[4], "0 !LICENSE Mine");
}

namespace {

// The editing defaults for one test, put back afterwards; header notices counted.
class ShadowDocs : public DocFixture {
public:
    // The copy is taken in the initialiser list, before the body overwrites the global defaults.
    ShadowDocs() : saved_(metaDefaults()) {
        metaDefaults().defAuthor = TString("Ann Smith");
        metaDefaults().defUser = TString("ann");
        metaDefaults().defUserIsLDraw = true;
        metaDefaults().defLicense = TString("CC BY 4.0");
    }
    // Restoring in the destructor also covers a test that an ASSERT ends early.
    ~ShadowDocs() override { metaDefaults() = saved_; }
    // Counts header changes and then hands the notice on, so the base fixture still sees it.
    void postDocNotice(const TLDDocNotice& notice) override {
        if (notice.kind == dnHeaderChanged)
            ++headerNotices;
        DocFixture::postDocNotice(notice);
    }
    int headerNotices = 0;

private:
    TLDMetaDefaults saved_;
};

// Reads the shadow content, which the tests hold against the main content returned by written.
Lines shadowPart(const TLDFile& file) {
    TStringList list;
    file.getLines(list, true);
    Lines out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list[i].toUtf8());
    return out;
}

}  // namespace

TEST(TLDSubFileHeaderProps, ShadowHeaderNamesTheSubfileAndTakesTheDefaults) {
    ShadowDocs docs;
    TLDFile* file = docs.load("\\lib\\3001.dat", "0 Brick  2 x  4\n" + kTriangle + "\n",
                              {2, true, "0 !ZARVO SNAP_CLEAR\n", "3001.dat"});
    TLDSubFile* s = file->mainSubFile();
    ASSERT_FALSE(file->shadowChanged());
    // The first flag asks for the title line, the next two for author and licence, and the last
    // two force those to be replaced. The doubled blanks of the description are kept in the title.
    s->ensureShadowHeader(true, true, true, false, false);
    EXPECT_EQ(shadowPart(*file), (Lines{"0 Zarvo info for \"Brick  2 x  4\"", "0 Author: Ann Smith [ann]",
                                        "0 !LICENSE CC BY 4.0", "", "0 !ZARVO SNAP_CLEAR"}));
    // Three header lines and a blank line were added, but just one notice is sent for the call.
    EXPECT_EQ(docs.headerNotices, 1);
    EXPECT_TRUE(file->shadowChanged());  // saved to the shadow file
    EXPECT_EQ(written(*file)[0], "0 Brick  2 x  4");  // the main content keeps its header

    // Existing author and licence lines stay unless forced; no second blank line.
    metaDefaults().defAuthor = TString("Bob Jones");
    metaDefaults().defUser = TString("bob");
    metaDefaults().defLicense = TString("Own");
    s->ensureShadowHeader(false, true, true, false, false);
    EXPECT_EQ(shadowPart(*file)[1], "0 Author: Ann Smith [ann]");
    EXPECT_EQ(shadowPart(*file)[2], "0 !LICENSE CC BY 4.0");
    s->ensureShadowHeader(false, true, true, true, true);
    EXPECT_EQ(shadowPart(*file), (Lines{"0 Zarvo info for \"Brick  2 x  4\"", "0 Author: Bob Jones [bob]",
                                        "0 !LICENSE Own", "", "0 !ZARVO SNAP_CLEAR"}));
    // Nothing asked for: nothing done, no notice.
    const int notices = docs.headerNotices;
    // The force flags alone ask for nothing: they matter just for a line that is also requested.
    s->ensureShadowHeader(false, false, false, true, true);
    EXPECT_EQ(docs.headerNotices, notices);

    // Without a description the reference name serves; a file without shadow content is left alone.
    TLDFile* bare = docs.load("\\lib\\3002.dat", kTriangle + "\n", {2, true, "0 !ZARVO SNAP_CLEAR\n", "3002.dat"});
    bare->mainSubFile()->ensureShadowHeader(true, false, false, false, false);
    EXPECT_EQ(shadowPart(*bare), (Lines{"0 Zarvo info for \"3002.dat\"", "", "0 !ZARVO SNAP_CLEAR"}));
    // The null shadow text means there is no shadow content. All flags are on, and still no header
    // is written into the main lines instead.
    TLDFile* plain = docs.load("\\lib\\3003.dat", "0 Brick\n" + kTriangle + "\n", {2, true, nullptr, "3003.dat"});
    plain->mainSubFile()->ensureShadowHeader(true, true, true, true, true);
    EXPECT_EQ(written(*plain), (Lines{"0 Brick", kTriangle}));
}
