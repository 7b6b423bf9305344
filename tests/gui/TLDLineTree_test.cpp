#include "gui/TLDLineTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// main: FILE, a.ldr, STEP, brick (part), STEP, b.ldr, GROUP_DEF, a.ldr
// a.ldr: a brick, STEP, b.ldr;  b.ldr: one brick.
const char* const kModel =
    "0 FILE main.ldr\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 a.ldr\n"
    "0 STEP\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 brick.dat\n"
    "0 STEP\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 b.ldr\n"
    "0 !ZARVO GROUP_DEF [LID=1] [name=door]\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 nowhere.ldr\n"
    "0 FILE a.ldr\n"
    "1 16 0 0 0 1 0 0 0 1 0 0 0 1 brick.dat\n"
    "0 STEP\n"
    "1 16 0 0 0 1 0 0 0 1 0 0 0 1 b.ldr\n"
    "0 FILE b.ldr\n"
    "1 16 0 8 0 1 0 0 0 1 0 0 0 1 brick.dat\n";

struct Tree {
    zarvo_test::DocFixture docs;
    TLDSubFile* main = nullptr;
    std::unique_ptr<TLDLineTree> root;

    explicit Tree(const char* text) {
        docs.load("\\lib\\parts\\brick.dat", "3 16 0 0 0 1 0 0 0 1 0\n", {1, true});
        main = docs.load("\\tmp\\m.mpd", text)->mainSubFile();
        root = std::make_unique<TLDLineTree>(main);
    }
    // The raw texts of a node's children.
    static std::vector<std::string> texts(const TLDLineTree* node) {
        std::vector<std::string> out;
        for (const TLDLineTree* c : node->children)
            out.push_back(c->line->getRawText().toUtf8());
        return out;
    }
    static std::vector<int> steps(const TLDLineTree* node) {
        std::vector<int> out;
        for (const TLDLineTree* c : node->children)
            out.push_back(c->step);
        return out;
    }
    TLDLineBase* insert(int index, const char* text) {
        TString rest;
        std::unique_ptr<TLDLineBase> line = parseLDLine(main->file(), main, TString(text), rest);
        line->parseLine(rest, nullptr);
        line->reresolveRef(nullptr);
        TLDLineBase* raw = line.get();
        main->insLine(index, std::move(line), false);
        return raw;
    }
};

}  // namespace

TEST(LDLineTree, ChildrenFollowTheLinesWithStepsAndWithoutGroupMetas) {
    Tree t(kModel);
    t.root->refreshChildren(false);
    EXPECT_TRUE(t.root->expanded);
    // The group definition is left out; a step meta belongs to the step that it ends.
    ASSERT_EQ(t.root->childCount(), 7);
    EXPECT_EQ(Tree::steps(t.root.get()), (std::vector<int>{1, 1, 1, 2, 2, 3, 3}));
    for (const TLDLineTree* c : t.root->children) {
        EXPECT_EQ(c->depth, 1);
        EXPECT_EQ(c->parent, t.root.get());
        EXPECT_FALSE(c->expanded);
        EXPECT_EQ(c->hiddenKey, -2);
        EXPECT_TRUE(c->children.empty());
    }
}

TEST(LDLineTree, OnlyEditableReferencesOpen) {
    Tree t(kModel);
    t.root->refreshChildren(false);
    TLDLineTree* brick = t.root->child(3);
    TLDLineTree* missing = t.root->child(6);
    for (TLDLineTree* n : {brick, missing}) {
        EXPECT_FALSE(n->canExpand());
        EXPECT_FALSE(n->setExpanded(true));
        EXPECT_FALSE(n->expanded);
        n->refreshChildren(true);
        EXPECT_TRUE(n->children.empty());
    }
    TLDLineTree* a = t.root->child(1);
    EXPECT_TRUE(a->setExpanded(true));
    EXPECT_FALSE(a->setExpanded(true));  // no change
    EXPECT_EQ(a->childCount(), 4);  // its FILE line first
}

