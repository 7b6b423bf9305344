// The model classes against real documents in an editing manager: listing, steps, edits as one
// undo entry, link lifetimes, placements through submodels, sets, snap info and the bins.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edit/EditFixture.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TGroupLayers.h"
#include "edit/TSelGroupSet.h"
#include "edit/TSelectionCommands.h"
#include "foundation/TNotifyKinds.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDNotifications.h"
#include "ldraw/model/TLDSubFile.h"
#include "script/ScriptFixture.h"
#include "script/TMacroManager.h"

using namespace zarvo_test;
using ::testing::HasSubstr;

namespace {

// Three nested levels. In Lua's counting main.ldr has 7 lines: title, brick, STEP, brick, comment,
// STEP, submodel. That makes 3 references and 3 steps, the last without a closing STEP. The two
// spellings 3001.dat and 3001.DAT show that names match regardless of case. sub.ldr places
// inner.ldr with a quarter turn, so a path to the 3003 brick runs through a shift and a rotation.
const char* const kMpd =
    "0 FILE main.ldr\n"
    "0 main\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
    "0 STEP\n"
    "1 14 0 -24 0 1 0 0 0 1 0 0 0 1 3001.DAT\n"
    "0 // a comment\n"
    "0 STEP\n"
    "1 1 40 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n"
    "0 NOFILE\n"
    "0 FILE sub.ldr\n"
    "0 sub\n"
    "1 2 10 0 0 0 0 1 0 1 0 -1 0 0 inner.ldr\n"
    "0 NOFILE\n"
    "0 FILE inner.ldr\n"
    "0 inner\n"
    "1 3 0 -8 5 1 0 0 0 1 0 0 0 1 3003.dat\n"
    "0 NOFILE\n";

// Connects the script side to an edit manager, a group manager and a macro manager owned by the
// test. open makes a document current, script loads the Lua side, and from then on snippets run in
// that one environment.
struct ModelTest : ScriptFixture, ::testing::Test {
    ModelTest() {
        setEditManager(&edit);
        setOpenSessions(&edit);
        setGroupManager(&groups);
        setMacroManager(&macros);
    }
    // Members die before the ScriptFixture base, which holds the script manager. Clearing that
    // manager first closes the environments while documents, groups and macros are still alive;
    // after that the global pointers to the dying managers are reset.
    ~ModelTest() override {
        manager->clear();
        setMacroManager(nullptr);
        setGroupManager(nullptr);
    }
    // The new session becomes the current one, which is what zrv.subfile(), zrv.session() and
    // zrv.selection() without arguments refer to. file points to the document opened last and is
    // owned by docs.
    TEditManagerSession* open(const std::string& path, const std::string& text) {
        file = docs.load(path, text);
        TEditManagerSession* s = edit.addSession(file->mainSubFile(), false);
        edit.setCurrentSession(s, false);
        return s;
    }
    // A global script; its function f runs as the macro "m" (one undo entry per run).
    TLuaEnv* script(const std::string& body) {
        // The body sits inside f, so loading does not run it; it may name globals that snippets
        // set later, as long as they exist when runMacro is called. With an empty body the call
        // just provides an environment.
        env = load("g.lua", "function f()\n" + body + "\nend\nzrv.macro('m'):setEvent('run', 'f')\n");
        return env;
    }
    // Looks the macro up by name and environment, so false means either that no such macro is
    // registered or that its run failed.
    bool runMacro() {
        const int i = macros.indexOf(TString("m"), env);
        return i >= 0 && macros.at(i)->run();
    }
    // Runs outside a macro. Edits made this way are gathered in the session, so tests call
    // flushScriptChanges before they undo or look at the history.
    std::string operator()(const std::string& code) { return eval(env, code); }

