// The cached bounds of a real model's references against the bounds walk of the renderer.
// Skipped without the data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelMeshes.h"
#include "foundation/TBoundVolume.h"
#include "foundation/platform/FileSys.h"
#include "render/TSubFileDrawWalk.h"
#include "render/TSubFileMeasure.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

namespace {

TString internal(const std::string& nativePath) { return TString(zplat::fromNativePath(nativePath), true); }

// Two invalid boxes count as equal and their extents are not looked at; a valid and an invalid one
// differ. Otherwise both corners are compared with a tolerance of 1e-3, as the two sides reach
// their numbers by different routes.
bool sameBox(const TBoundBox& a, const TBoundBox& b) {
    if (a.valid != b.valid)
        return false;
    return !a.valid || (a.extMin().sameAs(b.extMin(), 1e-3) && a.extMax().sameAs(b.extMax(), 1e-3));
}

TEST(RealBounds, FalconReferenceCachesEqualTheWalkAndFollowAnEdit) {
    ZARVO_REQUIRE_LDRAW_DATA();
    zarvo_test::LogCapture log(logLevelError);
    TSubFileMeasure measure;
    ldservices::setPartMeasure(&measure);
    // Declared before the manager, which is given its address below: locals are destroyed in
    // reverse order, so the preparer outlives the manager.
    TRenderPrepLink preparer;
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    TLDManagerLinks links;
    links.preparer = &preparer;
    manager.setLinks(links);
    manager.configuredLocations().add(TLDSearchPathEntry(
        TLDSearchPathEntry::sptOfficial, internal(zarvo_test::ldrawDataDir() + "/library.zip"), TString()));
    manager.init();
    TLDSubFile* top = manager.loadFileByPath(
        internal(zarvo_test::ldrawDataDir() + "/models/10179-1 - Millennium Falcon - UCS.mpd"), true, nullptr);
    ASSERT_TRUE(top);
    manager.waitLoadsIdle();
    // Runs only after the loads are idle, since the parts are found by following resolved
    // references. The workers are done when it returns; processResults then takes their results in
    // on this thread.
    rendertest::prepareParts(manager, rendertest::modelParts(top));
    manager.processResults();
    // Parts the analysis put at mesh level inside the model are prepared when first asked for.
    for (int round = 0; round < 10 && !top->refreshBounds(); ++round) {
        manager.waitIdle();
        manager.processResults();
    }
    ASSERT_TRUE(top->refreshBounds());

    // Run once on the loaded model and once after the edit; the label tells the two apart in
    // failure messages.
    auto compareAll = [&](const char* when) {
        int refs = 0, complete = 0, mismatches = 0;
        for (TLDSubFile* s : top->file()->subFiles()) {
            for (int i = 0; i < s->lineCount(); ++i) {
                TLDLineBase* line = s->lineAt(i);
                TLDSubFile* target = line->getTextState() == tsParsed ? line->getRefSubFile() : nullptr;
                if (!target || line->getLineKind() != lkSubFile)
                    continue;
                ++refs;
                // Submodels the model does not use hold parts never prepared: incomplete for both.
                const TBoundBox* cached = nullptr;
                const bool final = line->getBounds(cached);
                TBoundBox walked;
                const TMatrix own = *line->getMatrix();
                // The walk starts with the reference's own matrix, so its box is in the
                // coordinates of the subfile holding the line, as the cached one is. Both must
                // also agree on whether the box is complete.
                EXPECT_EQ(final, calcSubFileBounds(*target, walked, &own, 0, -1, nullptr)) << when;
                complete += final ? 1 : 0;
                // Every mismatch is counted, but only the first five are printed.
                if (!sameBox(*cached, walked) && ++mismatches <= 5)
                    ADD_FAILURE() << when << ": " << s->subFileName().toUtf8() << " line " << i + 1 << " cached "
                                  << cached->extMin().toText().toUtf8() << " .. "
                                  << cached->extMax().toText().toUtf8() << ", walked "
                                  << walked.extMin().toText().toUtf8() << " .. "
                                  << walked.extMax().toText().toUtf8();
            }
        }
        // Keeps the comparison from passing on a model where hardly any reference has complete
        // bounds.
        EXPECT_GT(complete, 1000) << when;
        EXPECT_EQ(mismatches, 0) << when;
        TBoundBox whole;
        calcSubFileBounds(*top, whole, nullptr, 0, -1, nullptr);
        EXPECT_TRUE(sameBox(top->boundVolume(), whole)) << when;
    };
    compareAll("as loaded");

    // A part of a submodel moved far out: the model's bounds and every user's cache follow.
    TLDSubFile* sub = nullptr;
    TLDLineBase* moved = nullptr;
    // Looks for a part two levels down, top to submodel to part, so that the edit has to reach the
    // model through the submodel.
    for (int i = 0; !sub && i < top->lineCount(); ++i)
        if (TLDSubFile* t = top->lineAt(i)->getRefSubFile(); t && !t->isMeshLevel())
            sub = t;
    ASSERT_TRUE(sub);
    for (int i = 0; !moved && i < sub->lineCount(); ++i)
        if (TLDSubFile* t = sub->lineAt(i)->getRefSubFile(); t && t->isMeshLevel())
            moved = sub->lineAt(i);
    ASSERT_TRUE(moved);
    // A copy, so it keeps the old extents when the model's bounds are refreshed.
    const TBoundBox before = top->boundVolume();
    TMatrix far = *moved->getMatrix();
    // Only the position changes; the rest of the matrix stays.
    far.setPos({5000, -5000, 5000});
    moved->setMatrix(far);
    // Checked before any refresh: setMatrix alone must mark both the submodel and the model above
    // it.
    EXPECT_TRUE(sub->boundsStale());
    EXPECT_TRUE(top->boundsStale());
    ASSERT_TRUE(top->refreshBounds());
    // Shows that the move really changed the model's box, so the second comparison tests new
    // values.
    EXPECT_FALSE(sameBox(top->boundVolume(), before));
    compareAll("after the move");
    ldservices::setPartMeasure(nullptr);
}

}  // namespace
