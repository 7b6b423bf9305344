// Clones and edits in path and spring parts, saved after each step: one undo gives back exactly
// the bytes saved before the step, for every line kind those parts hold, and undo to the start
// the file's bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "edit/EditFixture.h"
#include "edit/ScriptedStructureDialogs.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditClipboard.h"
#include "edit/TEditSelection.h"
#include "edit/TInsertTarget.h"
#include "generated/path/TGeneratorStartup.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/TestSupport.h"

namespace {

const char* const kDonor =
    "0 Test hose segment\n"
    "0 BFC CERTIFY CCW\n"
    "3 16 -4 -10 0 4 -10 0 4 10 0\n"
    "3 16 -4 -10 0 4 10 0 -4 10 0\n";

const char* const kCap =
    "0 Test hose end\n"
    "0 BFC CERTIFY CCW\n"
    "3 16 -5 0 -5 5 0 -5 0 0 5\n";

const char* const kSpring =
    "0 Spring\n"
    "0 !ZARVO CONTENT [type=spring] [addFallBack=always]\n"
    "0 !ZARVO SPRING_POINT [group=start] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\n"
    "0 !ZARVO SPRING_POINT [group=end] [posOri=0 -60 0 1 0 0 0 1 0 0 0 1]\n"
    "0 !ZARVO SPRING_SECTION [windingCnt=5] [proportion=1]\n"
    "0 !ZARVO SPRING_SECTION [windingCnt=2] [proportion=0]\n"
    "0 !ZARVO SPRING_CAP [group=start] [part=end.dat]\n"
    "0 !ZARVO SPRING_CAP [group=end] [part=end.dat]\n"
    "0 !ZARVO SPRING_ANCHOR [group=start] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\n"
    "0 !ZARVO SPRING_ANCHOR [group=end] [posOri=0 -60 0 1 0 0 0 1 0 0 0 1]\n";

const char* const kPath =
    "0 Hose\n"
    "0 !ZARVO CONTENT [type=path] [addFallBack=always]\n"
    "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [prevCPDist=10] [nextCPDist=10]\n"
    "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 -60 0 1 0 0 0 1 0 0 0 1] [prevCPDist=10] [nextCPDist=10]\n"
    "0 !ZARVO PATH_SKIN [donPart=seg.dat]\n"
    "0 !ZARVO PATH_CAP [group=start] [part=end.dat]\n"
    "0 !ZARVO PATH_CAP [group=end] [part=end.dat]\n"
    "0 !ZARVO PATH_ANCHOR [group=start] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\n"
    "0 !ZARVO PATH_ANCHOR [group=end] [posOri=0 -60 0 1 0 0 0 1 0 0 0 1]\n"
    "0 !ZARVO PATH_LENGTH [target=80]\n";

// The four lines of the report: two points and two sections.
const char* const kSpringLines =
    "0 !ZARVO SPRING_POINT [group=start] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\r\n"
    "0 !ZARVO SPRING_POINT [group=end] [posOri=0 -80 0 1 0 0 0 1 0 0 0 1]\r\n"
    "0 !ZARVO SPRING_SECTION [windingCnt=3] [proportion=1]\r\n"
    "0 !ZARVO SPRING_SECTION [windingCnt=4] [proportion=1]\r\n";

struct FlexParts : zarvo_test::EditFixture {
    FlexParts() {
        installGenerators();
        setEditManager(&manager);
        docs.load("\\lib\\parts\\seg.dat", kDonor, {2, true, nullptr, "seg.dat"});
        docs.load("\\lib\\parts\\end.dat", kCap, {2, true, nullptr, "end.dat"});
    }
    ~FlexParts() {
        sessions.clear();
        setEditManager(nullptr);
        removeGenerators();
    }
    // A session on the text as a file in the temporary folder.
    TEditManagerSession* openFile(const std::string& name, const std::string& text) {
        path = dir.file(name);
        std::string internal = path;
        for (char& c : internal)
            c = c == '/' ? '\\' : c;
        zarvo_test::writeBytes(path, text);
        // As the program opens it: the session set on the part.
        return manager.createSession(docs.load(internal, text)->mainSubFile());
    }
    // Saves the session's file and answers its bytes.
    std::string save(TEditManagerSession* s) {
        EXPECT_TRUE(s->subFile()->file()->save(false));
        return zarvo_test::readBytes(path);
    }
    // The parsed lines of the kinds, in file order.
    static std::vector<TLDLineBase*> linesOf(TEditManagerSession* s, const std::vector<int>& metaIDs) {
        std::vector<TLDLineBase*> out;
        for (int i = 0; i < s->subFile()->lineCount(); ++i) {
            TLDLineBase* line = s->subFile()->lineAt(i);
            if (line->getTextState() != tsParsed || line->getMetaID() == metaGenerated)
                break;
            for (int id : metaIDs)
                if (line->getMetaID() == id)
                    out.push_back(line);
        }
        return out;
    }
    static int count(const std::string& bytes, const std::string& what) {
        int n = 0;
        for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1))
            ++n;
        return n;
    }

    TEditManager manager;
    zarvo_test::TempDir dir;
    std::string path;
};