    DocFixture docs;
    TEditManager edit;
    TGroupManager groups;
    TMacroManager macros;
    TLDFile* file = nullptr;
    TLuaEnv* env = nullptr;
};

struct LuaModelCase {
    const char* code;
    const char* expected;
};

// The cases run in order in one environment, and globals such as sf or sel set by one case are
// used by later ones. Reordering or dropping a case can therefore break those after it.
void luaModelCheck(ModelTest& t, const std::vector<LuaModelCase>& cases) {
    for (const LuaModelCase& c : cases)
        EXPECT_EQ(t(c.code), c.expected) << c.code;
}

TEST_F(ModelTest, ListsLinesReferencesAndSteps) {
    open("\\m\\model.mpd", kMpd);
    script("");
    luaModelCheck(*this, {
        {"sf = zrv.subfile() return sf:getFileName(), sf:getLineCount(), sf:getRefCount()", "main.ldr 7 3"},
        {"return sf:getRefCount('3001.dat'), sf:getRefCount('SUB.LDR')", "2 1"},
        {"return sf:getRef('3001.dat'):getRefIndex(), sf:getRef('3001.dat', 2):getRefIndex()", "1 2"},
        {"return sf:getRef('3001.dat', 3):isLinked(), sf:getRef('3001.dat', 0):getRefIndex()", "false 1"},
        {"return sf:getRef(2):getName(), sf:getRef(2):getColor(), sf:getRef(3):getSubfile():getFileName()",
         "3001.DAT 14.0 sub.ldr"},
        {"return sf:getStepCount(), sf:getStepLineInfo(1)", "3 1 2"},
        {"return sf:getStepLineInfo(2)", "4 2"},
        {"return sf:getStepLineInfo(3)", "7 1"},
        {"return sf:getStepRefInfo(2)", "2 1"},
        {"return sf:getStepRefInfo(3)", "3 1"},
        {"return sf:getLine(6):isStepMeta(), sf:getLine(5):isMeta(), sf:getLine(5):getString()",
         "true true 0 // a comment"},
        {"return sf:getStepLineInfo(4)", "error: test:1: Index out of bound."},
        {"return sf:getGroupCount()", "error: test:1: Invalid number of parameters."},
        {"return sf:getGroupCount('x'), sf:getGroup(0):isLinked(), sf:getGroup(7):isLinked()", "0 false false"},
        {"return sf:getLine(0)", "error: test:1: Index out of bound."},
        {"return sf:getRef(0)", "error: test:1: Index out of bound."},
        {"return sf:getRef({})", "error: test:1: Invalid / unknown parameters."},
        {"u = zrv.subfile('nothing.ldr') return u:getFileName() == '', u:getLineCount()",
         "error: test:1: Active subfile link needed."},
        {"return zrv.subfile('sub.ldr'):getLine(2):getString()", "1 2 10 0 0 0 0 1 0 1 0 -1 0 0 inner.ldr"},
        {"return zrv.srcLine()", "error: test:1: bad argument #2 to 'srcLine' (zrvLine expected, got no value)"},
        {"l = zrv.srcLine(sf:getLine(2)) return l:getLineIndex(), l:hasSameLink(sf:getLine(2)), l:isRef()",
         "2 true true"},
        {"return zrv.srcLine.new", "nil"},
    });
}

// A path or spring part is generated content, not a model, whatever its part flag says.
TEST_F(ModelTest, PathAndSpringSubfilesAreNoModels) {
    // Reports whatever kind it was built with, which lets one class act as a path and as a spring.
    struct FlexGenerator : TGeneratorBase {
        FlexGenerator(TLDSubFile* owner, TLDDocKind kind) : TGeneratorBase(owner), kind(kind) {}
        TLDDocKind getDocKind() const override { return kind; }
        TLDDocKind kind;
    };
    open("\\m\\flex.mpd",
         "0 FILE main.ldr\n"
         "1 16 0 0 0 1 0 0 0 1 0 0 0 1 p.ldr\n"
         "1 16 0 0 0 1 0 0 0 1 0 0 0 1 s.ldr\n"
         "0 NOFILE\n"
         "0 FILE p.ldr\n"
         "0 p\n"
         "0 NOFILE\n"
         "0 FILE s.ldr\n"
         "0 s\n"
         "0 NOFILE\n");
    for (TLDDocKind kind : {dkPath, dkSpring}) {
        // Index 0 is main.ldr; p.ldr and s.ldr follow in the order of the text.
        TLDSubFile* flex = file->subFiles()[kind == dkPath ? 1 : 2];
        // The generator is handed over through a unique_ptr, so the subfile owns it from here on.
        flex->setGenerator(std::make_unique<FlexGenerator>(flex, kind));
    }
    script("");
    // Both generated subfiles answer false to isPart and to isModel, so isModel cannot be computed
    // as the opposite of isPart.
    luaModelCheck(*this, {
        {"local m = zrv.subfile() return m:isGenerated(), m:isModel()", "false true"},
        {"local p = zrv.subfile('p.ldr') return p:isGenerated(), p:isPart(), p:isModel()", "true false false"},
        {"local s = zrv.subfile('s.ldr') return s:isGenerated(), s:isPart(), s:isModel()", "true false false"},
    });
}

// Without an index the first argument is the text, and a second one is not read; a lone
// index has no text.
TEST_F(ModelTest, AddNewLineTakesItsTextFirstWhenNoIndexLeads) {
    open("\\m\\model.mpd", kMpd);
    script("");
    // addNewLine returns a link to the last line it added and the number of lines added. The
    // ignored second text shows in n being 1, and an appended line has an index equal to the line
    // count. With a leading 1 the text becomes the first line.
    luaModelCheck(*this, {
        {"sf = zrv.subfile() local l, n = sf:addNewLine('0 first', '0 second') return l:getString(), n, "
         "l:getLineIndex() == sf:getLineCount()",
         "0 first 1 true"},
        {"local l, n = sf:addNewLine(1, '0 top') return l:getString(), n, l:getLineIndex()", "0 top 1 1"},
        {"return sf:addNewLine(2)", "error: test:1: Invalid parameter value."},
    });
}

// An index may lead; the source follows it, and a missing source is a missing string, not a
// wrong count.
TEST_F(ModelTest, AddNewRefTakesAnOptionalIndexThenItsSource) {
    open("\\m\\model.mpd", kMpd);
    script("");
    // After a leading name the next argument is the colour: '3004.dat', 2 appends with colour 2.
    // Left out, the colour is 16 and the placement the identity. The refused calls come first and
    // must insert nothing, or the reference numbers checked at the end would shift.
    luaModelCheck(*this, {
        {"sf = zrv.subfile() return sf:addNewRef(2)",
         "error: test:1: bad argument #2 to 'addNewRef' (string expected, got no value)"},
        {"return sf:addNewRef({})", "error: test:1: bad argument #1 to 'addNewRef' (string expected, got table)"},
        {"return sf:addNewRef(1, {})", "error: test:1: bad argument #2 to 'addNewRef' (string expected, got table)"},
        {"return sf:addNewRef()", "error: test:1: Invalid number of parameters."},
        {"return sf:addNewRef(1, '3003.dat', 4, zrv.matrix(), 5)", "error: test:1: Invalid number of parameters."},
        {"local r = sf:addNewRef(1, '3003.dat') return r:getRefIndex(), r:getString()",
         "1 1 16 0 0 0 1 0 0 0 1 0 0 0 1 3003.dat"},
        {"local r = sf:addNewRef('3004.dat', 2) return r:getRefIndex() == sf:getRefCount(), r:getString()",
         "true 1 2 0 0 0 1 0 0 0 1 0 0 0 1 3004.dat"},
    });
}

TEST_F(ModelTest, AMacroRunIsOneUndoEntryAndModesZeroAndFourChangeNothing) {
    TEditManagerSession* s = open("\\m\\model.mpd", kMpd);
    const std::string before = savedText(file);
    script("local sf = zrv.subfile()\n"
           "L, N = sf:addNewLine(2, '0 a\\r\\n0 b\\r\\n0 c')\n"
           "M = sf:moveLine(1, 6)\n"
           "R = sf:addNewRef('3003.dat', 15, zrv.matrix(1,2,3))\n");
    const int entries = s->historyCount();
    ASSERT_TRUE(runMacro());
    EXPECT_EQ((*this)("return L:getString(), N, M, L:getLineIndex(), R:getString()"),
              "0 c 3 true 3 1 15 1 2 3 1 0 0 0 1 0 0 0 1 3003.dat");
    // Three edits in one run must make one history entry, so the single undo below has to restore
    // the text byte for byte.
    EXPECT_EQ(s->historyCount(), entries + 1);
    const std::string after = savedText(file);
    EXPECT_NE(after, before);
    EXPECT_THAT(after, HasSubstr("0 FILE main.ldr\n0 a\n0 b\n0 c\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n0 STEP\n0 main\n"));
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(savedText(file), before);
    ASSERT_TRUE(s->redo());
    EXPECT_EQ(savedText(file), after);
    // Viewing and no mode: nothing is done, nothing recorded.
    for (int mode : {imView, imNone}) {
        // In these modes the macro still runs to its end: the editing calls answer with unlinked
        // objects, 0 and false instead of raising errors.
        s->setIntMode(mode, false, false);
        const int count = s->historyCount();
        ASSERT_TRUE(runMacro());
        EXPECT_EQ((*this)("return L:isLinked(), N, M, R:isLinked()"), "false 0 false false") << mode;
        EXPECT_EQ(s->historyCount(), count);
        EXPECT_EQ(savedText(file), after);
    }
}

TEST_F(ModelTest, LinksDieWithTheirLinesFollowMovesAndLetGoOfClosedFiles) {
    TEditManagerSession* s = open("\\m\\model.mpd", kMpd);
    script("");
    // a and its clone b point to the same line; deleting through one has to unlink both.
    luaModelCheck(*this, {
        {"sf = zrv.subfile() a = sf:getLine(3) b = a:clone() return a:delete(), a:isLinked(), b:isLinked()",
         "true false false"},
    });
    // Closes the gathered edits into an undo entry; without it the undo below would not take back
    // the deletion as a step of its own.
    s->flushScriptChanges();
    ASSERT_TRUE(s->undo());
    luaModelCheck(*this, {
        {"return a:isLinked(), a:getString()", "false Not linked"},
        {"return a:getLineIndex()", "error: test:1: Active line link needed."},
        {"m = sf:getRef(3) return sf:moveLine(m, 2), m:isLinked(), m:getLineIndex(), m:getRefIndex()",
         "true true 2 1"},
    });
    s->flushScriptChanges();
    // Undoing the move: the link follows the line back.
    ASSERT_TRUE(s->undo());
    EXPECT_EQ((*this)("return m:getLineIndex()"), "7");
    // Collects one object of each kind, a subfile, line, reference, session and selection, so that
    // closing the file can be checked against them together.
    luaModelCheck(*this, {
        {"ses = zrv.session() sel = ses:getSelection() grp = zrv.group() ln = sf:getLine(1) r = sf:getRef(1)\n"
         "sel:add(r)",
         ""},
        {"return sel:getRefCount(), ses:isLinked(), sf:isLinked(), r:isLinked()", "1 true true true"},
    });
    // The file closes: every object lets go of it, and of its session.
    std::vector<TLDFile*> closing = {file};
    // The notice goes out while the file still exists, so that each object can let go of its
    // pointers. Only then is the document erased; in the other order the objects would be left
    // pointing to freed memory.
    TLDFileNotification msg(nkFilesClosing, TLDFileNotice{nullptr, &closing});
    hub.post(msg);
    docs.files.erase(std::find_if(docs.files.begin(), docs.files.end(), [&](auto& f) { return f.get() == file; }));
    // Questions for a name or text answer with an empty string or "Not linked", while calls that
    // need the object raise an error naming the kind of link.
    luaModelCheck(*this, {
        {"return sf:isLinked(), ln:isLinked(), r:isLinked(), ses:isLinked(), sel:isLinked(), m:isLinked()",
         "false false false false false false"},
        {"return sf:getLineCount()", "error: test:1: Active subfile link needed."},
        {"return r:getPos()", "error: test:1: Active refline link needed."},
        {"return ses:getMainSubfile()", "error: test:1: Active session link needed."},
        {"return sel:getLineCount()", "error: test:1: Active group link needed."},
        {"return ses:getName(), sf:getFileName(), r:getString()", "  Not linked"},
        {"return zrv.subfile():isLinked(), zrv.session():isLinked()", "false false"},
    });
}

TEST_F(ModelTest, PlacementsRoundTripThroughSubmodelsAndSetsMoveRigidly) {
    TEditManagerSession* s = open("\\m\\model.mpd", kMpd);
    script("");
    // The inner part, reached through both submodels, selected.
    TLDSubFile* main = s->subFile();
    TLDSubFile* sub = main->lineAt(7)->getRefSubFile();
    ASSERT_NE(sub, nullptr);
    TLDSubFile* inner = sub->lineAt(2)->getRefSubFile();
    ASSERT_NE(inner, nullptr);
    // The chain runs from the outermost reference to the part itself. The 3003 brick stands at
    // (0,-8,5) in inner.ldr, the quarter turn and the shift by 10 put it at (15,-8,0) in sub.ldr,
    // and the shift by 40 at (55,-8,0) in the main model.
    TLDRefChain chain;
    chain.add(main->lineAt(7));
    chain.add(sub->lineAt(2));
    chain.add(inner->lineAt(2));
    ASSERT_EQ(chain.last()->getCategory(), lcRef);
    s->selection()->addChainCopy(chain, true, true);
    // A second member that lies directly in the main model, so the moves below must treat nested
    // and direct members alike.
    s->selection()->addLine(main->lineAt(2), true, true);
    // setPosOri takes a placement in the main model, while the brick's line stores one relative to
    // inner.ldr. The value is converted through both submodels when written and back again when
    // read, hence a tolerance of 1e-9 rather than equality. add refuses a reference reached
    // through submodels, a line of another subfile and a plain number.
    luaModelCheck(*this, {
        {"sel = zrv.selection() return sel:getRefCount(), sel:getLineCount(), sel:getRef(1):isGroupItem()",
         "2 2 true"},
        {"r = sel:getRef(1) w = zrv.matrix(0,1,0, -1,0,0, 0,0,1) w:setPos(5, -7, 11)\n"
         "r:setPosOri(w) local g = r:getPosOri() local d = 0\n"
         "local gv, wv = {g:get()}, {w:get()} for i = 1, 12 do d = math.max(d, math.abs(gv[i] - wv[i])) end return d < 1e-9",
         "true"},
        {"return sel:add(r)", "error: test:1: Invalid parameter value."},
        {"return sel:add(zrv.subfile('sub.ldr'):getLine(2))", "error: test:1: Invalid parameter value."},
        {"return sel:add(42)", "error: test:1: Invalid parameter value."},
    });
    // The set moves as a rigid body: every member by the same offset.
    luaModelCheck(*this, {
        {"p1, p2 = sel:getRef(1):getPos(), sel:getRef(2):getPos() c = sel:getPos()\n"
         "sel:setPos(c:getX(), c:getY() - 8, c:getZ())\n"
         "local q1, q2 = sel:getRef(1):getPos(), sel:getRef(2):getPos()\n"
         "return q1:getY() - p1:getY(), q2:getY() - p2:getY(), q1:getX() - p1:getX(), q2:getZ() - p2:getZ()",
         "-8.0 -8.0 0.0 0.0"},
    });
    // Ends the gathered moves as undo entries, so that the history can be counted.
    s->flushScriptChanges();
    EXPECT_GE(s->historyCount(), 1);
}

TEST_F(ModelTest, GroupsAreFoundByExactNameAndMoveAsOne) {
    TEditManagerSession* s = open("\\m\\model.ldr",
                                  "0 m\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n1 4 40 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
                                  "1 4 80 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n");
    // The bricks at x 0 and x 40 form the group; the one at 80 stays outside, so a count of 2
    // shows that it was not drawn in.
    s->selection()->addLine(s->subFile()->lineAt(1), true, true);
    s->selection()->addLine(s->subFile()->lineAt(2), true, true);
    ASSERT_NE(groups.groupSelection(s, TString("Wall")), nullptr);
    script("");
    // Group names match exactly, while part names ignore case. setColor(-1) on an unlinked group
    // complains about the colour, so the number is checked before the link. After the move both
    // members are 8 higher and still 40 apart.
    luaModelCheck(*this, {
        {"g = zrv.group('Wall') return g:isLinked(), g:getGroupName(), zrv.group('wall'):isLinked()",
         "true Wall false"},
        {"return zrv.subfile():getGroupCount(0), zrv.subfile():getGroup('Wall'):hasSameLink(g)", "1 true"},
        {"return g:getRefCount(), g:getRefCount('3001.DAT'), g:getRef('3001.dat', 2):isGroupItem()", "2 2 true"},
        {"return g:getRef(3)", "error: test:1: Index out of bound."},
        {"return zrv.group():setColor(-1)", "error: test:1: Invalid LDraw color number."},
        {"a, b = g:getRef(1):getPos(), g:getRef(2):getPos() g:setPos(g:getPos():getAdd(zrv.vector(0, -8, 0)))\n"
         "return g:getRef(1):getPos():getY() - a:getY(), g:getRef(2):getPos():getY() - b:getY(),"
         " g:getRef(2):getPos():getX() - g:getRef(1):getPos():getX()",
         "-8.0 -8.0 40.0"},
    });
}

// A brick turned 90 degrees about Y leads each set; the others sit beside it, one of them in a
// submodel.
const char* const kTurnedMpd =
    "0 FILE main.ldr\n"
    "0 main\n"
    "1 4 0 0 0 0 0 1 0 1 0 -1 0 0 3001.dat\n"
    "1 14 40 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
    "1 1 0 -24 60 1 0 0 0 1 0 0 0 1 3003.dat\n"
    "1 2 100 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n"
    "0 NOFILE\n"
    "0 FILE sub.ldr\n"
    "0 sub\n"
    "1 3 10 -8 0 0 0 -1 0 1 0 1 0 0 3001.dat\n"
    "0 NOFILE\n";

TEST_F(ModelTest, SetsArePlacedByTheirMainMemberAndOneUndoRestoresTheFile) {
    // build arranges one kind of set in the session, and expr is the Lua expression that must lead
    // to that same set.
    struct SetCase {
        const char* name;
        const char* expr;  // reaches the set in Lua
        // Builds the set in the session and answers it.
        std::function<TEditSelection*(ModelTest&, TEditManagerSession*)> build;
    };
    // In kTurnedMpd index 2 is the turned brick, 3 and 4 are its neighbours and 5 is the reference
    // to sub.ldr.
    auto line = [](TEditManagerSession* s, int i) { return s->subFile()->lineAt(i); };
    // "Outer": the turned brick (its main member) and the group "Inner" of the two others.
    auto leadByTurned = [&line](ModelTest& t, TEditManagerSession* s) {
        TLDLineBase* turned = line(s, 2);
        TLDLineBase* other = line(s, 3);
        TLDLineBase* plate = line(s, 4);
        s->selection()->addLine(other, true, true);
        s->selection()->addLine(plate, true, true);
        TSelGroupSet* inner = t.groups.groupSelection(s, TString("Inner"));
        // Grouping leaves the two lines selected. Without this clear they would enter "Outer" a
        // second time as direct members.
        s->selection()->clear(srRemovedFew);
        s->selection()->addLine(turned, true, true);
        // An item whose nested field is set stands for a whole group and not for a single line.
        // The turned brick has been added before it, so the brick leads.
        auto item = std::make_unique<TSelItem>();
        item->nested = inner;
        s->selection()->appendItem(item, true, true);
        return t.groups.groupSelection(s, TString("Outer"));
    };
    const std::vector<SetCase> cases = {
        {"selection", "zrv.selection()",
         [&](ModelTest&, TEditManagerSession* s) {
             for (int i : {2, 3, 4})
                 s->selection()->addLine(line(s, i), true, true);
             return s->selection();
         }},
        {"selection reaching into a submodel", "zrv.selection()",
         [&](ModelTest&, TEditManagerSession* s) {
             s->selection()->addLine(line(s, 2), true, true);
             // The path to the submodel's brick: first the reference in the main file, then the
             // line it reaches inside sub.ldr.
             TLDRefChain chain;
             chain.add(line(s, 5));
             chain.add(line(s, 5)->getRefSubFile()->lineAt(2));
             s->selection()->addChainCopy(chain, true, true);
             return s->selection();
         }},
        {"group holding a nested group", "zrv.group('Outer')",
         [&](ModelTest& t, TEditManagerSession* s) -> TEditSelection* {
             return leadByTurned(t, s);
         }},
        {"selection holding a group of the submodel", "zrv.selection()",
         [&](ModelTest& t, TEditManagerSession* s) {
             // The group lives in the submodel's own session; the selection reaches it through
             // the reference to the submodel.
             TEditManagerSession* sub = t.edit.addSession(line(s, 5)->getRefSubFile(), false);
             sub->selection()->addLine(sub->subFile()->lineAt(2), true, true);
             TSelGroupSet* group = t.groups.groupSelection(sub, TString("Sub"));
             // Makes the main session current again, since zrv.selection() refers to the current
             // session and not to the one opened for the submodel.
             t.edit.setCurrentSession(s, false);
             s->selection()->addLine(line(s, 2), true, true);
             auto item = std::make_unique<TSelItem>();
             // The reference is the way into the submodel and nested the group found there;
             // together they place the group's members in the main model.
             item->add(line(s, 5));
             item->nested = group;
             s->selection()->appendItem(item, true, true);
             return s->selection();
         }},
        {"selection holding that group", "zrv.selection()",
         [&](ModelTest& t, TEditManagerSession* s) {
             leadByTurned(t, s);
             return s->selection();
         }},
    };
    int round = 0;
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round opens a path of its own, turned1.mpd to turned5.mpd, so no case meets a
        // document that an earlier one has worked on.
        TEditManagerSession* s = open("\\m\\turned" + std::to_string(++round) + ".mpd", kTurnedMpd);
        // S and W are globals that get their values further down. The macro reads them at each
        // run, so the same body serves both rotations.
        script("S:setOri(W)");
        TEditSelection* set = c.build(*this, s);
        ASSERT_NE(set, nullptr);
        (*this)(std::string("S = ") + c.expr);
        // Flattens the set, nested groups included, into one path per member. The count has to
        // agree with what Lua reports, otherwise the comparisons below would look at different
        // members.
        TSelPathList members;
        members.collect(*set, false, false, true, false);
        ASSERT_EQ((*this)("return S:getRefCount()"), std::to_string(members.count()));
        ASSERT_GE(members.mainIndex(), 0);
        // Takes every member's placement in the main model's coordinates, so members inside a
        // submodel can be compared with direct ones.
        auto absolutes = [&] {
            std::vector<TMatrix> out(size_t(members.count()));
            for (int i = 0; i < members.count(); ++i)
                members.at(i).getMatrix(out[size_t(i)]);
            return out;
        };
        // The line itself is kept, since its stored text is checked after the turn.
        TLDLineBase* turned = members.at(members.mainIndex()).last();
        const std::vector<TMatrix> start = absolutes();
        const std::string before = savedText(file);
        const int entries = s->historyCount();
        // The main member's rotation, and its own position.
        EXPECT_EQ((*this)("return S:getOri():get()"), "0.0 0.0 0.0 0.0 0.0 1.0 0.0 1.0 0.0 -1.0 0.0 0.0");
        EXPECT_EQ((*this)("return S:getPos():get()"), "0.0 0.0 0.0");
        // Its own rotation again: not a byte changes, nothing is recorded.
        (*this)("W = S:getOri()");
        // The run succeeds but must notice that nothing differs. Rewriting the same placement
        // could alter digits in the text and would add an empty undo step.
        ASSERT_TRUE(runMacro());
        EXPECT_EQ(savedText(file), before);
        EXPECT_EQ(s->historyCount(), entries);
        // Turned about X: the main member takes exactly that rotation, the others follow rigidly.
        (*this)("W = zrv.matrix(1, 0, 0, 0, 0, -1, 0, 1, 0)");
        ASSERT_TRUE(runMacro());
        EXPECT_EQ(s->historyCount(), entries + 1);
        TString mainText;
        turned->getFileText(mainText);
        // The main member has to carry the given numbers exactly. A rotation obtained by
        // multiplying with an inverse could leave tiny remainders where 0 and -1 are expected.
        EXPECT_EQ(mainText.toUtf8(), "1 4 0 0 0 1 0 0 0 0 -1 0 1 0 3001.dat");
        EXPECT_EQ((*this)("return S:getOri():get()"), "0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 -1.0 0.0 1.0 0.0");
        const std::vector<TMatrix> moved = absolutes();
        const TMatrix& oldMain = start[size_t(members.mainIndex())];
        const TMatrix& newMain = moved[size_t(members.mainIndex())];
        for (int i = 0; i < members.count(); ++i) {
            // Placed relative to the main member as before.
            TMatrix inverse = oldMain;
            // Undoing the old main placement gives each member's place relative to the main
            // member, and the new main placement carries it back. The brick at (40,0,0) is at
            // (0,0,40) seen from the turned brick, so after the turn it belongs at (0,-40,0).
            inverse.invert();
            TMatrix expected;
            expected.mul(start[size_t(i)], inverse);
            expected.mul(expected, newMain);
            EXPECT_TRUE(moved[size_t(i)].sameAs(&expected, true, true, 1e-9)) << i;
        }
        EXPECT_NE(savedText(file), before);
        // A single undo must suffice even when the turn changed lines in two subfiles.
        ASSERT_TRUE(s->undo());
        EXPECT_EQ(savedText(file), before);
        s->selection()->clear(srRemovedFew);
    }
}

