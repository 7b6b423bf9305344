// The overview group over a small multi-part model open in an edit session: every used part and
// submodel once, the current session's bill of materials with counts, the usage rules, and the
// lazy rebuild after changes.
#include <gtest/gtest.h>

#include "app/TEnvironmentManager.h"
#include "bins/ColorBinFixture.h"
#include "bins/PartBinFixture.h"
#include "bins/TPartBinOverview.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "ldraw/model/TLDFile.h"

using namespace pbtest;

namespace {

const char* kModel =
    "0 FILE m.ldr\n0 Main\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n1 1 0 0 0 1 0 0 0 1 0 0 0 1 p1.dat\n0 STEP\n"
    "1 2 0 0 0 1 0 0 0 1 0 0 0 1 p2.dat\n1 2 0 0 0 1 0 0 0 1 0 0 0 1 p2.dat\n"
    "0 FILE sub.ldr\n0 Sub\n1 14 0 0 0 1 0 0 0 1 0 0 0 1 p1.dat\n";

// The argument is appended right after the kind line of ov.pbg, so it may begin with more options
// or with a blank line and a section.
struct OverviewFixture {
    explicit OverviewFixture(const std::string& overview) {
        setNotifyHub(&hub);
        editOwner = std::make_unique<TEditManager>();  // after the hub: it follows the sessions
        setEditManager(editOwner.get());
        setOpenSessions(editOwner.get());
        docs.define(bintest::basicColours());
        for (const char* n : {"p1", "p2"})
            docs.load(std::string("\\lib\\") + n + ".dat", std::string("0 Part ") + n + "\n3 16 0 0 0 1 0 0 0 1 0\n",
                      {2, true});
        model = docs.load("\\m\\m.ldr", kModel)->mainSubFile();
        model->checkCircularRefs();
        folder.write("sysRoot.pbg", "[options]\r\nkind=sysRoot\r\n");
        folder.write("bin/root.pbg", "[options]\r\nkind=basic\r\n\r\n<items>\r\nov\r\n");
        folder.write("bin/ov.pbg", "[options]\r\nkind=overview\r\n" + overview);
        bin = std::make_unique<TPartBin>(folder.binDir, folder.cfgDir, &library);
        library.bin = bin.get();
        bin->init();
        bin->syncAll();
        library.runPool();
    }
    // Takes things down in the reverse of the constructor's order. The bin goes while the managers
    // and the hub are still installed, and each global pointer is cleared before the object behind
    // it is destroyed.
    ~OverviewFixture() {
        bin.reset();
        setOpenSessions(nullptr);
        setEditManager(nullptr);
        editOwner.reset();
        setNotifyHub(nullptr);
    }
    // Follows the first item of the root, the link to the only bin folder. The result is null when
    // "ov" is missing or is of another kind.
    TPartBinOverviewGroup* group() {
        auto* link = static_cast<TPartBinGroupItem*>(bin->root()->itemAt(0));
        return dynamic_cast<TPartBinOverviewGroup*>(bin->findGroup(TString("ov"), link));
    }
    // Writes each item as name/colour x count, so p2.dat in colour 2 used twice reads
    // "p2.dat/2x2". The cast relies on the group holding part items only, no group links.
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (const auto& item : group()->items()) {
            auto* p = static_cast<TPartBinItem*>(item.get());
            out.push_back(p->name().toUtf8() + "/" + std::to_string(p->colorCode()) + "x" + std::to_string(p->count()));
        }
        return out;
    }
    TNotifyHub hub;
    std::unique_ptr<TEditManager> editOwner;
    TEditManager& edit() { return *editOwner; }
    bintest::ColorDocs docs;
    PartBinFolder folder;
    FakeLibrary library;
    TLDSubFile* model = nullptr;
    std::unique_ptr<TPartBin> bin;
};

TEST(PartBinOverview, IncludeAllListsEveryUsedPartAndSubmodelOnce) {
    OverviewFixture f("\r\n<rules>\r\ninclude all\r\ninclude category brick\r\n");
    ASSERT_TRUE(f.group());
    EXPECT_EQ(f.group()->rules.size(), 1u);  // a filter kind is refused
    EXPECT_TRUE(f.shown().empty());  // no session open
    f.edit().addSession(f.model, false);
    f.group()->refresh();
    // Without counts each name comes once in colour 16 with count 0, although p1.dat is used in
    // both files.
    EXPECT_EQ(f.shown(), (std::vector<std::string>{"m.ldr/16x0", "sub.ldr/16x0", "p1.dat/16x0", "p2.dat/16x0"}));
}

TEST(PartBinOverview, ShowCountsListsTheCurrentSessionsBillOfMaterials) {
    OverviewFixture f("showCounts=true\r\n\r\n<rules>\r\ninclude bomItemKind part\r\n");
    f.edit().addSession(f.model, false);
    f.group()->refresh();
    // The two colours of p1.dat stay separate lines, and the two p2.dat references merge into one
    // with count 2.
    EXPECT_EQ(f.shown(), (std::vector<std::string>{"p1.dat/14x1", "p1.dat/1x1", "p2.dat/2x2"}));
}

TEST(PartBinOverview, SessionKindRules) {
    // Without an argument: what no session edits; "model": the submodels open in model sessions.
    OverviewFixture f("\r\n<rules>\r\ninclude sesKind\r\n");
    f.edit().addSession(f.model, false);
    f.group()->refresh();
    EXPECT_EQ(f.shown(), (std::vector<std::string>{"sub.ldr/16x0", "p1.dat/16x0", "p2.dat/16x0"}));
    // This constructor replaces the installed hub and edit manager with those of g, so f must not
    // be used from here on.
    OverviewFixture g("\r\n<rules>\r\ninclude sesKind model\r\n");
    g.edit().addSession(g.model, false);
    g.group()->refresh();
    EXPECT_EQ(g.shown(), (std::vector<std::string>{"m.ldr/16x0"}));
}

TEST(PartBinOverview, ChangesOffScreenOnlyMarkTheGroupForARebuild) {
    OverviewFixture f("\r\n<rules>\r\ninclude all\r\n");
    TPartBinOverviewGroup* g = f.group();
    // Builds the list once, so that the flag starts out clear and the version is a settled
    // baseline.
    g->items();
    EXPECT_FALSE(g->pendingSync);
    const int version = g->contentVersion;
    f.edit().addSession(f.model, false);  // sessions opened: not on screen, so only flagged
    EXPECT_TRUE(g->pendingSync);
    EXPECT_GT(g->contentVersion, version);
    // Reading the items is enough to trigger the rebuild; no refresh() is called.
    EXPECT_EQ(f.shown().size(), 4u);
}

}  // namespace