struct Step {
    const char* name;
    std::vector<int> kinds;  // the lines selected
    std::function<bool(TEditManagerSession*)> run;
    bool changes;  // else it may be refused as a whole (a third spring point)
};

bool cloneInPlace(TEditManagerSession* s) {
    return s->duplicateSelection() && s->finishDuplicatePlacement(false, false, nullptr);
}

bool cloneMoved(TEditManagerSession* s) {
    TMatrix by;
    by.setPos(TPoint3{20, 0, 0});
    return s->insertCommand(false) && s->finishDuplicatePlacement(false, false, &by);
}

// Each step on its selection, saved; then undone one at a time, each undo giving back the bytes
// saved before its step, down to the file's own.
void runSteps(FlexParts& f, TEditManagerSession* s, const std::string& start, const std::vector<Step>& steps) {
    struct Done {
        const char* name;
        std::string before;
    };
    std::vector<Done> done;
    std::string current = start;
    for (const Step& step : steps) {
        s->selection()->selectLines(FlexParts::linesOf(s, step.kinds), false, 0);
        const int entries = s->historyCount();
        const bool ran = step.run(s);
        const std::string after = f.save(s);
        // The settings line is neither copied nor deleted (a save would make a new one).
        EXPECT_EQ(FlexParts::count(after, "!ZARVO CONTENT"), 1) << step.name;
        SCOPED_TRACE(std::string(step.name) + ", first kind " + std::to_string(step.kinds[0]));
        if (s->historyCount() == entries) {
            EXPECT_FALSE(step.changes);
            EXPECT_FALSE(ran);
            EXPECT_EQ(after, current) << "a change without an entry";
            continue;
        }
        EXPECT_NE(after, current);
        done.push_back({step.name, current});
        current = after;
    }
    for (size_t k = done.size(); k-- > 0;) {
        ASSERT_TRUE(s->undo()) << done[k].name;
        EXPECT_EQ(f.save(s), done[k].before) << "undo of " << done[k].name;
    }
    EXPECT_FALSE(s->undo());
    EXPECT_EQ(f.save(s), start);
}

const std::vector<int> kSpringKinds{metaContent, metaSpringPoint, metaSpringSection, metaSpringCap,
                                    metaSpringAnchor};
const std::vector<int> kPathKinds{metaContent,    metaPathPoint,  metaPathSkin,
                                  metaPathCap,    metaPathAnchor, metaPathLength};