// Three bricks in a row and one read with a rotation that could not be repaired (kept as read).
const char* const kRowModel =
    "0 row\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
    "1 4 40 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
    "1 4 0 -24 0 0 0 0 0 0 0 0 0 1 3001.dat\n"
    "1 4 80 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n";

// Values are judged as they would be written, not just as doubles. A rotation entry of 1e-12
// rounds to 0 and leaves a row of zeros, which is singular; rows (1,0,0) and (2,0,0) are parallel
// and fail as well. For the selection, 1e308 times the 40 between its members passes the largest
// double, about 1.8e308. 4e38 is a fine double but beyond the largest single precision number,
// about 3.4e38.
TEST_F(ModelTest, PlacementsALineCannotHoldAreRefusedAndChangeNothing) {
    TEditManagerSession* s = open("\\m\\row.ldr", kRowModel);
    // The group "Row": the kept singular brick and the last one; selected: the first two.
    std::vector<TLDLineBase*> bricks;
    // bricks counts from 0 while Lua counts references from 1: bricks[2], the singular one, is
    // getRef(3).
    for (int i = 1; i <= 4; ++i)
        bricks.push_back(s->subFile()->lineAt(i));
    for (int i : {2, 3})
        s->selection()->addLine(bricks[size_t(i)], true, true);
    ASSERT_NE(groups.groupSelection(s, TString("Row")), nullptr);
    // Empties the selection after grouping, so that sel and the group "Row" have no member in
    // common.
    s->selection()->clear(srRemovedFew);
    for (int i : {0, 1})
        s->selection()->addLine(bricks[size_t(i)], true, true);
    script("");
    (*this)("sf = zrv.subfile() r = sf:getRef(1) g = zrv.group('Row') sel = zrv.selection()");
    ASSERT_EQ((*this)("return sel:getRefCount(), g:getRefCount()"), "2 2");
    const std::string before = savedText(file);
    const int entries = s->historyCount();
    // Not finite, singular, or singular once written (1e-12 and a denormal round to 0).
    for (const char* call : {
             "r:setPos(1/0, 0, 0)", "r:setPos(0/0, 0, 0)", "r:setPos(-math.huge)",
             "r:setPosOri(0, 0, 0/0, 1, 0, 0, 0, 1, 0, 0, 0, 1)", "r:setOri(0, 0, 0, 0, 0, 0, 0, 0, 0)",
             "r:setOri(1, 0, 0, 2, 0, 0, 0, 0, 1)", "r:setOri(1e-12, 0, 0, 0, 1, 0, 0, 0, 1)",
             "r:setOri(1e-310, 0, 0, 0, 1e-310, 0, 0, 0, 1e-310)", "sel:setPos(math.huge, 0, 0)",
             "sel:setOri(zrv.matrix(0, 0, 0, 0, 0, 0, 0, 0, 0))", "g:setPos(0, 0/0, 0)",
             "g:setPosOri(zrv.matrix(0, 0, 0, 1e-12, 0, 0, 0, 1, 0, 0, 0, 1))",
             // Finite, but the member 40 LDU beside the main one would land beyond the doubles.
             "sel:setOri(1e308, 0, 0, 0, 1, 0, 0, 0, 1)",
             // Finite, but written beyond what a single precision reader takes.
             "r:setPos(1e308, 0, 0)", "r:setPos(0, -4e38, 0)", "r:setPosOri(0, 0, 0, 1e300, 0, 0, 0, 1, 0, 0, 0, 1)",
             "sf:getRef(3):setPos(1e39, 0, 0)", "sel:setPos(0, 0, 1e300)", "g:setPosOri(zrv.matrix(1e200, 0, 0))",
             "sf:addNewRef('3003.dat', 4, zrv.matrix(0, 1e308, 0))",
             "sf:addNewRef('3003.dat', 4, zrv.matrix(1/0, 0, 0))",
             "sf:addNewRef('3003.dat', 4, zrv.matrix(0, 0, 0, 0, 0, 0, 0, 0, 0))",
             "sf:addNewRef(r, 4, zrv.matrix(1e-12, 0, 0, 0, 1, 0, 0, 0, 1))",
         })
        EXPECT_EQ((*this)(call), "error: test:1: Invalid parameter value.") << call;
    // Brings any pending change into the document first; otherwise an edit left behind by a
    // refused call would escape the two comparisons.
    s->flushScriptChanges();
    EXPECT_EQ(savedText(file), before);
    EXPECT_EQ(s->historyCount(), entries);
    // The matrix classes still compute with any number.
    EXPECT_EQ((*this)("return zrv.matrix(1/0, 0, 0):getPos():getX(), zrv.vector(0/0, 1, 2):getY()"), "inf 1.0");
    // A kept singular rotation still moves; a tiny rotation is written with the decimals it needs.
    EXPECT_EQ((*this)("sf:getRef(3):setPos(5, -24, 0)\n"
                      "return sf:addNewRef('3003.dat', 4, zrv.matrix(1e-7, 0, 0, 0, 1, 0, 0, 0, 1)):getString()"),
              "1 4 0 0 0 0.0000001 0 0 0 1 0 0 0 1 3003.dat");
    // The move of the singular brick must reach the saved text with its rotation digits as they
    // were read.
    s->flushScriptChanges();
    EXPECT_THAT(savedText(file), HasSubstr("1 4 5 -24 0 0 0 0 0 0 0 0 0 1 3001.dat\n"));
}

