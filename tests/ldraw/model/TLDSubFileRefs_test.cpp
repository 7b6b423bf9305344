// Reference names, the subfile reference object, the cycle check and the reference walks.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "DocFixture.h"
#include "FileTestSupport.h"
#include "ldraw/meta/TLDTextMetaLine.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"

namespace {

using zarvo_test::DocFixture;
using zarvo_test::lineTexts;

// Builds a type 1 line in colour 16 at the origin with an identity matrix, so a name is all that
// differs between references. The line break at the end lets results be joined into a longer
// document.
std::string subFileRefsRef(const std::string& name) { return "1 16 0 0 0 1 0 0 0 1 0 0 0 1 " + name + "\n"; }

// The cast is unchecked, so the index must be that of a reference line. Indexes count every line
// from 0, the "0 FILE" line included: the first reference is at 1 in a multi-part document but at
// 0 in a plain file.
TLDRefLine* subFileRefsRefAt(TLDSubFile* s, int index) { return static_cast<TLDRefLine*>(s->lineAt(index)); }

// Order and duplicates are kept, so comparing the result checks the order of a walk as well as its
// content.
std::vector<std::string> subFileRefsNames(const std::vector<TLDSubFile*>& list) {
    std::vector<std::string> out;
    for (const TLDSubFile* s : list)
        out.push_back(s->subFileName().toUtf8());
    return out;
}

}  // namespace

