/*
 * Drives the table of manager actions by row number, through the run and stateText functions of
 * its rows, on a real manager linked to a fake hub, renderer and dialogs. A run changes the
 * manager's settings or lists, and the hub records the notices that follow, so the tests can check
 * both the new value and its announcement. The fakes are simple switches: the renderer's say which
 * drawing methods exist, the dialogs' whether they end with OK. Rows 0 to 4 are commands, and the
 * rows from 5 on are options with a state text.
 */
#include "ldraw/library/TLDrawManagerActions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ManagerFixture.h"
#include "ldraw/library/TLibraryQuestions.h"

using namespace mantest;

namespace {

class FakeRenderer : public TLDRenderLink {
public:
    bool prepData(TLDSubFile*) override { return true; }
    // Method 2 follows the geometry switch, and any other number follows the vertex switch.
    bool conEdgeMethodAvailable(int method) const override { return method == 2 ? geometry : vertex; }
    int msaaSampleCnt() const override { return samples; }
    bool vertex = true, geometry = false;
    int samples = 0;
};

// Dialogs that change what they are given and answer as told.
class FakeDialogs : public TLibraryDialogs {
public:
    // The list is changed even when the answer is false. A cancelled dialog therefore leaves
    // traces unless the caller handed it a copy.
    bool runLDrawPathsDlg(TLDSearchPathEntryList& l) override {
        l.add(TLDSearchPathEntry(TLDSearchPathEntry::sptUser, TString("\\edited\\"), TString()));
        return ok;
    }
    bool runConfigFilesDlg(TStringList& specs) override {
        specs.add(TString("\\edited.ldr"));
        return ok;
    }
    bool runTemplateLocationsDlg(TStringList& folders) override {
        folders.add(TString("\\edited\\"));
        return ok;
    }
    bool runCopyPasteDefaultsDlg() override {
        ++copyPaste;
        return ok;
    }
    bool ok = false;
    int copyPaste = 0;
};

// The constructor body runs after all members exist, so the links can point at the fakes.
struct Actions {
    Actions() {
        TLDManagerLinks links;
        links.hub = &hub;
        links.renderer = &renderer;
        links.dialogs = &dialogs;
        manager.setLinks(links);
    }
    FakeHub hub;  // the links outlive the manager
    FakeRenderer renderer;
    FakeDialogs dialogs;
    TLDrawManager manager;
    // Declared after the manager, so that it is destroyed while the manager still exists.
    TLibraryInstall managerInstalled{manager};
};

}  // namespace

namespace {

// Direction 1 steps to the next value and -1 to the previous one.
bool run(Actions& a, int row, int direction) { return ldrawActions[row].run(a.manager, direction); }

// Use it only for rows above 4: the command rows have a null stateText.
TString stateText(const Actions& a, int row) {
    TString out;
    ldrawActions[row].stateText(a.manager, out);
    return out;
}

}  // namespace

TEST(TLDrawManagerActions, TableRowsAreCompleteAndUnique) {
    std::set<std::string> ids;
    for (int row = 0; row < kLDrawActionCount; ++row) {
        const TLDrawActionRow& r = ldrawActions[row];
        SCOPED_TRACE(r.id);
        ids.insert(r.id);
        EXPECT_TRUE(*r.caption && *r.hint);
        EXPECT_TRUE(r.category >= 0 && r.category < kLDrawActionCategoryCount);
        EXPECT_NE(r.run, nullptr);
        EXPECT_EQ(r.stateText != nullptr, row > 4);  // the option rows have a state
    }
    // The set swallows repeated ids, so a duplicate makes it smaller than the table.
    EXPECT_EQ(ids.size(), size_t(kLDrawActionCount));
    EXPECT_STREQ(ldrawActions[3].id, "file_clearRecent");
    EXPECT_STREQ(ldrawActions[6].id, "ldraw_flipIseShadowFiles");  // as the hot-key files store it
    EXPECT_STREQ(ldrawActions[20].id, "ldraw_flipDoTwoSidedTrans");
}

TEST(TLDrawManagerActions, StateTextsFollowTheSettings) {
    Actions a;
    TLDrawSettings& s = a.manager.editSettings();
    s.reportMissing = true;
    s.useLighting = false;
    s.drawEdges = 3;
    s.aaKind = 7;  // out of range from a hand-edited file
    EXPECT_EQ(stateText(a, 19), TString("Yes"));  // the one yes/no switch
    EXPECT_EQ(stateText(a, 16), TString("Disabled"));
    EXPECT_EQ(stateText(a, 10), TString("Editors only"));
    EXPECT_EQ(stateText(a, 14), TString("?"));
    // 3 is the last edge mode, so one step forward wraps to 0, "Disabled".
    EXPECT_TRUE(run(a, 10, 1));
    EXPECT_EQ(stateText(a, 10), TString("Disabled"));
    EXPECT_TRUE(run(a, 19, 1));
    EXPECT_EQ(stateText(a, 19), TString("No"));
}