// Four pasted lines of a new spring part still selected (two points, two sections): INS clones
// them (the sections; a third point is refused). The copies have no placement to follow the
// pointer, so the part is saved and the step undone while they still wait for their click: one
// undo gives back the lines before the INS, not the paste's (which took the points away).
TEST(EditInsertDup, OneUndoOfAPastedSpringsCloneGivesBackItsPoints) {
    for (const bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "placed" : "still placing");
        FlexParts f;
        TEditManagerSession* s = f.openFile("new.ldr", "0 !ZARVO CONTENT [type=spring] [addFallBack=default]\n");
        const std::string start = f.save(s);
        ASSERT_TRUE(s->pasteText(TString(kSpringLines), nullptr));
        // Placed by a click in a view.
        TMatrix at;
        at.setPos(TPoint3{40, -8, 20});
        ASSERT_TRUE(s->finishDuplicatePlacement(false, true, &at));
        const std::string pasted = f.save(s);
        ASSERT_EQ(FlexParts::count(pasted, "SPRING_POINT"), 2);
        ASSERT_GE(s->selection()->totalLines(), 4);
        ASSERT_TRUE(s->insertCommand(false));
        if (placed) {
            ASSERT_TRUE(s->finishDuplicatePlacement(false, false, &at));
        }
        const std::string cloned = f.save(s);
        EXPECT_EQ(FlexParts::count(cloned, "SPRING_POINT"), 2);
        EXPECT_EQ(FlexParts::count(cloned, "SPRING_SECTION"), 4);
        ASSERT_TRUE(s->undo());
        EXPECT_EQ(s->toolMode(), tmNone);
        EXPECT_EQ(f.save(s), pasted);
        ASSERT_TRUE(s->undo());
        EXPECT_EQ(f.save(s), start);
        EXPECT_FALSE(s->undo());
    }
}

TEST(EditInsertDup, OneUndoGivesBackEveryLineKindOfFlexParts) {
    struct Part {
        const char* name;
        const char* text;
        std::vector<int> kinds;
    } parts[] = {{"spring.ldr", kSpring, kSpringKinds}, {"hose.ldr", kPath, kPathKinds}};
    for (const Part& part : parts) {
        SCOPED_TRACE(part.name);
        FlexParts f;
        TEditManagerSession* s = f.openFile(part.name, part.text);
        const std::string start = f.save(s);
        std::vector<Step> steps;
        // Every kind alone, then all of them, cloned in place and moved; moved; deleted.
        for (int kind : part.kinds)
            steps.push_back({"clone of one kind", {kind}, cloneInPlace, false});
        steps.push_back({"clone of all", part.kinds, cloneInPlace, true});
        steps.push_back({"moved clone of all", part.kinds, cloneMoved, true});
        steps.push_back({"move of all", part.kinds,
                         [](TEditManagerSession* s) { return s->moveSelectionBy(TPoint3{0, 0, 10}); }, true});
        steps.push_back(
            {"delete of all", part.kinds, [](TEditManagerSession* s) { return s->deleteSelection(); }, true});
        runSteps(f, s, start, steps);
    }
}

