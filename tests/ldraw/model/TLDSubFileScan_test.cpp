#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TLDSubFileScan.h"

namespace {

using zarvo_test::DocFixture;

// Accepts lines whose text contains a word.
class HasWord : public TLDLinePredicate {
public:
    explicit HasWord(const char* word) : word(word) {}
    // Searches the whole text of the line, not just the reference name, and is sensitive to case.
    bool accepts(const TLDLineBase* line) const override { return line->text().toUtf8().find(word) != std::string::npos; }
    std::string word;
};

}  // namespace

TEST(TLDSubFileScan, Criteria) {
    DocFixture docs;
    docs.load("\\lib\\parts\\3001.dat", "0 Brick 2 x 4\n0 !LDRAW_ORG Part\n3 16 0 0 0 1 0 0 0 1 0\n", {2, true});
    docs.load("\\lib\\unoff\\moved.dat", "0 ~Moved to 3001\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n", {4, true});
    TLDSubFile* alias = docs.load("\\donor\\alias.dat", "0 =Alias of 3001\n", {8, true})->mainSubFile();
    alias->setRedirection(true, false);
    TLDSubFile* colour = docs.load("\\user\\colour.dat", "0 _Red brick\n0 !LDRAW_ORG Part Physical_Colour\n", {5, true})->mainSubFile();
    // With true as second argument the redirection counts as a physical colour. The "aliases" row
    // leaves this part out, while alias.dat, set with false, is accepted there.
    colour->setRedirection(true, true);
    docs.load("\\tmp\\sub.ldr", "0 Submodel\n");
    TLDSubFile* s = docs.load("\\tmp\\m.ldr",
                              "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"   // 0 official part
                              "1 1 0 0 0 1 0 0 0 1 0 0 0 1 moved.dat\n"  // 1 unofficial, moved
                              "1 4 0 0 0 1 0 0 0 1 0 0 0 1 alias.dat\n"  // 2 donor, alias
                              "1 4 0 0 0 1 0 0 0 1 0 0 0 1 colour.dat\n" // 3 user folder, physical colour
                              "1 16 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n"   // 4 model, outside the library
                              "1 16 0 0 0 1 0 0 0 1 0 0 0 1 gone.dat\n"  // 5 missing
                              "0 STEP\n")                                // 6
                        ->mainSubFile();
    // The placeholder that the missing reference is bound to. It serves as the target of a scan
    // after the table.
    TLDSubFile* gone = s->lineAt(5)->getRefSubFile();

    // An empty list is not the same as no list. Without predicates the scan accepts all seven
    // lines, with an empty list it accepts none.
    TDynList<TLDLinePredicate*> none;
    HasWord onlyAlias("alias"), onlySub("sub.ldr");
    TDynList<TLDLinePredicate*> twoWords;
    twoWords.add(&onlyAlias);
    twoWords.add(&onlySub);
    TDynList<TLDrawColor*> red;
    red.add(docs.getColor(4));

    struct Case {
        const char* name;
        // A plain function pointer takes lambdas without captures, so whatever a row needs travels
        // through the untyped extra. Each setter must cast it back to the type its own row stores
        // there.
        void (*set)(TLDSubFileScan& scan, const void* extra);
        const void* extra;
        std::string matching;  // "1" for each line 0..6 that matches
    } cases[] = {
        {"everything", [](TLDSubFileScan&, const void*) {}, nullptr, "1111111"},
        {"inverted", [](TLDSubFileScan& c, const void*) { c.invert = true; }, nullptr, "0000000"},
        {"parts", [](TLDSubFileScan& c, const void*) { c.partsOnly = true; }, nullptr, "1111000"},
        {"models", [](TLDSubFileScan& c, const void*) { c.modelsOnly = true; }, nullptr, "0000100"},
        {"missing", [](TLDSubFileScan& c, const void*) { c.missingOnly = true; }, nullptr, "0000010"},
        {"missing other target",
         [](TLDSubFileScan& c, const void* x) {
             c.missingOnly = true;
             c.refTarget = static_cast<const TLDSubFile*>(x);
         },
         alias, "0000000"},
        // A "~Moved to" part redirects as an alias does.
        {"aliases", [](TLDSubFileScan& c, const void*) { c.aliasesOnly = true; }, nullptr, "0110000"},
        {"moved", [](TLDSubFileScan& c, const void*) { c.movedOnly = true; }, nullptr, "0100000"},
        {"physical colour", [](TLDSubFileScan& c, const void*) { c.physicalColourOnly = true; }, nullptr, "0001000"},
        {"official", [](TLDSubFileScan& c, const void*) { c.sourceKind = skOfficial; }, nullptr, "1000000"},
        {"unofficial", [](TLDSubFileScan& c, const void*) { c.sourceKind = skUnofficial; }, nullptr, "0100000"},
        {"donor", [](TLDSubFileScan& c, const void*) { c.sourceKind = skDonor; }, nullptr, "0010000"},
        {"user folder", [](TLDSubFileScan& c, const void*) { c.sourceKind = skUserFolder; }, nullptr, "0001000"},
        {"inverted unofficial",
         [](TLDSubFileScan& c, const void*) {
             c.sourceKind = skUnofficial;
             // The inversion applies to the final answer: 0100000 becomes 1011111, so the STEP
             // line, which has no source at all, now matches.
             c.invert = true;
         },
         nullptr, "1011111"},
        {"empty predicate list",
         [](TLDSubFileScan& c, const void* x) { c.predicates = static_cast<const TDynList<TLDLinePredicate*>*>(x); },
         &none, "0000000"},
        {"either predicate",
         [](TLDSubFileScan& c, const void* x) { c.predicates = static_cast<const TDynList<TLDLinePredicate*>*>(x); },
         &twoWords, "0010100"},
        {"colour", [](TLDSubFileScan& c, const void* x) { c.colors = static_cast<const TDynList<TLDrawColor*>*>(x); },
         &red, "1011000"},
        {"only in another subfile",
         [](TLDSubFileScan& c, const void* x) { c.onlyInSubFile = static_cast<const TLDSubFile*>(x); }, alias,
         "0000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scan for each row keeps the criteria of one row from reaching the next.
        TLDSubFileScan scan(s);
        c.set(scan, c.extra);
        std::string got;
        for (int i = 0; i < s->lineCount(); ++i)
            got += scan.matches(s->lineAt(i), s->lineAt(i)) ? '1' : '0';
        EXPECT_EQ(got, c.matching);
    }
    TLDSubFileScan byTarget(s);
    byTarget.missingOnly = true;
    byTarget.refTarget = gone;
    // The object may be null as long as the scan lists no objects.
    EXPECT_TRUE(byTarget.matches(s->lineAt(5), nullptr));

    // With objects, the object must be listed, and a STEP line never matches.
    TLDSubFileScan objects(s);
    objects.objects.add(s->lineAt(1));
    // The STEP line is listed on purpose, so its refusal below cannot come from a missing entry.
    objects.objects.add(s->lineAt(6));
    EXPECT_TRUE(objects.matches(s->lineAt(0), s->lineAt(1)));
    EXPECT_FALSE(objects.matches(s->lineAt(0), s->lineAt(2)));
    EXPECT_FALSE(objects.matches(s->lineAt(6), s->lineAt(6)));
    EXPECT_FALSE(objects.matches(nullptr, nullptr));
}