TEST(TLDSubFileRefs, ReferenceNamesFromTheReferencingSubfile) {
    TLDFile house(TString("\\m\\models\\house.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDFile car(TString("\\m\\other\\car.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDFile door(TString("\\m\\models\\doors\\door.ldr"), TString(), lkPlain, dkModel, true, false);
    // The library name is given with a forward slash, while the name expected in a reference has a
    // backslash.
    TLDFile part(TString("\\lib\\parts\\s\\3001s01.dat"), TString("s/3001s01.dat"), lkOffParts, dkPart, true, false);
    DocFixture docs;
    // The two subfiles reference each other, so each can stand as target and as referencing
    // subfile in the table below.
    TLDFile* set = docs.load("\\m\\set.mpd", "0 FILE main.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 cab.ldr\n"
                                             "0 FILE cab.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 main.ldr\n");
    TLDSubFile* main = set->mainSubFile();
    TLDSubFile* cab = set->subFiles()[1];
    const struct {
        const TLDSubFile* target;
        const TLDSubFile* referencing;
        const char* name;
    } cases[] = {
        {door.mainSubFile(), house.mainSubFile(), "doors\\door.ldr"},
        {door.mainSubFile(), car.mainSubFile(), "..\\models\\doors\\door.ldr"},
        {door.mainSubFile(), nullptr, "door.ldr"},
        {part.mainSubFile(), house.mainSubFile(), "s\\3001s01.dat"},  // its library name
        {cab, main, "cab.ldr"},                                          // a sibling: its FILE name
        {main, cab, "main.ldr"},                    // the main subfile from inside its own file
        {main, house.mainSubFile(), "..\\set.mpd"},  // ... and from another file: the file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TLDSubFile::getRefNameFrom(c.target, c.referencing).toUtf8(), c.name);
    }
    // Starts as true so that the later check proves the call cleared it. Without a referencing
    // subfile there is no folder to be relative to, and the bare file name comes back.
    bool relative = true;
    EXPECT_EQ(TLDSubFile::getRelRefName(door.mainSubFile(), nullptr, relative).toUtf8(), "door.ldr");
    EXPECT_FALSE(relative);
}

TEST(TLDSubFileRefs, ReferencesFollowRenamesAndRemovals) {
    DocFixture docs;
    TLDFile* set = docs.load("\\m\\set.mpd", "0 FILE main.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 wall.ldr\n"
                                             "0 FILE wall.ldr\n");
    TLDSubFile* main = set->mainSubFile();
    TLDSubFile* wall = set->subFiles()[1];
    TLDRefLine* line = subFileRefsRefAt(main, 1);
    ASSERT_EQ(line->getRefSubFile(), wall);

    // Renamed: every reference writes the new name at the next regeneration.
    static_cast<TLDTextMetaLine*>(wall->fileLine())->setMetaText(TString("front wall.ldr"), false, false);
    // The rename takes three steps: the FILE line gets the new text, the names that depend on it
    // are updated, then the notice tells the lines. The reference is checked after all three.
    wall->updatePathDepsCore();
    set->notifyLines({dnSubFileRenamed, set, wall});
    EXPECT_EQ(line->writtenName().toUtf8(), "front wall.ldr");
    // A rename counts as a real change of the line. Compare csTouched in the case test, where just
    // the case of a name was corrected.
    EXPECT_EQ(line->getChangeState(), csChanged);
    // The name alone is replaced. Colour, position and matrix come out as they were loaded.
    EXPECT_EQ(line->text().toUtf8(), "1 16 0 0 0 1 0 0 0 1 0 0 0 1 front wall.ldr");

    // A notice about another subfile changes nothing.
    set->notifyLines({dnSubFileRemoved, set, main});
    EXPECT_EQ(line->getRefSubFile(), wall);

    // Removed: the name is looked up again; with nothing holding it any more, the placeholder.
    wall->setSubFileName(TString("gone.ldr"));
    set->notifyLines({dnSubFileRemoved, set, wall});
    ASSERT_NE(line->getRefSubFile(), nullptr);
    EXPECT_EQ(line->getRefSubFile()->loadState(), lsMissing);
    // Binding to the placeholder keeps the written name, so the line still says what it was meant
    // to reference.
    EXPECT_EQ(line->writtenName().toUtf8(), "front wall.ldr");
}

TEST(TLDSubFileRefs, CaseIsCorrectedOnlyForFoundFiles) {
    DocFixture docs;
    zarvo_test::LogCapture log;
    TLDFile* set = docs.load("\\m\\set.mpd", "0 FILE main.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 House.LDR\n"
                                             "1 16 0 0 0 1 0 0 0 1 0 0 0 1 Gone.dat\n0 FILE house.ldr\n");
    TLDSubFile* main = set->mainSubFile();
    EXPECT_EQ(subFileRefsRefAt(main, 1)->writtenName().toUtf8(), "house.ldr");
    // A corrected case marks the line as touched rather than changed, yet the document as a whole
    // counts as changed, as the last check of this test shows.
    EXPECT_EQ(subFileRefsRefAt(main, 1)->getChangeState(), csTouched);
    EXPECT_EQ(subFileRefsRefAt(main, 2)->writtenName().toUtf8(), "Gone.dat");  // missing: kept as written
    EXPECT_EQ(subFileRefsRefAt(main, 2)->getChangeState(), csUnchanged);
    // One warning for two references: the missing "Gone.dat" adds no case warning, because there
    // is no found name to compare it with.
    EXPECT_EQ(filetest::warningsBesideKindGuess(log).size(), 1u) << log.dump();
    EXPECT_TRUE(log.hasWarning("Case mismatch detected, should be \"house.ldr\".")) << log.dump();
    EXPECT_TRUE(set->mainChanged());
}

TEST(TLDSubFileRefs, CyclesAreClearedOnceAndTheGraphIsCheckedAfterwards) {
    DocFixture docs;
    zarvo_test::LogCapture log;
    // When a.ldr is loaded, b.ldr does not exist yet. The references are resolved once both files
    // are there, which closes the cycle that the two assertions below confirm.
    TLDFile* a = docs.load("\\m\\a.ldr", subFileRefsRef("b.ldr"));
    TLDFile* b = docs.load("\\m\\b.ldr", subFileRefsRef("a.ldr"));
    docs.resolveAll();
    TLDSubFile* sa = a->mainSubFile();
    TLDSubFile* sb = b->mainSubFile();
    ASSERT_EQ(subFileRefsRefAt(sa, 0)->getRefSubFile(), sb);
    ASSERT_EQ(subFileRefsRefAt(sb, 0)->getRefSubFile(), sa);
    EXPECT_FALSE(sb->dependsOn(sa, true));  // unchecked subfiles answer false

    // The walk starts at a.ldr, goes down to b.ldr and meets a.ldr again there, so the reference
    // in b.ldr is the one cleared. The result is true although a cycle was found: it says that the
    // check was completed, not that the graph had no cycle.
    EXPECT_TRUE(sa->checkCircularRefs());
    EXPECT_TRUE(sa->refsChecked());
    // One call marks every subfile it reached as checked, so b.ldr needs no call of its own before
    // dependsOn can answer for it.
    EXPECT_TRUE(sb->refsChecked());
    EXPECT_TRUE(log.hasError("Circular reference detected to \"a.ldr\" from \"b.ldr\", reference will be cleared "
                             "and rendered as \"missing\".")) << log.dump();
    TLDRefLine* cleared = subFileRefsRefAt(sb, 0);
    EXPECT_EQ(cleared->getRefSubFile()->loadState(), lsMissing);
    EXPECT_EQ(cleared->getChangeState(), csChanged);
    // Clearing removes the name from the written line as well. The rest of the line stays, which
    // leaves a space at the end.
    EXPECT_EQ(cleared->text().toUtf8(), "1 16 0 0 0 1 0 0 0 1 0 0 0 1 ");
    // With the way back cut, the dependency holds in one direction: a.ldr still uses b.ldr, but
    // b.ldr no longer reaches a.ldr.
    EXPECT_TRUE(sa->dependsOn(sb, true));
    EXPECT_FALSE(sb->dependsOn(sa, true));

    // A subfile that references itself is found one level down.
    TLDFile* self = docs.load("\\m\\self.ldr", subFileRefsRef("self.ldr"));
    docs.resolveAll();
    ASSERT_EQ(subFileRefsRefAt(self->mainSubFile(), 0)->getRefSubFile(), self->mainSubFile());
    log.clear();
    EXPECT_TRUE(self->mainSubFile()->checkCircularRefs());
    EXPECT_TRUE(log.hasError("Circular reference detected to \"self.ldr\" from \"self.ldr\", reference will be "
                             "cleared and rendered as \"missing\".")) << log.dump();
}

TEST(TLDSubFileRefs, CheckWaitsForSubfilesStillLoading) {
    DocFixture docs;
    // The fifth argument is false here and true for the ready files in the first test, and this
    // file starts out in lsLoading.
    TLDFile loading(TString("\\m\\late.ldr"), TString(), lkPlain, dkUnknown, false, false);
    TLDFile* model = docs.load("\\m\\m.ldr", subFileRefsRef("late.ldr"));
    TLDSubFile* s = model->mainSubFile();
    // Bound by hand, so the reference leads to the loading file whatever a lookup of its name
    // would give.
    subFileRefsRefAt(s, 0)->setRefSubFile(loading.mainSubFile());
    ASSERT_EQ(loading.mainSubFile()->loadState(), lsLoading);
    // False means that the check could not be finished. The subfile stays unchecked, so a later
    // call starts again instead of relying on a half-known graph.
    EXPECT_FALSE(s->checkCircularRefs());
    EXPECT_FALSE(s->refsChecked());
    // The same call succeeds after this, which shows that the earlier refusal left nothing behind
    // that blocks a second attempt.
    loading.markChanged();
    EXPECT_TRUE(s->checkCircularRefs());
    EXPECT_TRUE(s->refsChecked());
}

// A hostile document: subfile i references subfile i + 1, 50,000 levels deep, and the last one
// references the first. Every walk ends, none needs the call stack, and the check cuts the chain.
TEST(TLDSubFileRefs, WalksEndOnChainsFarDeeperThanRealModels) {
    constexpr int kLevels = 50000;
    DocFixture docs;
    zarvo_test::LogCapture log(logLevelError);
    // Taken before the document is loaded, so the limit at the end covers parsing, all walks and
    // all checks together.
    const auto start = std::chrono::steady_clock::now();
    TLDFile* file = docs.load("\\m\\deep.mpd", zarvo_test::nestedMpd(kLevels, 1, "", subFileRefsRef("s0.ldr")));
    ASSERT_EQ(file->subFiles().count(), kLevels);
    TLDSubFile* top = file->mainSubFile();

    std::vector<TLDSubFile*> list;
    top->visitLines(list, true, 0, false, 0, false);
    EXPECT_EQ(int(list.size()), kLevels);  // every subfile once, the top one included through the cycle
    std::vector<TLDPartUsage> usage;
    top->visitLinesEx(usage, nullptr, true, 0, false, false);
    // The usage walk lists the top subfile too, since the cycle makes it a used subfile like the
    // others.
    EXPECT_EQ(int(usage.size()), kLevels);
    int missing = 0;
    top->collectMissing([&](TLDSubFile*, TLDSubFile*) { ++missing; }, true);
    // Every reference is still bound at this point. Placeholders appear when the check below
    // starts to cut, so this count must come before it.
    EXPECT_EQ(missing, 0);
    // The last subfile does reference the top one, but dependsOn answers false as long as the
    // subfiles are unchecked.
    EXPECT_FALSE(file->subFiles()[kLevels - 1]->dependsOn(top, true));  // nothing checked yet

    EXPECT_TRUE(top->checkCircularRefs());
    // Counted from s0.ldr as the first level, s999.ldr is level 1000. Its reference would open
    // level 1001 and is the one cleared, which leaves s0 to s999 as a complete chain.
    EXPECT_TRUE(log.hasError("References nested deeper than 1000 levels at \"s1000.ldr\" from \"s999.ldr\", "
                             "reference will be cleared and rendered as \"missing\".")) << log.dump();
    EXPECT_EQ(subFileRefsRefAt(file->subFiles()[999], 1)->getRefSubFile()->loadState(), lsMissing);
    // The rest of the chain is checked on its own, cut again every 1000 levels.
    for (TLDSubFile* s : file->subFiles())
        EXPECT_TRUE(s->checkCircularRefs());
    // After each cut the next subfile starts a new count: s1000 to s1999, then s2000 to s2999. The
    // cut before s49000 is therefore the 49th.
    EXPECT_TRUE(log.hasError("References nested deeper than 1000 levels at \"s49000.ldr\" from \"s48999.ldr\", "
                             "reference will be cleared and rendered as \"missing\".")) << log.dump();
    // The pair marks the exact place of the cut: s999.ldr is still reached from the top, while
    // s1000.ldr, one level further, is not.
    EXPECT_TRUE(top->dependsOn(file->subFiles()[999], true));
    EXPECT_FALSE(top->dependsOn(file->subFiles()[1000], true));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

TEST(TLDSubFileRefs, CanReferenceRefusesCyclesAndForeignSubfiles) {
    DocFixture docs;
    // The chain runs from x.ldr through mid.ldr to y.ldr. A reference from y.ldr to x.ldr would
    // close a cycle that neither of the two shows directly.
    TLDFile* set = docs.load("\\m\\set.mpd", "0 FILE x.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 mid.ldr\n"
                                             "0 FILE mid.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 y.ldr\n0 FILE y.ldr\n");
    TLDFile* other = docs.load("\\m\\other.mpd", "0 FILE o.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n"
                                                 "0 FILE sub.ldr\n");
    TLDSubFile* x = set->mainSubFile();
    TLDSubFile* y = set->subFiles()[2];
    // Both graphs must be checked before canReference is asked, because dependsOn answers false
    // for unchecked subfiles and a cycle would go unnoticed.
    ASSERT_TRUE(x->checkCircularRefs());
    ASSERT_TRUE(other->mainSubFile()->checkCircularRefs());
    TString error;
    EXPECT_FALSE(y->canReference(x, true, &error));
    EXPECT_EQ(error.toUtf8(), "Cannot insert item \"x.ldr\", it would create a circular dependency");
    // The second argument leaves the verdict as it is and selects the wording: "insert" for true,
    // "use" for false.
    EXPECT_FALSE(y->canReference(x, false, &error));
    EXPECT_EQ(error.toUtf8(), "Cannot use item \"x.ldr\", it would create a circular dependency");
    EXPECT_FALSE(y->canReference(other->subFiles()[1], true, &error));
    EXPECT_EQ(error.toUtf8(), "Using subfile \"sub.ldr\" outside its main (MPD) file is not permitted.");
    // Emptied here so that the isEmpty check below shows that the two accepted calls wrote no
    // message.
    error.clear();
    // The main subfile stands for its whole file and may be used from outside, unlike the inner
    // subfile refused above.
    EXPECT_TRUE(y->canReference(other->mainSubFile(), true, &error));
    // x.ldr already reaches y.ldr through mid.ldr. A second way down to the same subfile is not a
    // cycle and is allowed.
    EXPECT_TRUE(x->canReference(y, true, &error));
    EXPECT_TRUE(error.isEmpty());
    // A null target is refused. This comes after the check for an empty message, so the test
    // promises nothing about the error text for null.
    EXPECT_FALSE(y->canReference(nullptr, true, &error));
}

TEST(TLDSubFileRefs, VisitsListStepsAndCountUsesPerColour) {
    DocFixture docs;
    TLDFile* brick = docs.load("\\lib\\brick.dat", "3 16 0 0 0 1 0 0 0 1 0\n", {2, true});
    docs.load("\\lib\\plate.dat", "3 16 0 0 0 1 0 0 0 1 0\n", {2, true});
    TLDFile* set = docs.load("\\m\\set.mpd",
                             "0 FILE top.ldr\n"
                             "1 4 0 0 0 1 0 0 0 1 0 0 0 1 plate.dat\n"
                             "0 STEP\n"
                             "1 1 0 0 0 1 0 0 0 1 0 0 0 1 wall.ldr\n"
                             "0 STEP\n"
                             "1 4 0 0 0 1 0 0 0 1 0 0 0 1 gone.dat\n"
                             "0 FILE wall.ldr\n"
                             "1 4 0 0 0 1 0 0 0 1 0 0 0 1 brick.dat\n"
                             "1 4 0 0 0 1 0 0 0 1 0 0 0 1 brick.dat\n"
                             "1 16 0 0 0 1 0 0 0 1 0 0 0 1 brick.dat\n");
    TLDSubFile* top = set->mainSubFile();
    ASSERT_TRUE(top->checkCircularRefs());
    std::vector<TLDSubFile*> list;
    top->visitLines(list, true, 0, false, 0, false);
    // The walk goes depth first in line order and lists a subfile at its first use. The brick is
    // referenced three times but appears once, directly after the wall that contains it.
    EXPECT_EQ(subFileRefsNames(list), (std::vector<std::string>{"plate.dat", "wall.ldr", "brick.dat", "gone.dat"}));
    list.clear();
    // Steps count from 1 and 0 stands for all of them. Step 2 lies between the two STEP lines, so
    // the plate before it and the missing part after it drop out.
    top->visitLines(list, true, 2, false, 0, false);  // the second step and everything below it
    EXPECT_EQ(subFileRefsNames(list), (std::vector<std::string>{"wall.ldr", "brick.dat"}));
    list.clear();
    top->visitLines(list, true, 0, true, 0, false);  // parts as leaves: no missing models
    EXPECT_EQ(subFileRefsNames(list), (std::vector<std::string>{"plate.dat", "wall.ldr", "brick.dat"}));
    list.clear();
    // Step -1 selects nothing in this walk, whereas getModelStats takes the same value to mean
    // that every reference is in step.
    top->visitLines(list, true, -1, false, 0, false);
    EXPECT_TRUE(list.empty());

    TLDrawColor* blue = docs.getColor(1);
    TLDrawColor* red = docs.getColor(4);
    std::vector<TLDPartUsage> usage;
    // Entries are kept per pair of subfile and colour. Step 2 gives three: the blue wall, the
    // brick in red with two uses, and the brick in blue with one.
    top->visitLinesEx(usage, nullptr, true, 2, false, false);
    ASSERT_EQ(usage.size(), 3u);
    EXPECT_EQ(usage[0].subFile, set->subFiles()[1]);
    EXPECT_EQ(usage[0].color, blue);
    EXPECT_EQ(usage[1].subFile, brick->mainSubFile());
    EXPECT_EQ(usage[1].color, red);
    EXPECT_EQ(usage[1].count, 2);
    EXPECT_EQ(usage[2].color, blue);  // the brick placed in colour 16 takes the wall's colour
    EXPECT_EQ(usage[2].count, 1);
}

TEST(TLDSubFileRefs, UsesAreCountedThroughEveryPath) {
    DocFixture docs;
    docs.load("\\lib\\brick.dat", "3 16 0 0 0 1 0 0 0 1 0\n", {2, true});
    std::string text;
    constexpr int kLevels = 40;  // two references per level: 2^40 uses of the brick
    for (int i = 0; i < kLevels; ++i) {
        // Each level references the next one twice, and the last level references the brick twice.
        const std::string next = i + 1 < kLevels ? "s" + std::to_string(i + 1) + ".ldr" : "brick.dat";
        text += "0 FILE s" + std::to_string(i) + ".ldr\n" + subFileRefsRef(next) + subFileRefsRef(next);
    }
    TLDFile* file = docs.load("\\m\\wide.mpd", text);
    std::vector<TLDPartUsage> usage;
    file->mainSubFile()->visitLinesEx(usage, nullptr, true, 0, false, false);
    // The top subfile is not listed, so the 40 entries are s1 to s39 and the brick.
    ASSERT_EQ(int(usage.size()), kLevels);
    // Uses double at each level: 2 of s1, 4 of s2, 2^39 of s39 and 2^40 of the brick. That is
    // 1,099,511,627,776, far beyond 32 bits, so the count has to be a 64-bit number and cannot
    // come from following each path.
    EXPECT_EQ(usage.back().count, int64_t(1) << kLevels);
}

TEST(TLDSubFileRefs, UpdateReplaceAndCollectReferences) {
    DocFixture docs;
    TLDFile* old = docs.load("\\m\\old.ldr", "");
    TLDFile* replacement = docs.load("\\m\\new.ldr", "");
    TLDFile* model = docs.load("\\m\\m.ldr", subFileRefsRef("old.ldr") + subFileRefsRef("old.ldr") + subFileRefsRef("old.ldr") +
                                                 subFileRefsRef("old.ldr") + subFileRefsRef("other.ldr"));
    TLDSubFile* s = model->mainSubFile();
    TLDSubFile* target = old->mainSubFile();
    // The suppressed line keeps its binding, so it tests whether each operation below skips
    // dropped lines.
    subFileRefsRefAt(s, 3)->setSuppressed(true, false, true);
    ASSERT_EQ(subFileRefsRefAt(s, 3)->getTextState(), tsSuppressed);

    std::vector<TLDSubFile*> subFiles, seen;
    std::vector<TLDLineBase*> lines;
    s->collectRefsTo({target}, subFiles, seen, lines);
    EXPECT_EQ(subFiles, std::vector<TLDSubFile*>{s});
    EXPECT_EQ(seen, std::vector<TLDSubFile*>{s});
    EXPECT_EQ(lines.size(), 3u);
    // The lists behave differently on a second call: the subfile is not added again, but its lines
    // are appended once more, 3 + 3 = 6. A caller that reuses the lines list has to expect
    // duplicates.
    s->collectRefsTo({target}, subFiles, seen, lines);  // seen already holds it
    EXPECT_EQ(subFiles.size(), 1u);
    EXPECT_EQ(lines.size(), 6u);

    EXPECT_EQ(s->replaceRefs(target, replacement->mainSubFile()), 3);
    EXPECT_EQ(subFileRefsRefAt(s, 3)->getRefSubFile(), target);  // dropped: untouched
    EXPECT_EQ(subFileRefsRefAt(s, 0)->text().toUtf8(), "1 16 0 0 0 1 0 0 0 1 0 0 0 1 new.ldr");

    // Unbound references resolve again; bound ones stay, dropped ones only when asked.
    subFileRefsRefAt(s, 0)->setRefNameQuiet(TString("old.ldr"));
    subFileRefsRefAt(s, 3)->setRefNameQuiet(TString("old.ldr"));
    zarvo_test::LogCapture log;
    s->updateRefs(defaultLog(), false);
    EXPECT_TRUE(log.has(logLevelProgress, "Updating references used by \"m.ldr\".")) << log.dump();
    EXPECT_EQ(subFileRefsRefAt(s, 0)->getRefSubFile(), target);
    EXPECT_EQ(subFileRefsRefAt(s, 1)->getRefSubFile(), replacement->mainSubFile());
    EXPECT_EQ(subFileRefsRefAt(s, 3)->getRefSubFile(), nullptr);
    // The log may be null. With true as second argument the suppressed line is resolved as well.
    s->updateRefs(nullptr, true);
    EXPECT_EQ(subFileRefsRefAt(s, 3)->getRefSubFile(), target);

    // The progress line names a subfile as lists do: its document, the subfile and its kind.
    TLDFile* doc = docs.load("\\m\\doc.mpd", "0 FILE main.ldr\n0 Main\n" + subFileRefsRef("old.ldr") +
                                                  "0 FILE sub.ldr\n" + subFileRefsRef("old.ldr"));
    // Each pair holds a subfile index and the caption expected in the progress line. The main
    // subfile carries the {M} mark, the other one has none.
    for (auto [sub, name] : {std::pair<int, const char*>{0, "doc.mpd?main.ldr {M}"}, {1, "doc.mpd?sub.ldr"}}) {
        zarvo_test::LogCapture named;
        doc->subFiles()[sub]->updateRefs(defaultLog(), false);
        EXPECT_TRUE(named.has(logLevelProgress, std::string("Updating references used by \"") + name + "\"."))
            << named.dump();
    }
}

// Packed documents name their parts "parts/3001.dat" in the FILE line and reference them with
// either separator: both bind to the subfile, with no case warning.
TEST(TLDSubFileRefs, SubfileNamesMatchEitherSeparator) {
    DocFixture docs;
    zarvo_test::LogCapture log(logLevelWarning);
    // The first reference matches the FILE line exactly. The second differs in both separator and
    // case.
    TLDFile* set = docs.load("\\m\\packed.mpd", "0 FILE main.ldr\n" + subFileRefsRef("parts/3001.dat") + subFileRefsRef("PARTS\\3001.DAT") +
                                                    "0 FILE parts/3001.dat\n3 16 0 0 0 1 0 0 0 1 0\n");
    TLDSubFile* main = set->mainSubFile();
    TLDSubFile* part = set->subFiles()[1];
    EXPECT_EQ(subFileRefsRefAt(main, 1)->getRefSubFile(), part);
    EXPECT_EQ(subFileRefsRefAt(main, 2)->getRefSubFile(), part);
    // The written form takes its case from the FILE line but uses a backslash, whichever separator
    // the source had. The next check shows the same for the reference written with a slash.
    EXPECT_EQ(subFileRefsRefAt(main, 2)->writtenName().toUtf8(), "parts\\3001.dat");
    EXPECT_EQ(subFileRefsRefAt(main, 1)->text().toUtf8(), "1 16 0 0 0 1 0 0 0 1 0 0 0 1 parts\\3001.dat");
    // The test for a free name ignores case and separator too, so two subfiles cannot differ in
    // these alone.
    EXPECT_FALSE(set->isNameUnique(TString("Parts\\3001.dat"), nullptr));
    EXPECT_EQ(filetest::warningsBesideKindGuess(log).size(), 2u) << log.dump();  // a separator and a case corrected
}
