/*
 * Drives one loaded part through preparation, a mesh drop and a reset, using a stub mesh that
 * counts GL releases and a notifier that records message kinds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDNotifications.h"
#include "ldraw/model/TLDSubFile.h"

using zarvo_test::DocFixture;

namespace {

// Render data that counts its GL releases.
struct CountingData : TLDRenderData {
    explicit CountingData(int& releases) : releases(releases) {}
    void releaseGL() override { ++releases; }
    // Refers to the test's own counter, since the part takes ownership of this object.
    int& releases;
};

// Registers itself for its lifetime; the destructor sets null instead of restoring an earlier
// notifier, so two must not overlap.
struct KindLog : TLDNotifier {
    KindLog() { ldservices::setNotifier(this); }
    ~KindLog() override { ldservices::setNotifier(nullptr); }
    void post(TAppNotification& msg) override { kinds.push_back(msg.kind()); }
    std::vector<int> kinds;
};

TEST(TLDFileRender, ResetLetsTheMeshGoDropKeepsItAndAnnouncesTheRelease) {
    DocFixture docs;
    TLDSubFile* part = docs.load("\\lib\\parts\\p.dat", "0 p\n", {2, true})->mainSubFile();
    part->startPrep();
    int releases = 0;
    part->setRenderData(std::make_unique<CountingData>(releases));
    part->setPrepResult(true);
    // Created only after the preparation, so the exact one-element list checked below holds
    // nothing posted while loading or preparing.
    KindLog notices;

    part->file()->dropMeshes();
    EXPECT_NE(part->renderData(), nullptr) << "the prepared mesh stays";
    EXPECT_EQ(releases, 1) << "its buffer objects are let go";
    EXPECT_EQ(part->loadState(), lsReady);
    EXPECT_EQ(notices.kinds, std::vector<int>{nkRenderDataReset});

    part->file()->resetSubFiles();
    EXPECT_EQ(part->renderData(), nullptr);
    EXPECT_EQ(part->loadState(), lsNeedsPrep) << "prepared again when next drawn";
    TLDFile::requestLibraryTask();  // the fixture's library has no workers: nothing to do, no fault
}

}  // namespace
