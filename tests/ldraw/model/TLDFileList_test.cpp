#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDFileList.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

using zarvo_test::DocFixture;

std::string order(const TLDFileList& list) {
    std::string out;
    for (int i = 0; i < list.count(); ++i)
        out += list.at(i)->name().toUtf8().substr(0, 1);
    return out;
}

std::string ref(const char* name) { return std::string("1 16 0 0 0 1 0 0 0 1 0 0 0 1 ") + name + "\n"; }

}  // namespace

TEST(TLDFileList, OrderByDependency) {
    struct Case {
        std::vector<std::pair<const char*, std::string>> files;  // in load order: name, content
        std::string listed;                                       // first letters, in list order
        std::string saved;
    } cases[] = {
        {{{"b.ldr", ""}, {"a.ldr", ref("b.ldr")}}, "ab", "ba"},
        {{{"b.ldr", ""}, {"a.ldr", ref("b.ldr")}}, "ba", "ba"},
        {{{"c.ldr", ""}, {"d.ldr", ref("c.ldr")}, {"b.ldr", ref("d.ldr")}, {"a.ldr", ref("b.ldr")}}, "abcd", "cdba"},
        // Files that do not depend on each other keep their order; one referenced twice comes first.
        {{{"x.ldr", ""}, {"y.ldr", ""}, {"z.ldr", ref("x.ldr") + ref("x.ldr")}}, "yzx", "yxz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed);
        DocFixture docs;
        for (const auto& f : c.files)
            docs.load(std::string("\\tmp\\") + f.first, f.second);
        TLDFileList list;
        for (char letter : c.listed)
            for (auto& f : docs.files)
                if (f->name().toUtf8()[0] == letter)
                    list.add(f.get());
        list.orderByDependency();
        EXPECT_EQ(order(list), c.saved);
    }

    // Files that reference each other never loop.
    DocFixture docs;
    TLDFile* p = docs.load("\\tmp\\p.ldr", ref("q.ldr"));
    TLDFile* q = docs.load("\\tmp\\q.ldr", ref("p.ldr"));
    docs.resolveAll();
    ASSERT_EQ(p->mainSubFile()->lineAt(0)->getRefSubFile(), q->mainSubFile());
    TLDFileList list;
    list.add(p);
    list.add(q);
    list.orderByDependency();
    EXPECT_EQ(order(list), "qp");
}

TEST(TLDFileList, KeepChanged) {
    DocFixture docs;
    TLDFileList list;
    // Each with a line of its own (flat index 0) and a shadow line behind the marker (index 2).
    for (const char* name : {"\\tmp\\a.ldr", "\\tmp\\b.ldr", "\\tmp\\c.ldr", "\\tmp\\d.ldr"})
        list.add(docs.load(name, "0 x\n", {0, false, "0 y\n"}));
    list.at(0)->lineAt(0)->markChanged();
    list.at(2)->lineAt(2)->markChanged();
    list.at(3)->lineAt(0)->markChanged();
    list.at(3)->lineAt(2)->markChanged();
    EXPECT_TRUE(list.at(2)->shadowChanged() && !list.at(2)->mainChanged());
    list.keepChanged();
    EXPECT_EQ(order(list), "acd");
}