// Colour numbers that are no int are refused like negative ones; indexes and counts beyond the
// int range get the answers of too large ones.
TEST_F(ModelTest, NumbersBeyondTheIntRangeAreRefusedOrSaturate) {
    TEditManagerSession* s = open("\\m\\row.ldr", kRowModel);
    s->selection()->addLine(s->subFile()->lineAt(1), true, true);
    s->selection()->addLine(s->subFile()->lineAt(2), true, true);
    ASSERT_NE(groups.groupSelection(s, TString("Row")), nullptr);
    script("");
    (*this)("sf = zrv.subfile() r = sf:getRef(1) g = zrv.group('Row') sel = zrv.selection() cb = zrv.colorBin()");
    const std::string before = savedText(file);
    (*this)("cb:setWorkColor(2)");
    // 2^31 is 2147483648, one more than the largest 32-bit int. The unlinked group shows once more
    // that the colour is checked before the link, and the work colour set to 2 above must survive
    // the refused calls.
    for (const char* call : {"g:setColor(1e300)", "g:setColor(-1e300)", "g:setColor(0/0)", "g:setColor(math.huge)",
                             "g:setColor(2^31)", "r:setColor(2^31)", "sel:setColor(1e300)", "zrv.group():setColor(0/0)",
                             "sf:addNewRef('3003.dat', 1e300)", "cb:setWorkColor(1e300)", "cb:setWorkColor(-1)"})
        EXPECT_EQ((*this)(call), "error: test:1: Invalid LDraw color number.") << call;
    s->flushScriptChanges();
    EXPECT_EQ(savedText(file), before);
    // Each answer equals that for an ordinary number out of range: 1e300 as an occurrence finds
    // nothing, -1e300 counts as the first, and NaN as an index is out of bound. The model has a
    // single step, so setting step 1e300 ends at 1.
    luaModelCheck(*this, {
        {"return cb:getWorkColor(), sf:getGroup(1e300):isLinked(), sf:getGroup(-1e300):isLinked()", "2.0 false false"},
        {"return sf:getLine(1e300)", "error: test:1: Index out of bound."},
        {"return sf:getRef(0/0)", "error: test:1: Index out of bound."},
        {"return sf:getStepLineInfo(-1e300)", "error: test:1: Index out of bound."},
        {"return sf:getRef('3001.dat', 1e300):isLinked(), sf:getRef('3001.dat', -1e300):getRefIndex()", "false 1"},
        {"return g:getRef('3001.dat', 0/0)", "error: test:1: Index out of bound."},
        {"return zrv.vector(1, 2, 3):getComp(1e300)", "error: test:1: Index out of bound."},
        {"return zrv.matrix():getOriRow(-1e300)", "error: test:1: Index out of bound."},
        {"return zrv.view(1e300):isLinked(), zrv.session():getCurStepNr()", "false 1"},
        {"zrv.session():setCurStepNr(1e300) return zrv.session():getCurStepNr()", "1"},
    });
    // A line index beyond the int range appends.
    EXPECT_EQ((*this)("local l, n = sf:addNewLine(1e300, '0 last') return l:getLineIndex() == sf:getLineCount(), n"),
              "true 1");
}