// The first GENERATED meta of a path or spring part is where its generated content starts: a
// line of that kind from any insert path would turn the describing lines below it into content
// the next regeneration deletes. Every path refuses it and the saved bytes stay as they were.
TEST(EditInsertDup, NoInsertPathPlacesAGeneratedMeta) {
    const std::string kGenerated = "0 !ZARVO GENERATED [generator=Zarvo 1.6d]";
    const std::string kRefusal = "This operation is not supported / allowed on dynamic generated content.";
    // The row before the third line of the part (its second describing meta).
    auto rowTarget = [](TEditManagerSession* s) {
        TInsertTarget target;
        target.setFromPath(std::make_unique<std::vector<TLDLineBase*>>(1, s->subFile()->lineAt(2)), -1);
        return target;
    };
    auto generatedLine = [](TEditManagerSession* s) -> TLDLineBase* {
        for (int i = 0; i < s->subFile()->lineCount(); ++i)
            if (s->subFile()->lineAt(i)->getMetaID() == metaGenerated)
                return s->subFile()->lineAt(i);
        return nullptr;
    };
    struct Path {
        const char* name;
        std::function<bool(TEditManagerSession*)> run;
        bool message;  // the user is told
    } paths[] = {
        {"paste", [&](TEditManagerSession* s) { return s->pasteText(TString(kGenerated), nullptr); }, true},
        {"paste with a master",
         [&](TEditManagerSession* s) { return s->pasteText(TString(kGenerated + " [master=x.ldr]"), nullptr); },
         true},
        {"paste at a row",
         [&](TEditManagerSession* s) {
             TPasteTarget at(s->subFile(), 3);
             return s->pasteText(TString(kGenerated), &at);
         },
         true},
        {"script addNewLine",
         [&](TEditManagerSession* s) { return s->scriptAddNewLines(s->subFile(), 2, TString(kGenerated), nullptr) > 0; },
         false},
        {"duplicate",
         [&](TEditManagerSession* s) {
             s->selection()->selectLines({generatedLine(s)}, false, 0);
             return s->duplicateSelection() && s->finishDuplicatePlacement(false, false, nullptr);
         },
         false},
        {"duplicate at a row",
         [&](TEditManagerSession* s) {
             s->selection()->selectLines({generatedLine(s)}, false, 0);
             return s->duplicateSelectionAt(rowTarget(s));
         },
         false},
        {"drop at a row",
         [&](TEditManagerSession* s) {
             s->selection()->selectLines({generatedLine(s)}, false, 0);
             s->enterToolMode(tmPlaceSelection);
             const TInsertTarget target = rowTarget(s);
             return s->placePasteBuffer(false, &target);
         },
         false},
    };
    struct Part {
        const char* name;
        const char* text;
    } parts[] = {{"spring.ldr", kSpring}, {"hose.ldr", kPath}};
    for (const Part& part : parts)
        for (const Path& path : paths) {
            SCOPED_TRACE(std::string(part.name) + ", " + path.name);
            FlexParts f;
            TEditManagerSession* s = f.openFile(part.name, part.text);
            const std::string start = f.save(s);
            ASSERT_NE(generatedLine(s), nullptr);
            const int entries = s->historyCount();
            EXPECT_FALSE(path.run(s));
            EXPECT_EQ(s->historyCount(), entries);
            EXPECT_TRUE(f.save(s) == start) << "the saved bytes changed";
            if (path.message) {
                EXPECT_EQ(s->lastMessage().toUtf8(), kRefusal);
            }
        }
}

