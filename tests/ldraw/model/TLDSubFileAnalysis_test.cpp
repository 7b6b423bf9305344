/*
 * Runs the subfile analysis by loading small LDraw texts through DocFixture, then checks what it
 * logged and what it left on the subfile and its lines. The main test is table-driven: each case
 * loads one text, compares the whole message list in order and hands the file and its main subfile
 * to a check function. Separate tests cover line numbers in multi-part documents, generators from
 * an installed factory, and BUFEXCHG visibility. The factory and the notifier are registered
 * through ldservices as plain pointers to locals, so both are set before the calls that use them
 * and reset to null before the test ends.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DocFixture.h"
#include "FileTestSupport.h"
#include "foundation/TStringList.h"
#include "ldraw/meta/TGroupMetaLine.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"

namespace {

using zarvo_test::DocFixture;
using zarvo_test::LogCapture;

// Builds one type 1 line: colour 16, position 0 0 0, nine matrix numbers, then the name. The
// default is the identity matrix; passing "-1 0 0 0 1 0 0 0 1" mirrors along X. The trailing
// newline lets cases join lines with +, so each call adds exactly one line to the index count.
std::string subFileAnalysisRef(const char* name, const char* matrix = "1 0 0 0 1 0 0 0 1") {
    return std::string("1 16 0 0 0 ") + matrix + " " + name + "\n";
}
// A triangle with corners (0,0,0), (1,0,0) and (0,1,0), the smallest text that counts as a
// subfile's own geometry. Put after "0 !: " it becomes TEXMAP-only geometry instead.
const std::string tri = "3 16 0 0 0 1 0 0 0 1 0\n";
// START opens a block that lasts until an END or a STEP, while the NEXT form below waits for a
// single piece of geometry. Both carry the same three points and image, so the cases differ only
// in how the block ends.
const std::string texStart = "0 !TEXMAP START PLANAR -10 0 10 10 0 10 -10 0 -10 logo.png\n";
const std::string texNext = "0 !TEXMAP NEXT PLANAR -10 0 10 10 0 10 -10 0 -10 logo.png\n";
// Expected wherever neither a !LDRAW_ORG line nor a CONTENT line settles the kind. It follows the
// messages about single lines and precedes the conclusions, so its place in a list also checks
// that order.
const std::string guess = "W:Filetype is unknown, will try to guess it.";
// This closing verdict goes with isPart(), not with level(): the "0 !LDRAW_ORG Model" case with a
// triangle ends at level 3 and still logs the model text.
const std::string asModel = "I:Subfile is a model level object";
const std::string asPart = "I:Subfile is a part level object";
const std::string partByContent =
    "I:Subfile contains line(s) of type 2..5 or TEXMAP info, will treat it like a part.";

// Every message of the load, as "E:", "W:", "P:" or "I:" and the text; the context's own
// opening and closing lines are left out.
std::vector<std::string> messages(const LogCapture& log) {
    std::vector<std::string> out;
    static const char* const marks[] = {"E:", "W:", "P:", "I:"};
    for (const auto& e : log.entries())
        if (e.message != "Starting" && e.message != "Done")
            out.push_back(marks[e.level] + e.message);
    return out;
}

// What a save of the file writes.
std::vector<std::string> subFileAnalysisSaved(const TLDFile* file) {
    // Suppressed lines are missing from this list while refused ones are still in it, so an index
    // into the result can differ from the index lineAt() takes.
    TStringList list;
    file->getLines(list, false);
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list[i].toUtf8());
    return out;
}

// Gives null when the line is not a reference. The checks dereference the result at once, so the
// index must be that of a type 1 line, counted from 0 with the meta lines included.
TLDRefLine* refAt(TLDSubFile* s, int index) { return dynamic_cast<TLDRefLine*>(s->lineAt(index)); }

// Three definitions with gaps between their ids. With members for each, file order turns 7, 20 and
// 35 into 0, 1 and 2; the next case leaves 7 without members to show what dropping it does to the
// numbers.
const std::string groups7_20_35 =
    "0 !ZARVO GROUP_DEF [topLevel=false] [LID=7] [GID=a]\n"
    "0 !ZARVO GROUP_DEF [topLevel=false] [LID=20] [GID=b]\n"
    "0 !ZARVO GROUP_DEF [topLevel=false] [LID=35] [GID=c]\n";

}  // namespace

// The rules of the pass, each shown by a small file: the messages it logs (exact, in order)
// and what it decides.
TEST(TLDSubFileAnalysis, FixturesShowEachRule) {
    struct Case {
        const char* title;
        const char* path;
        int locationKind;
        std::string text;
        std::vector<std::string> logged;
        std::function<void(TLDFile*, TLDSubFile*)> check;
    } cases[] = {
        {"an empty subfile is a new model", "\\user\\new.ldr", 5, "",
         {guess, "I:Subfile seems to be empty, will treat it as a new model.", asModel},
         [](TLDFile*, TLDSubFile* s) {
             // Level 1 is shared with files made only of references, so hasOnlyRefs() is what
             // tells them apart: with no lines at all it is false.
             EXPECT_EQ(s->level(), 1);
             EXPECT_FALSE(s->isPart());
             EXPECT_FALSE(s->hasOnlyRefs());
         }},
        {"only references in a user folder make a model", "\\user\\pair.dat", 5, subFileAnalysisRef("a.dat") + subFileAnalysisRef("b.dat"),
         {guess, "I:Subfile has only references, will treat it as a model.", asModel},
         [](TLDFile*, TLDSubFile* s) {
             EXPECT_EQ(s->level(), 1);
             EXPECT_FALSE(s->isPart());
             EXPECT_TRUE(s->hasOnlyRefs());
             EXPECT_FALSE(s->isMeshLevel());
         }},
        {"only references in a library parts folder make a part drawn by reference", "\\lib\\parts\\pair.dat", 2,
         subFileAnalysisRef("a.dat") + subFileAnalysisRef("b.dat"), {guess, asPart},
         [](TLDFile*, TLDSubFile* s) {
             // The level stays 1 because both references use the identity matrix; the location
             // changes only the part flag. The next case mirrors one of them and gets level 3.
             EXPECT_EQ(s->level(), 1);
             EXPECT_TRUE(s->isPart());
         }},
        {"a mirrored reference in a library part needs a mesh", "\\lib\\parts\\pair.dat", 2,
         subFileAnalysisRef("a.dat") + subFileAnalysisRef("b.dat", "-1 0 0 0 1 0 0 0 1"),
         {guess,
          "I:Subfile in library location has only references, but one or more of these apply scaling/mirroring "
          "transformations, will treat it as a part.",
          asPart},
         [](TLDFile*, TLDSubFile* s) {
             // The second matrix has determinant -1 * 1 * 1 = -1, a mirroring. That one reference
             // lifts the whole subfile from level 1 to 3, although it still has no geometry of its
             // own.
             EXPECT_EQ(s->level(), 3);
             EXPECT_TRUE(s->isPart());
             EXPECT_TRUE(s->isMeshLevel());
         }},
        {"an empty line keeps a TEXMAP NEXT waiting, a type 2 line ends it", "\\lib\\parts\\t.dat", 2,
         texNext + "\n2 24 0 0 0 1 1 1\n",
         {"W:Expected TEXMAP NEXT follow up geometry, will ignore the NEXT statement.", guess, partByContent, asPart},
         [](TLDFile*, TLDSubFile* s) {
             // The lines are 0 NEXT, 1 empty, 2 the type 2 line. Only the NEXT is refused; the
             // line that ended the wait is parsed as usual, and hasTexMap() is true even though
             // the statement was ignored.
             EXPECT_EQ(s->lineAt(0)->getTextState(), tsRefused);
             EXPECT_EQ(s->lineAt(2)->getTextState(), tsParsed);
             EXPECT_TRUE(s->hasTexMap());
         }},
        {"a STEP ends a TEXMAP block, the END after it is unexpected", "\\lib\\parts\\t.dat", 2,
         texStart + tri + "0 STEP\n0 !TEXMAP END\n",
         {"W:Unexpected TEXMAP END, ignoring.", guess, partByContent, asPart},
         [](TLDFile*, TLDSubFile* s) {
             // The STEP at index 2 has already closed the block, so the END at index 3 finds none
             // open. The START keeps its parsed state, since the block did hold a triangle.
             EXPECT_EQ(s->lineAt(0)->getTextState(), tsParsed);
             EXPECT_EQ(s->lineAt(3)->getTextState(), tsRefused);
         }},
        {"TEXMAP-only geometry outside a block is ignored but still counted", "\\lib\\parts\\t.dat", 2,
         "0 !: " + tri, {"W:Unexpected TEXMAP \"!:\" geometry, ignoring.", guess, partByContent, asPart},
         [](TLDFile*, TLDSubFile* s) {
             // Refusing the line does not undo its effect on the subfile: the triangle behind "!:"
             // still brings level 3 and the part-by-content message.
             EXPECT_EQ(s->lineAt(0)->getTextState(), tsRefused);
             EXPECT_EQ(s->level(), 3);
         }},
        {"a comment cancels an INVERTNEXT", "\\lib\\parts\\i.dat", 2,
         "0 BFC CERTIFY CCW\n0 BFC INVERTNEXT\n0 a comment\n" + subFileAnalysisRef("a.dat"),
         {"E:Expected type 1 line after INVERTNEXT, inversion ignored.", guess, asPart},
         [](TLDFile*, TLDSubFile* s) {
             EXPECT_FALSE(refAt(s, 3)->bfcInvert);
             EXPECT_EQ(s->lineAt(1)->getLinked(), nullptr);
             EXPECT_EQ(s->bfcCertify(), 1);
         }},
        {"an INVERTNEXT waits across a triangle for its reference", "\\lib\\parts\\i.dat", 2,
         "0 BFC CERTIFY CCW\n0 BFC INVERTNEXT\n" + tri + subFileAnalysisRef("a.dat") + subFileAnalysisRef("b.dat"), {guess, partByContent, asPart},
         [](TLDFile*, TLDSubFile* s) {
             // The inversion is used up by the first reference after it: index 3 gets it, index 4
             // does not. The triangle at index 2 neither takes nor cancels it, unlike the comment
             // in the case before.
             EXPECT_TRUE(refAt(s, 3)->bfcInvert);
             EXPECT_FALSE(refAt(s, 4)->bfcInvert);
             EXPECT_EQ(s->lineAt(1)->getLinked(), s->lineAt(3));
         }},
        {"an INVERTNEXT of an uncertified part is misplaced", "\\lib\\parts\\i.dat", 2,
         "0 BFC INVERTNEXT\n" + subFileAnalysisRef("a.dat"), {"W:First BFC related token must be CERTIFY, ignoring.", guess, asPart},
         [](TLDFile*, TLDSubFile* s) { EXPECT_FALSE(refAt(s, 1)->bfcInvert); }},
        {"high local group ids are renumbered and the memberships follow", "\\user\\g.ldr", 5,
         groups7_20_35 + "0 !ZARVO GROUP_NXT [ids=7] [nrs=1]\n" + subFileAnalysisRef("a.dat") +
             "0 !ZARVO GROUP_NXT [ids=20,35] [nrs=1,1]\n" + subFileAnalysisRef("b.dat") + "0 !ZARVO GROUP_NXT [ids=20] [nrs=2]\n" +
             subFileAnalysisRef("c.dat"),
         {"P:Renumbering local group IDs, as they seem to be unnecessarily high valued.", guess,
          "I:Subfile has only references, will treat it as a model.", asModel},
         [](TLDFile* f, TLDSubFile* s) {
             // The mapping is 7 to 0, 20 to 1 and 35 to 2, and it has to reach the ids lists too:
             // [ids=20,35] becomes [ids=1,2]. The nrs values are positions inside a group and stay
             // as they were. If only the definitions changed, the memberships would point at
             // unknown groups.
             const std::vector<std::string> expected = {
                 "0 !ZARVO GROUP_DEF [topLevel=false] [LID=0] [GID=a]",
                 "0 !ZARVO GROUP_DEF [topLevel=false] [LID=1] [GID=b]",
                 "0 !ZARVO GROUP_DEF [topLevel=false] [LID=2] [GID=c]",
                 "0 !ZARVO GROUP_NXT [ids=0] [nrs=1]",
                 "1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat",
                 "0 !ZARVO GROUP_NXT [ids=1,2] [nrs=1,1]",
                 "1 16 0 0 0 1 0 0 0 1 0 0 0 1 b.dat",
                 "0 !ZARVO GROUP_NXT [ids=1] [nrs=2]",
                 "1 16 0 0 0 1 0 0 0 1 0 0 0 1 c.dat"};
             EXPECT_EQ(subFileAnalysisSaved(f), expected);
             // The link is kept on both sides, from the reference to its GROUP_NXT and back, so
             // code that moves or removes either line has to update both.
             EXPECT_EQ(s->lineAt(4)->getGroupNxtMeta(), s->lineAt(3));
             EXPECT_EQ(s->lineAt(3)->getLinkedBy(), s->lineAt(4));
             // Renumbering rewrites lines during the load, so the file counts as changed although
             // nobody has edited it.
             EXPECT_TRUE(f->mainChanged());
         }},
        {"a definition without members is dropped and keeps its place in the numbering", "\\user\\g.ldr", 5,
         groups7_20_35 + "0 !ZARVO GROUP_NXT [ids=20,35] [nrs=1,1]\n" + subFileAnalysisRef("b.dat"),
         {"W:GROUP_DEF with lid 7 has no members inside this subfile, dropping the definition.",
          "P:Renumbering local group IDs, as they seem to be unnecessarily high valued.", guess,
          "I:Subfile has only references, will treat it as a model.", asModel},
         [](TLDFile* f, TLDSubFile* s) {
             EXPECT_EQ(s->lineAt(0)->getTextState(), tsSuppressed);
             const std::vector<std::string> expected = {
                 "0 !ZARVO GROUP_DEF [topLevel=false] [LID=1] [GID=b]",
                 "0 !ZARVO GROUP_DEF [topLevel=false] [LID=2] [GID=c]", "0 !ZARVO GROUP_NXT [ids=1,2] [nrs=1,1]",
                 "1 16 0 0 0 1 0 0 0 1 0 0 0 1 b.dat"};
             EXPECT_EQ(subFileAnalysisSaved(f), expected);
         }},
        {"a duplicate of a definition dropped for want of members is dropped with it", "\\user\\g.ldr", 5,
         "0 !ZARVO GROUP_DEF [topLevel=false] [LID=0] [GID=a]\n0 !ZARVO GROUP_DEF [topLevel=false] [LID=0] [GID=b]\n" +
             subFileAnalysisRef("a.dat"),
         {"W:Duplicate GROUP_DEF meta encountered (localID=0), ignoring this one.",
          "W:GROUP_DEF with lid 0 has no members inside this subfile, dropping the definition.",
          "W:GROUP_DEF with lid 0 has no members inside this subfile, dropping the definition.", guess,
          "I:Subfile has only references, will treat it as a model.", asModel},
         [](TLDFile* f, TLDSubFile* s) {
             // The second line was first ignored as a duplicate, yet it ends up suppressed, not
             // refused. Refused lines are still saved, so otherwise the next load would find it as
             // the first and only definition with LID 0.
             EXPECT_EQ(s->lineAt(1)->getTextState(), tsSuppressed);
             EXPECT_EQ(subFileAnalysisSaved(f), std::vector<std::string>{"1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat"});
         }},
        {"a top-level duplicate of a definition dropped for want of members takes its place", "\\user\\g.ldr", 5,
         "0 !ZARVO GROUP_DEF [topLevel=false] [LID=0] [GID=a]\n"
         "0 !ZARVO GROUP_DEF [topLevel=true] [LID=5] [GID=a] [name=Top]\n" + subFileAnalysisRef("a.dat"),
         {"W:Duplicate GROUP_DEF meta encountered (globalID=a), ignoring this one.",
          "W:GROUP_DEF with lid 0 has no members inside this subfile, dropping the definition.",
          "P:Renumbering local group IDs, as they seem to be unnecessarily high valued.", guess,
          "I:Subfile has only references, will treat it as a model.", asModel},
         [](TLDFile* f, TLDSubFile* s) {
             // Once the first definition is dropped, the duplicate by GID is no longer one and is
             // parsed after all. Being top-level, it survives without members. Its LID goes from 5
             // to 1, as the dropped line keeps place 0, and the saved text gains a center because
             // the line is written anew from its values.
             EXPECT_EQ(s->lineAt(1)->getTextState(), tsParsed);
             // The next load reads what this one keeps: no further renumbering.
             EXPECT_EQ(subFileAnalysisSaved(f), (std::vector<std::string>{
                                     "0 !ZARVO GROUP_DEF [topLevel=true] [LID=1] [GID=a] [name=Top] [center=0 0 0]",
                                     "1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat"}));
         }},
        {"ids that stay too high once the dropped definitions are gone are renumbered now", "\\user\\g.ldr", 5,
         "0 !ZARVO GROUP_DEF [topLevel=false] [LID=0] [GID=a]\n"
         "0 !ZARVO GROUP_DEF [topLevel=true] [LID=3] [GID=b] [name=Top]\n" + subFileAnalysisRef("a.dat"),
         {"W:GROUP_DEF with lid 0 has no members inside this subfile, dropping the definition.",
          "P:Renumbering local group IDs, as they seem to be unnecessarily high valued.", guess,
          "I:Subfile has only references, will treat it as a model.", asModel},
         [](TLDFile* f, TLDSubFile*) {
             // Here 3 becomes 0, not 1: the dropped definition holds no place in this numbering,
             // in contrast to the two cases above where it does. Top-level group b is kept
             // although nothing belongs to it.
             EXPECT_EQ(subFileAnalysisSaved(f), (std::vector<std::string>{
                                     "0 !ZARVO GROUP_DEF [topLevel=true] [LID=0] [GID=b] [name=Top] [center=0 0 0]",
                                     "1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat"}));
         }},
        {"a GROUP_DEF after the first reference is dropped and not saved", "\\user\\g.ldr", 5,
         subFileAnalysisRef("a.dat") + "0 !ZARVO GROUP_DEF [topLevel=true] [LID=1]\n",
         {"E:GROUP_DEF meta's are only allowed in the header, dropping this one.", guess,
          "I:Subfile has only references, will treat it as a model.", asModel},
         [](TLDFile* f, TLDSubFile* s) {
             // Being top-level does not save this definition. The reference at index 0 has ended
             // the header, so the line after it is suppressed and the file is written without it.
             EXPECT_EQ(s->lineAt(1)->getTextState(), tsSuppressed);
             EXPECT_EQ(subFileAnalysisSaved(f), std::vector<std::string>{"1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat"});
         }},
        {"duplicate definitions, unknown groups and a second GROUP_NXT in a row", "\\user\\g.ldr", 5,
         "0 !ZARVO GROUP_DEF [topLevel=false] [LID=1] [GID=a]\n0 !ZARVO GROUP_DEF [topLevel=false] [LID=1] [GID=b]\n"
         "0 !ZARVO GROUP_DEF [topLevel=false] [LID=2] [GID=a]\n0 !ZARVO GROUP_NXT [ids=1] [nrs=1]\n"
         "0 !ZARVO GROUP_NXT [ids=1,9] [nrs=1,1]\n" +
             subFileAnalysisRef("a.dat") + "0 !ZARVO GROUP_NXT [ids=5] [nrs=1]\n" + subFileAnalysisRef("b.dat"),
         {"W:Duplicate GROUP_DEF meta encountered (localID=1), ignoring this one.",
          "W:Duplicate GROUP_DEF meta encountered (globalID=a), ignoring this one.",
          "E:GROUP_NXT meta encountered while still processing the previous one, dropping the previous one.",
          "W:Unknown group referenced, the reference will be removed.",
          "W:Unknown group referenced, the reference will be removed.",
          "W:Group meta references zero groups, the reference will be removed.", guess,
          "I:Subfile has only references, will treat it as a model.", asModel},
         [](TLDFile* f, TLDSubFile* s) {
             EXPECT_EQ(s->lineAt(1)->getTextState(), tsRefused);
             EXPECT_EQ(s->lineAt(2)->getTextState(), tsRefused);
             EXPECT_EQ(s->lineAt(3)->getTextState(), tsSuppressed);
             EXPECT_EQ(s->lineAt(5)->getGroupNxtMeta(), s->lineAt(4));
             EXPECT_EQ(s->lineAt(6)->getTextState(), tsSuppressed);
             EXPECT_EQ(s->lineAt(7)->getGroupNxtMeta(), nullptr);
             EXPECT_EQ(subFileAnalysisSaved(f)[2], "0 !ZARVO GROUP_DEF [topLevel=false] [LID=2] [GID=a]");  // ignored: as read
             EXPECT_EQ(subFileAnalysisSaved(f)[3], "0 !ZARVO GROUP_NXT [ids=1] [nrs=1]");
         }},
        {"a second SCRIPT is ignored, a second HINTS only warned about", "\\user\\s.ldr", 5,
         "0 !ZARVO SCRIPT [source=a.lua]\n0 !ZARVO SCRIPT [source=b.lua]\n0 !ZARVO HINTS [fakeSeam=yes]\n"
         "0 !ZARVO HINTS [fakeSeam=no]\n" +
             subFileAnalysisRef("a.dat"),
         {"W:Multiple script meta's in subfile, current version only supports one script per subfile. Ignoring "
          "this one.",
          "W:Multiple hints meta's in subfile, only the last one will be applied.", guess,
          "I:Subfile has only references, will treat it as a model.", asModel},
         [](TLDFile*, TLDSubFile* s) {
             // The two metas resolve duplicates in opposite ways: the first SCRIPT wins and the
             // second is refused, while both HINTS lines stay parsed and the last one applies.
             EXPECT_EQ(s->lineAt(0)->getTextState(), tsParsed);
             EXPECT_EQ(s->lineAt(1)->getTextState(), tsRefused);
             EXPECT_EQ(s->lineAt(2)->getTextState(), tsParsed);
             EXPECT_EQ(s->lineAt(3)->getTextState(), tsParsed);
         }},
        {"a ~Moved to description redirects", "\\user\\moved.dat", 5, "0 ~Moved to 3001\n" + subFileAnalysisRef("3001.dat"),
         {"I:Description prefix marks subfile as a redirection (~moved).", guess,
          "I:Subfile has only references, will treat it as a model.", asPart},
         [](TLDFile*, TLDSubFile* s) {
             // The description outweighs the content here: the log says the references make it a
             // model, yet the closing verdict is a part.
             EXPECT_TRUE(s->isRedirected());
             EXPECT_TRUE(s->isPart());
             EXPECT_EQ(s->level(), 1);
         }},
        {"a triangle clears the redirection again", "\\user\\moved.dat", 5, "0 ~Moved to 3001\n" + subFileAnalysisRef("3001.dat") + tri,
         {"I:Description prefix marks subfile as a redirection (~moved).",
          "W:Subfile contains line(s) of type 2..5, this invalidates its 'redirection/colorpart/alias' ('~Moved' / "
          "'_' / '=') status.",
          guess, partByContent, asPart},
         [](TLDFile*, TLDSubFile* s) {
             // The triangle removes only the redirection. The subfile remains a part, now because
             // of its content, and its level rises from 1 to 3.
             EXPECT_FALSE(s->isRedirected());
             EXPECT_TRUE(s->isPart());
             EXPECT_EQ(s->level(), 3);
         }},
        {"description prefixes of subparts, aliases and colour parts", "\\user\\x.dat", 5,
         "0 ~_=Odd\n" + subFileAnalysisRef("a.dat"),
         {"W:Description prefix includes '~' character, it might be a subpart or obsolete.",
          "W:Description prefix marks subfile as an alias, but no such information was given in a !LDRAW_ORG meta.",
          "W:Description prefix marks subfile as a physical color part, but no such information was given in a "
          "!LDRAW_ORG meta.",
          guess, "I:Subfile has only references, will treat it as a model.", asPart},
         [](TLDFile*, TLDSubFile* s) {
             // Each character of "~_=" is read on its own and sets one flag: "~" the tilde flag,
             // "=" the redirection and "_" the colour part. The warnings come in the order "~",
             // "=", "_", not in the order of the text.
             EXPECT_TRUE(s->hasTildeDescription());
             EXPECT_TRUE(s->isRedirected());
             EXPECT_TRUE(s->isColourPart());
         }},
        {"file type lines decide level and flags", "\\user\\c.dat", 5,
         "0 Red brick\n0 !LDRAW_ORG Part Physical_Colour UPDATE 2004-01\n" + subFileAnalysisRef("3001.dat"),
         {"I:Subfile will be rendered by reference.", asPart},
         [](TLDFile*, TLDSubFile* s) {
             // Physical_Colour sets the redirection as well as the colour flag, with no prefix in
             // the description. As the type is stated, no guess is logged.
             EXPECT_EQ(s->level(), 1);
             EXPECT_TRUE(s->isColourPart());
             EXPECT_TRUE(s->isRedirected());
         }},
        {"a model with geometry is drawn as a part but stays a model", "\\user\\m.ldr", 5,
         "0 !LDRAW_ORG Model\n" + tri,
         {"W:Subfile is described as a model in the header, but it contains line(s) of type 2..5 or TEXMAP "
          "information, will treat it as a part.",
          asModel},
         [](TLDFile*, TLDSubFile* s) {
             // Level and part flag come from different sources: the triangle forces level 3 for
             // drawing, while the header keeps the subfile a model.
             EXPECT_EQ(s->level(), 3);
             EXPECT_FALSE(s->isPart());
         }},
        {"a configuration file with content", "\\user\\ldconfig.ldr", 5, "0 !LDRAW_ORG Configuration\n" + subFileAnalysisRef("a.dat"),
         {"W:Subfile is described as a configuration file, but it contains line(s) of type 2..5. The non cfg content "
          "might be ignored depending on usage.",
          "I:Subfile is a config (non gui) level object"},
         [](TLDFile*, TLDSubFile* s) { EXPECT_EQ(s->level(), 1); }},
        {"old header forms are written in the new form", "\\user\\n.ldr", 5,
         "0 NAME n.ldr\n0 AUTHOR Jane\n0 Author: John\n",
         {"W:The header name meta has the unofficial format, new format will be used upon first save.",
          "W:The header author has the unofficial format, new format will be used upon first save.",
          "W:Multiple author meta's in subfile only the first will be used for header updates.", guess,
          "I:Subfile seems to be empty, will treat it as a new model.", asModel},
         [](TLDFile* f, TLDSubFile* s) {
             // The first two lines are rewritten, "NAME" to "Name:" and "AUTHOR" to "Author:", and
             // the second author is kept although only the first is used for updates. Header lines
             // do not count as content, so the subfile is still treated as empty.
             EXPECT_EQ(subFileAnalysisSaved(f), (std::vector<std::string>{"0 Name: n.ldr", "0 Author: Jane", "0 Author: John"}));
             EXPECT_TRUE(s->autoName());
         }},
        {"managed geometry: the content line overrides the file type", "\\user\\spring.dat", 5,
         "0 !LDRAW_ORG Model\n0 !ZARVO CONTENT [type=spring]\n" + tri,
         {"W:This line overrides any previous read behavior control information (e.g. !LDRAW_ORG).",
          "I:Subfile needs rendering preparation.", asModel},
         [](TLDFile*, TLDSubFile* s) {
             // wantedGenerator() keeps the kind the file asked for even though the generator
             // actually present is the static one, so the two must not be taken as the same thing.
             EXPECT_EQ(s->level(), 3);
             EXPECT_EQ(s->wantedGenerator(), gkSpring);
             ASSERT_NE(s->generator(), nullptr);  // none installed: a static one
             EXPECT_EQ(s->generator()->getDocKind(), 4);
         }},
        {"a file type line under managed geometry is ignored", "\\user\\hose.dat", 5,
         tri + "0 !ZARVO CONTENT [type=path]\n0 !LDRAW_ORG Part\n0 !ZARVO PATH_LENGTH [length=10]\n",
         {"W:Subfile has managed geometry, yet 'normal' LDraw lines have been encountered. All such lines will be "
          "ignored for this subfile. Do note other LDraw software is likly to render everything.",
          "W:Subfile has managed geometry, ignoring normal file type meta.", "I:Subfile needs rendering preparation.",
          asModel},
         [](TLDFile*, TLDSubFile* s) {
             // The triangle stands ahead of the CONTENT line and brings the warning about normal
             // lines; in the spring case, where it comes after CONTENT, no such warning is
             // expected. The file type line at index 2 is refused, while the path meta at index 3
             // is accepted.
             EXPECT_EQ(s->lineAt(2)->getTextState(), tsRefused);
             EXPECT_EQ(s->lineAt(3)->getTextState(), tsParsed);
             EXPECT_EQ(s->wantedGenerator(), gkPath);
         }},
        {"a path meta ends the header", "\\user\\hose.dat", 5,
         "0 !ZARVO CONTENT [type=path]\n0 !ZARVO PATH_LENGTH [length=10]\n0 !ZARVO GROUP_DEF [topLevel=true] [LID=0]\n",
         {"E:GROUP_DEF meta's are only allowed in the header, dropping this one.",
          "I:Subfile needs rendering preparation.", asModel},
         [](TLDFile*, TLDSubFile* s) { EXPECT_EQ(s->lineAt(2)->getTextState(), tsSuppressed); }},
        {"path and spring metas outside their content", "\\user\\x.ldr", 5,
         "0 !ZARVO PATH_LENGTH [length=10]\n0 !ZARVO SPRING_POINT [group=start] [a=1]\n" + subFileAnalysisRef("a.dat"),
         {"W:Path meta not supported outside path content, ignoring meta.",
          "W:Spring meta not supported outside spring content, ignoring meta.", guess,
          "I:Subfile has only references, will treat it as a model.", asModel},
         [](TLDFile*, TLDSubFile* s) {
             // Without a CONTENT line both metas are refused, and they do not imply a content type
             // either: no generator is wanted and none is created.
             EXPECT_EQ(s->lineAt(0)->getTextState(), tsRefused);
             EXPECT_EQ(s->lineAt(1)->getTextState(), tsRefused);
             EXPECT_EQ(s->wantedGenerator(), gkNone);
             EXPECT_EQ(s->generator(), nullptr);
         }},
        {"a GENERATED block without a content type stays static", "\\user\\gen.ldr", 5,
         "0 !ZARVO GENERATED\n" + tri,
         {"W:Can not manage a GENERATED content block without a known content type, subfile will be used static.",
          guess, partByContent, asPart},
         [](TLDFile*, TLDSubFile* s) { EXPECT_EQ(s->wantedGenerator(), gkStatic); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // A fresh fixture and a fresh log for each case keep documents and messages from leaking
        // into the next one. The capture has to exist before the load, since the messages are
        // written during it.
        DocFixture docs;
        LogCapture log;
        TLDFile* file = docs.load(c.path, c.text, {c.locationKind});
        EXPECT_EQ(messages(log), c.logged) << log.dump();
        // Runs even when the message comparison above failed, as that is an EXPECT. An ASSERT
        // inside a check leaves only that function, so the loop goes on with the next case.
        c.check(file, file->mainSubFile());
    }
}

// The messages name the line: counted from the start of the file in a multi-part document, with
// the subfile named once the lines are done.
TEST(TLDSubFileAnalysis, MultiPartDocumentsReportFileLineNumbers) {
    DocFixture docs;
    LogCapture log;
    TLDFile* file = docs.load("\\user\\set.mpd", "0 FILE a.ldr\n" + subFileAnalysisRef("b.ldr") + "0 FILE b.ldr\n0 !: " + tri);
    ASSERT_EQ(file->subFiles().count(), 2);
    EXPECT_TRUE(filetest::logHasLine(log, "| line 4 | Unexpected TEXMAP \"!:\" geometry, ignoring.")) << log.dump();
    EXPECT_TRUE(filetest::logHasLine(log, "| b.ldr | Subfile is a part level object")) << log.dump();
    EXPECT_TRUE(filetest::logHasLine(log, "| a.ldr | Subfile is a model level object")) << log.dump();
}

// A factory installed by the generating subsystem makes the generator the pass asks for.
TEST(TLDSubFileAnalysis, GeneratorsComeFromTheInstalledFactory) {
    // Records each request before deciding on it, so kinds it declines show up in asked and lines
    // too. The line pointers are borrowed from the loaded documents and are compared while docs is
    // still alive.
    struct Factory : TLDGeneratorFactory {
        std::unique_ptr<TGeneratorBase> newGenerator(TLDGeneratorKind kind, TLDSubFile* owner,
                                                     TLDLineBase* generatedLine) override {
            asked.push_back(kind);
            lines.push_back(generatedLine);
            struct PathGenerator : TGeneratorBase {
                using TGeneratorBase::TGeneratorBase;
                TLDDocKind getDocKind() const override { return dkPath; }
                void postAnalyse(TLogContext*, bool fileLineNumbers) override { numbered = fileLineNumbers; }
                bool numbered = false;
            };
            // Null is a valid answer and means the factory has nothing for this kind; the subfile
            // then falls back to a static generator.
            if (kind != gkPath)
                return nullptr;
            return std::make_unique<PathGenerator>(owner);
        }
        std::vector<TLDGeneratorKind> asked;
        std::vector<TLDLineBase*> lines;
    } factory;
    // Must come before the loads, because generators are requested while a document is analysed.
    // The reset after them keeps later loads from calling a factory that no longer exists.
    ldservices::setGenerators(&factory);
    DocFixture docs;
    TLDSubFile* hose =
        docs.load("\\user\\hose.ldr", "0 !ZARVO CONTENT [type=path]\n0 !ZARVO GENERATED\n" + tri)->mainSubFile();
    TLDSubFile* block = docs.load("\\user\\block.ldr", "0 !ZARVO GENERATED\n" + tri)->mainSubFile();
    ldservices::setGenerators(nullptr);

    // One request per document, in load order. The GENERATED line is handed over with it: index 1
    // in the hose, behind its CONTENT line, and index 0 in the block, which has no content type
    // and so asks for a static generator.
    EXPECT_EQ(factory.asked, (std::vector<TLDGeneratorKind>{gkPath, gkStatic}));
    EXPECT_EQ(factory.lines, (std::vector<TLDLineBase*>{hose->lineAt(1), block->lineAt(0)}));
    ASSERT_NE(hose->generator(), nullptr);
    EXPECT_EQ(hose->generator()->getDocKind(), 2);
    EXPECT_TRUE(hose->isPartLevel());  // the generator answers
    ASSERT_NE(block->generator(), nullptr);  // the factory made none: a static one
    EXPECT_EQ(block->generator()->getDocKind(), 4);
}

// RETRIEVE hides what was built since its STORE, in the finished model and at positions after it.
TEST(TLDSubFileAnalysis, BufferExchangeVisibility) {
    // Keeps the kind of each notice and the subfile it names, or null when the message is not a
    // TSubFileNotification, so an unexpected notice would still be counted.
    struct Notices : TLDNotifier {
        void post(TAppNotification& msg) override {
            auto* m = notificationCast<TSubFileNotification>(&msg);
            got.push_back({msg.kind(), m ? m->payload().subFile : nullptr});
        }
        std::vector<std::pair<int, TLDSubFile*>> got;
    } notices;
    DocFixture docs;
    // By index: 0 a, 1 STORE, 2 b, 3 STEP, 4 c, 5 RETRIEVE, 6 d, 7 STEP. Only the references
    // between STORE and RETRIEVE, 2 and 4, are ever hidden.
    TLDSubFile* s = docs.load("\\user\\b.ldr", subFileAnalysisRef("a.dat") + "0 BUFEXCHG A STORE\n" + subFileAnalysisRef("b.dat") + "0 STEP\n" +
                                                   subFileAnalysisRef("c.dat") + "0 BUFEXCHG A RETRIEVE\n" + subFileAnalysisRef("d.dat") + "0 STEP\n")
                        ->mainSubFile();
    // Writes one digit per line. Value 1 stands for shown in the finished model and value 2 for
    // shown at the current position, so 3 is visible in both, 0 in neither, and 2 only at the
    // position.
    auto bits = [s] {
        std::string out;
        for (int i = 0; i < s->lineCount(); ++i)
            out += char('0' + s->lineAt(i)->visibility);
        return out;
    };
    EXPECT_TRUE(s->hasBufRetrieve());
    // After the analysis, as at the end: b and c hidden; the STEP lines keep their bits.
    EXPECT_EQ(bits(), "33030333");
    // At the first step the RETRIEVE is still ahead: shown there, hidden in the finished model.
    EXPECT_EQ(s->updateBufExchgVisibility(s->lineAt(3), true, false), 2);
    EXPECT_EQ(bits(), "33232333");
    EXPECT_EQ(s->updateBufExchgVisibility(s->lineAt(7), true, false), 2);
    EXPECT_EQ(bits(), "33030333");
    // Buffers not respected: everything shows.
    EXPECT_EQ(s->updateBufExchgVisibility(nullptr, false, false), 2);
    EXPECT_EQ(bits(), "33333333");

    // A session step posts one notice when the visibility changed, none when it did not.
    ldservices::setNotifier(&notices);
    // Step 1 ends at the STEP with index 3, so the first call takes b and c from 3 to 2 and posts
    // a notice. The second finds the same bits already set and posts nothing.
    s->applySessionStep(true, 1);
    s->applySessionStep(true, 1);
    ldservices::setNotifier(nullptr);
    EXPECT_EQ(bits(), "33232333");
    ASSERT_EQ(notices.got.size(), 1u);
    EXPECT_EQ(notices.got[0].first, 8);
    EXPECT_EQ(notices.got[0].second, s);
}