TEST_F(ModelTest, SessionsSelectionsAndTheBins) {
    TEditManagerSession* s = open("\\m\\model.mpd", kMpd);
    script("");
    // The cases build on each other. getCurrent takes no argument, so the colon call, which passes
    // the class table, is refused. Setting the step to 2 matters later: inverting a selection of
    // reference 1 then yields reference 2 alone, because reference 3 lies in step 3. remove
    // without an argument empties the selection.
    luaModelCheck(*this, {
        {"return zrv.session.getCurrent():isLinked(), zrv.session:getCurrent()",
         "error: test:1: Invalid number of parameters."},
        {"ses = zrv.session.getCurrent() return ses:getCurStepNr(), ses:getMainSubfile():getFileName()",
         "3 main.ldr"},
        {"ses:setCurStepNr(2) return ses:getCurStepNr()", "2"},
        {"return zrv.selection(5)", "error: test:1: Invalid number of parameters."},
        {"sel = zrv.selection(ses) sel:add(zrv.subfile():getRef(1)) return sel:getLineCount(), sel:getRefCount()",
         "1 1"},
        {"sel:inverse() return sel:getLineCount(), sel:getRef(1):getRefIndex()", "1 2"},
        {"sel:remove() return sel:getLineCount(), sel:getSession():hasSameLink(ses)", "0 true"},
        {"u = zrv.session(zrv.session()) return u:getName() ~= '', zrv.selection():getSession():isLinked()",
         "true true"},
        {"cb = zrv.colorBin() cb:setWorkColor(4) return cb:getWorkColor()", "4.0"},
        {"return zrv.partBin():setWorkPart(3)", "error: test:1: Invalid parameter value."},
        // The part selected above became the working part; an unknown name changes nothing.
        {"pb = zrv.partBin() w = pb:getWorkPart():getFileName() pb:setWorkPart('no such part.dat') "
         "return pb:getWorkPart():isLinked(), pb:getWorkPart():getFileName() == w",
         "true true"},
        {"pb:setWorkPart(zrv.subfile('sub.ldr')) return pb:getWorkPart():getFileName()", "sub.ldr"},
        {"return zrv.partBin(1)", "error: test:1: Invalid number of parameters."},
    });
    (void)s;
}