// A paste at a row with describing lines around a GENERATED meta: the GENERATED meta and a kind
// the part has enough of are refused, the rest goes in; the save keeps every line the user wrote
// and one undo gives back the bytes saved before.
TEST(EditInsertDup, APasteAroundAGeneratedMetaKeepsEveryDescribingLine) {
    struct Case {
        const char* name;
        const char* text;
        const char* pasted;
        std::vector<std::pair<std::string, int>> counts;  // after the paste
    } cases[] = {
        {"spring.ldr", kSpring,
         "0 !ZARVO SPRING_SECTION [windingCnt=3] [proportion=1]\n0 !ZARVO GENERATED [generator=Zarvo 1.6d]\n"
         "0 !ZARVO SPRING_POINT [group=end] [posOri=0 -90 0 1 0 0 0 1 0 0 0 1]\n"
         "0 !ZARVO SPRING_ANCHOR [group=end] [posOri=0 -90 0 1 0 0 0 1 0 0 0 1]\n",
         {{"SPRING_SECTION", 3}, {"SPRING_POINT", 2}, {"SPRING_ANCHOR", 2}, {"SPRING_CAP", 2}, {"GENERATED", 1}}},
        {"hose.ldr", kPath,
         "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 -30 0 1 0 0 0 1 0 0 0 1] [prevCPDist=10] [nextCPDist=10]\n"
         "0 !ZARVO GENERATED [generator=Zarvo 1.6d]\n"
         "0 !ZARVO PATH_ANCHOR [group=end] [posOri=0 -90 0 1 0 0 0 1 0 0 0 1]\n",
         {{"PATH_POINT", 3}, {"PATH_ANCHOR", 2}, {"PATH_CAP", 2}, {"PATH_LENGTH", 1}, {"GENERATED", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlexParts f;
        TEditManagerSession* s = f.openFile(c.name, c.text);
        const std::string start = f.save(s);
        TPasteTarget at(s->subFile(), 3);
        EXPECT_TRUE(s->pasteText(TString(c.pasted), &at));
        EXPECT_EQ(s->lastMessage().toUtf8(), "This operation is not supported / allowed on dynamic generated content.");
        const std::string pasted = f.save(s);
        for (const auto& [what, n] : c.counts)
            EXPECT_EQ(FlexParts::count(pasted, "!ZARVO " + what), n) << what;
        // Saved twice: the regeneration takes nothing more.
        EXPECT_TRUE(f.save(s) == pasted) << "the second save changed the bytes";
        ASSERT_TRUE(s->undo());
        EXPECT_TRUE(f.save(s) == start) << "the undo did not give back the bytes";
    }
}

// File > Clean-up on a spring or hose part with every option: the describing lines all stay,
// the generated block is written anew for the new names, and the saved file reads back to the
// same bytes.
TEST(EditInsertDup, ACleanUpOfAFlexiblePartKeepsItsDescribingLines) {
    struct Part {
        const char* name;
        std::string text;
        std::vector<std::string> kinds;
    } parts[] = {
        {"spring.ldr", kSpring, {"SPRING_POINT", "SPRING_SECTION", "SPRING_CAP", "SPRING_ANCHOR"}},
        {"mesh.ldr", std::string(kSpring).insert(std::string(kSpring).find("[addFallBack"), "[sepMesh=true] "),
         {"SPRING_POINT", "SPRING_SECTION", "SPRING_CAP", "SPRING_ANCHOR"}},
        {"hose.ldr", kPath, {"PATH_POINT", "PATH_SKIN", "PATH_CAP", "PATH_ANCHOR", "PATH_LENGTH"}},
    };
    for (const Part& part : parts)
        for (const int removal : {sfrNone, sfrNonMainDep, sfrNonDepEmbParts, sfrEmbParts}) {
            SCOPED_TRACE(std::string(part.name) + ", removal " + std::to_string(removal));
            zarvo_test::ScriptedStructureDialogs dialogs;
            FlexParts f;
            TEditManagerSession* s = f.openFile(part.name, part.text);
            f.manager.setCurrentSession(s, false);
            const std::string start = f.save(s);
            dialogs.cleanupEdit = [removal](TEmbedOptions& o) {
                o.prefixAdd = TString("x_");
                o.subtMov = o.subtAlias = o.subtCol = o.embedUnOffParts = true;
                o.sfDel = removal;
                o.forceLineOrder = o.syncName = o.syncDescr = true;
                o.author = TString("Clean Author");
                o.forceAuthor = true;
                o.license = TString("Clean licence");
                o.forceLicense = true;
            };
            ASSERT_TRUE(f.manager.cleanUpCurrentFile());
            ASSERT_EQ(dialogs.cleanupOffered.size(), 1u);
            const std::string cleaned = f.save(s);
            EXPECT_NE(cleaned.find("0 !LICENSE Clean licence"), std::string::npos);
            for (const std::string& kind : part.kinds)
                EXPECT_EQ(FlexParts::count(cleaned, "!ZARVO " + kind), FlexParts::count(start, "!ZARVO " + kind))
                    << kind;
            EXPECT_EQ(FlexParts::count(cleaned, "!ZARVO GENERATED"), FlexParts::count(start, "!ZARVO GENERATED"));
            // Read back, the file saves to the same bytes.
            FlexParts again;
            TEditManagerSession* reread = again.openFile(part.name, cleaned);
            EXPECT_TRUE(again.save(reread) == cleaned) << "the cleaned file does not read back as written";
        }
}

}  // namespace