TEST(LDLineTree, NestedLinesCarryTheStepOfTheirReference) {
    Tree t(kModel);
    t.root->refreshChildren(true);
    TLDLineTree* a = t.root->child(1);      // step 1
    TLDLineTree* b = t.root->child(5);      // step 3
    ASSERT_TRUE(a->expanded);
    // a.ldr holds a STEP of its own: its lines still all carry step 1, however deep.
    EXPECT_EQ(Tree::steps(a), (std::vector<int>{1, 1, 1, 1}));
    ASSERT_EQ(a->child(3)->childCount(), 2);
    EXPECT_EQ(a->child(3)->child(1)->step, 1);
    EXPECT_EQ(a->child(3)->child(1)->depth, 3);
    EXPECT_EQ(Tree::steps(b), (std::vector<int>{3, 3}));

    // The path of a node three levels deep: the top-level reference first.
    std::vector<TLDLineBase*> path;
    const TLDLineTree* deep = a->child(3)->child(1);
    ASSERT_EQ(deep->getPath(path, false), 3);
    EXPECT_EQ(path, (std::vector<TLDLineBase*>{a->line, a->child(3)->line, deep->line}));
    ASSERT_EQ(deep->getPath(path, true), 1);
    EXPECT_EQ(path[0], a->line);
}

TEST(LDLineTree, MiddleInsertionKeepsLaterNodesAndRemovalDropsOne) {
    Tree t(kModel);
    t.root->refreshChildren(false);
    TLDLineTree* a = t.root->child(1);
    TLDLineTree* b = t.root->child(5);
    ASSERT_TRUE(b->setExpanded(true));
    TLDLineTree* bChild = b->child(0);

    // A second a.ldr between the brick and the second STEP.
    TLDLineBase* added = t.insert(4, "1 4 0 0 0 1 0 0 0 1 0 0 0 1 a.ldr");
    t.root->refreshChildren(false);
    ASSERT_EQ(t.root->childCount(), 8);
    EXPECT_EQ(t.root->child(4)->line, added);
    EXPECT_EQ(t.root->child(1), a);
    EXPECT_EQ(t.root->child(6), b);
    EXPECT_TRUE(b->expanded);
    EXPECT_EQ(b->child(0), bChild);
    EXPECT_EQ(Tree::steps(t.root.get()), (std::vector<int>{1, 1, 1, 2, 2, 2, 3, 3}));

    // Removing the brick drops exactly its node; the rest is reused.
    std::vector<TLDLineTree*> before = t.root->children;
    t.main->delLineOf(t.root->child(3)->line, true);
    t.root->refreshChildren(false);
    before.erase(before.begin() + 3);
    EXPECT_EQ(t.root->children, before);
    EXPECT_TRUE(b->expanded);
}

TEST(LDLineTree, CyclicReferencesStopAtTheRepeatedSubfile) {
    // x -> y -> x (a broken file): expanding everything ends.
    Tree t(
        "0 FILE x.ldr\n"
        "1 4 0 0 0 1 0 0 0 1 0 0 0 1 y.ldr\n"
        "0 FILE y.ldr\n"
        "1 4 0 0 0 1 0 0 0 1 0 0 0 1 x.ldr\n"
        "1 4 0 0 0 1 0 0 0 1 0 0 0 1 y.ldr\n");
    t.root->refreshChildren(true);
    TLDLineTree* y = t.root->child(1);
    ASSERT_TRUE(y->expanded);
    ASSERT_EQ(y->childCount(), 3);
    // y's reference to x and y's reference to itself are on the path already.
    TLDSubFile* ref = nullptr;
    ASSERT_TRUE(y->child(1)->line->getEditableRef(ref));
    EXPECT_EQ(ref, t.main);
    EXPECT_FALSE(y->child(1)->canExpand());
    EXPECT_TRUE(y->child(1)->children.empty());
    EXPECT_TRUE(y->child(2)->children.empty());
    EXPECT_FALSE(y->child(2)->setExpanded(true));
    EXPECT_FALSE(t.root->setExpandedRecursive(true));  // everything that can open is open
    EXPECT_TRUE(t.root->setExpandedRecursive(false));
    EXPECT_FALSE(y->expanded);
}

TEST(LDLineTree, HiddenRowsByStampOrVisibilityOfAnyLineOnThePath) {
    Tree t(kModel);
    t.root->refreshChildren(true);
    TLDLineTree* a = t.root->child(1);
    TLDLineTree* inner = a->child(0);
    EXPECT_FALSE(inner->isShownHidden(1, t.main));
    a->line->hideStamp = 2;
    EXPECT_FALSE(inner->isShownHidden(1, t.main));  // cached for key 1
    EXPECT_TRUE(inner->isShownHidden(2, t.main));   // the reference above is hidden
    a->line->hideStamp = -1;
    // In the edited subfile the second flag counts, elsewhere the first.
    a->line->visibility = 1;
    EXPECT_TRUE(a->isShownHidden(3, t.main));
    a->line->visibility = 2;
    inner->line->visibility = 2;
    EXPECT_FALSE(a->isShownHidden(4, t.main));
    EXPECT_TRUE(inner->isShownHidden(4, t.main));
}