// add goes through the selection's own entry: the same object answers at once, and a grouped
// line comes in as its group, which remove takes out again.
TEST_F(ModelTest, ASelectionObjectSeesItsOwnAddAndAddsAGroupedLineAsItsGroup) {
    TEditManagerSession* s = open("\\m\\model.ldr",
                                  "0 m\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n1 4 40 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
                                  "1 4 80 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n");
    s->selection()->addLine(s->subFile()->lineAt(1), true, true);
    s->selection()->addLine(s->subFile()->lineAt(2), true, true);
    ASSERT_NE(groups.groupSelection(s, TString("Wall")), nullptr);
    script("");
    // Reference 3 is ungrouped and comes in as one line. Reference 1 brings its whole group, so
    // the count goes from 1 to 3, and removing reference 2 takes both group members out again. A
    // fresh zrv.selection() gives the same counts, since both objects refer to the one selection
    // of the session.
    luaModelCheck(*this, {
        {"sf = zrv.subfile() sel = zrv.selection() sel:remove() return sel:getLineCount(), sel:getRefCount()", "0 0"},
        {"sel:add(sf:getRef(3)) return sel:getLineCount(), sel:getRefCount(), sel:getRef(1):getRefIndex()", "1 1 3"},
        {"sel:add(sf:getRef(1)) return sel:getLineCount(), sel:getRefCount(), sel:getRef(2):isGroupItem()",
         "3 3 true"},
        {"return zrv.selection():getLineCount()", "3"},
        {"sel:remove(sf:getRef(2)) return sel:getLineCount(), sel:getRef(1):getRefIndex()", "1 3"},
        {"sel:remove(sf:getRef(3)) return sel:getLineCount(), zrv.selection():getLineCount()", "0 0"},
    });
}