TEST(TLDrawManagerActions, OptionsFlipAndStepCyclically) {
    struct Case {
        int index, direction;
        // Reads the setting as an int, whatever its type. The two lambdas below build such a
        // reader from a pointer to a bool or an int member, so one table can hold both.
        std::function<int(const TLDrawSettings&)> value;
        int before, after, option;
    };
    auto b = [](bool TLDrawSettings::*f) { return [f](const TLDrawSettings& s) { return int(s.*f); }; };
    auto i = [](int TLDrawSettings::*f) { return [f](const TLDrawSettings& s) { return s.*f; }; };
    const Case cases[] = {
        {5, 1, i(&TLDrawSettings::vertexProcessingMode), 2, 0, loVertexProcessing},  // wraps at the end
        {5, -1, i(&TLDrawSettings::vertexProcessingMode), 0, 2, loVertexProcessing},  // and at the start
        {6, 1, b(&TLDrawSettings::useShadowFiles), 1, 0, loShadowFiles},
        {7, 1, b(&TLDrawSettings::calcMissingTransMaterial), 0, 1, loCalcTrans},
        {8, 1, b(&TLDrawSettings::calcMissingDitheredMaterial), 1, 0, loCalcDither},
        {9, 1, i(&TLDrawSettings::transparencyMethod), 1, 0, loTransparency},
        {10, -1, i(&TLDrawSettings::drawEdges), 0, 3, loEdges},
        {11, 1, i(&TLDrawSettings::drawConEdges), 3, 0, loConEdges},
        {12, 1, i(&TLDrawSettings::conEdgesRenderMethod), 1, 0, loConEdgeMethod},  // geometry shader skipped
        {13, 1, b(&TLDrawSettings::useStaticEdgeCol), 0, 1, loStaticEdgeColor},
        {14, 1, i(&TLDrawSettings::aaKind), 0, 2, loAntiAlias},  // msaa skipped without samples
        {15, 1, i(&TLDrawSettings::selectionIndicationMethod), 1, 0, loSelection},
        {16, 1, b(&TLDrawSettings::useLighting), 1, 0, loLighting},
        {17, 1, b(&TLDrawSettings::useBFC), 1, 0, loBFC},
        {18, 1, b(&TLDrawSettings::useTextures), 1, 0, loTextures},
        {19, 1, b(&TLDrawSettings::reportMissing), 0, 1, loReportMissing},
        {20, 1, b(&TLDrawSettings::doTwoSidedTrans), 0, 1, loTwoSidedTrans},
    };
    for (const Case& c : cases) {
        // A new manager and hub for each case: the notices recorded below can only come from this
        // one step.
        Actions a;
        TLDrawSettings& s = a.manager.editSettings();
        s.vertexProcessingMode = s.drawEdges = 0;
        // Row 5 is tested at both ends: the forward step starts at the last value, 2, and the
        // backward step at 0.
        s.vertexProcessingMode = c.index == 5 && c.direction > 0 ? 2 : s.vertexProcessingMode;
        s.drawConEdges = 3;
        s.calcMissingTransMaterial = false;
        s.aaKind = 0;
        // Values not set above come from the manager's defaults. A changed default stops the test
        // here instead of giving a misleading result after the step.
        ASSERT_EQ(c.value(s), c.before) << ldrawActions[c.index].id;
        EXPECT_TRUE(run(a, c.index, c.direction)) << ldrawActions[c.index].id;
        EXPECT_EQ(c.value(s), c.after) << ldrawActions[c.index].id;
        // Exactly one notice per step, naming the option that changed.
        EXPECT_EQ(a.hub.kinds, std::vector<int>{nkLDrawOption}) << ldrawActions[c.index].id;
        EXPECT_EQ(a.hub.options, std::vector<int>{c.option}) << ldrawActions[c.index].id;
    }
}

TEST(TLDrawManagerActions, StepsWithoutAnotherValueChangeNothing) {
    Actions a;
    a.renderer.vertex = false;  // only "always" is available
    a.manager.editSettings().conEdgesRenderMethod = 0;
    // The step finds no other available method and comes back to 0. That counts as no change: the
    // answer is false and no notice is sent.
    EXPECT_FALSE(run(a, 12, 1));
    EXPECT_EQ(a.manager.settings().conEdgesRenderMethod, 0);
    EXPECT_TRUE(a.hub.kinds.empty());
    // with multisampling the anti-alias step reaches "msaa"
    a.renderer.samples = 4;
    a.manager.editSettings().aaKind = 0;
    EXPECT_TRUE(run(a, 14, 1));
    EXPECT_EQ(a.manager.settings().aaKind, 1);
}

TEST(TLDrawManagerActions, DialogsTakeTheirCopyOverOnlyOnOk) {
    Actions a;
    a.manager.addRecentFile(TString("\\m\\a.ldr"));
    // Both passes use the same manager. After the cancelled pass the lists must be unchanged, so
    // the single entry after the second pass shows that the first edit was thrown away.
    for (bool ok : {false, true}) {
        a.dialogs.ok = ok;
        // Row 3 has no dialog and is tested at the end. The others answer true even when their
        // dialog is cancelled.
        for (int index : {0, 1, 2, 4})
            EXPECT_TRUE(run(a, index, 1));
        EXPECT_EQ(a.manager.configuredLocations().count(), ok ? 1 : 0);
        // Looked up by name rather than counted, because the list can hold a default entry as
        // well.
        EXPECT_EQ(a.manager.colorDefSpecs().indexOf(TString("\\edited.ldr")) >= 0, ok);
        EXPECT_EQ(a.manager.userTemplateLocations().count(), ok ? 1 : 0);
    }
    EXPECT_EQ(a.dialogs.copyPaste, 2);
    // Drops the notices of the steps above, so that only the one for clearing the list remains.
    a.hub.kinds.clear();
    EXPECT_TRUE(run(a, 3, 1));
    EXPECT_TRUE(a.manager.recentFiles().isEmpty());
    EXPECT_EQ(a.hub.kinds, std::vector<int>{nkRecentFiles});
}