TEST_F(ModelTest, SnapInfoOfALibraryBrickAndAnEmptyEntry) {
    script("");
    // An entry built without a source has empty texts, zero sizes and an identity placement; the
    // fourth value of get is the first of the rotation, hence 1.0. No library is needed for this,
    // so these cases run even where the rest is skipped.
    luaModelCheck(*this, {
        {"e = zrv.snapInfo() return e:getKind(), e:getGender(), e:isCYL(), e:isMale(), e:getRadius(), e:getLength()",
         "  false false 0.0 0.0"},
        {"return ({e:getPosOri():get()})[4], e:getPos():getY(), tostring(e)", "1.0 0.0 snapInfo"},
    });
    const std::string lib = unpackedLibraryDir();
    if (lib.empty())
        GTEST_SKIP() << "real LDraw data not found (set ZARVO_LDRAW_DATA); skipping the library brick";
    // Both roots are set before open, because the model refers to 3001.dat and needs the library
    // to find it.
    docs.libraryRoot = lib;
    docs.shadowRoot = std::string(ZARVO_SOURCE_RESOURCES) + "/shadow/offLib";
    open("\\m\\b.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n");
    // The kinds, genders and radii seen are gathered as table keys, so the check depends neither
    // on the order nor on the number of entries. Lua treats the key 6.0 like the integer 6, so the
    // lookup works whichever form the radius has. A library brick counts as a part and therefore
    // not as a model.
    luaModelCheck(*this, {
        {"b = zrv.subfile():getRef(1):getSubfile() n = b:getSnapInfoCount() return b:getFileName(), n > 0",
         "3001.dat true"},
        {"kinds, genders, radii = {}, {}, {}\n"
         "for i = 1, n do local e = b:getSnapInfo(i) kinds[e:getKind()] = true genders[e:getGender()] = true\n"
         "radii[e:getMaxRadius()] = true end\n"
         "return kinds.CYL, genders.M, genders.F, radii[6.0]",
         "true true true true"},
        {"return b:getSnapInfo(n + 1)", "error: test:1: Index out of bound."},
        {"return b:isPart(), b:isOfficialPart(), b:isModel()", "true true false"},
    });
}

}  // namespace
