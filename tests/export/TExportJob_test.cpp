// The export job record over a fake progress dialog, and the light taken from a view.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/TProgressDialogLink.h"
#include "export/TExportJobData.h"
#include "export/TLightDef.h"

namespace {

// What the fake dialog was shown; abortAt: the update that reports an abort (and every later one).
struct FakeProgress {
    struct Dialog : TProgressDialog {
        explicit Dialog(FakeProgress& owner) : owner(owner) {}
        // The fake counts as hidden once the value reaches the maximum, whatever the message.
        bool update(int value, const TString& message) override {
            owner.values.push_back(value);
            owner.messages.push_back(message.toUtf8());
            owner.hidden = value >= owner.maximum;
            // With abortAt 2 the first update returns true (1 < 2) and the second false; 0 means
            // no abort.
            return owner.abortAt <= 0 || int(owner.values.size()) < owner.abortAt;
        }
        FakeProgress& owner;
    };
    // The maker is registered globally and captures this, so the fake must outlive its use. Tests
    // declare it before the job, which is then destroyed first, along with any dialog that refers
    // to the fake.
    FakeProgress() {
        setProgressDialogMaker([this](const TString& t, const TString&, int max) -> std::unique_ptr<TProgressDialog> {
            title = t.toUtf8();
            maximum = max;
            return std::make_unique<Dialog>(*this);
        });
    }
    ~FakeProgress() { setProgressDialogMaker(nullptr); }
    std::string title;
    int maximum = 0;
    int abortAt = 0;
    bool hidden = false;
    std::vector<int> values;
    std::vector<std::string> messages;
};

TEST(ExportJobData, StillExportStepsReachTheMaximumAndHide) {
    FakeProgress fake;
    TExportJobData job;
    job.init(TString("POV-Ray export"), TString("Starting, please wait."), 1 + 7);
    EXPECT_EQ(fake.title, "POV-Ray export");
    EXPECT_EQ(fake.maximum, 8);
    // Starts as true so that the checks in the loop prove step() clears it.
    bool cancelled = true;
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(job.step(cancelled, TString("Generating options.")));
        EXPECT_FALSE(cancelled);
    }
    EXPECT_FALSE(fake.hidden);
    // The eighth move reaches the maximum, and there the return value is false although nothing
    // was cancelled.
    EXPECT_FALSE(job.advance(cancelled));
    EXPECT_EQ(job.value(), 8);
    EXPECT_TRUE(fake.hidden);
    EXPECT_EQ(fake.messages.back(), "");
}

TEST(ExportJobData, CancelledIsWrittenOnEveryCall) {
    FakeProgress fake;
    fake.abortAt = 2;
    TExportJobData job;
    job.init(TString("t"), TString("m"), 5);
    bool cancelled = true;
    // This has to be the first update the dialog sees; if init() sent one itself, the abort would
    // already fall on this call.
    job.step(cancelled, TString("a"));
    EXPECT_FALSE(cancelled);  // cleared, not left as it was
    job.advance(cancelled);
    EXPECT_TRUE(cancelled);
    // finish after an abort still reaches the maximum and hides the dialog
    job.finish();
    EXPECT_EQ(job.value(), 5);
    EXPECT_TRUE(fake.hidden);
}

// With no maker registered the job still counts: 1 of 2 returns true, 2 of 2 returns false, and
// cancelled is cleared both times.
TEST(ExportJobData, WithoutDialogNothingIsCancelled) {
    TExportJobData job;
    job.init(TString("t"), TString("m"), 2);
    bool cancelled = true;
    EXPECT_TRUE(job.step(cancelled, TString("x")));
    EXPECT_FALSE(cancelled);
    EXPECT_FALSE(job.advance(cancelled));
    EXPECT_FALSE(cancelled);
}

void expectPoint(const TPoint3& p, double x, double y, double z) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
    EXPECT_NEAR(p.z, z, 1e-9);
}

TEST(LightDef, FromViewStandsHalfTheDiagonalAwayAlongTheLight) {
    // The length of 2 is deliberate: the light must land at 100 / 2 = 50, so the direction has to
    // be normalised; used as it is, it would give 100.
    const float dir[3] = {0, 0, 2};
    TLightDef light;
    light.castShadows = false;
    light.radius = 12;
    light.colour = TVec4(0.5f, 0, 0, 1);
    light.setFromView(TPoint3(10, 0, 0), dir, 100, TMatrix());
    EXPECT_EQ(light.kind, TLightDef::parallel);
    EXPECT_TRUE(light.enabled);
    expectPoint(light.position, 10, 0, 50);
    expectPoint(light.target, 10, 0, 0);
    EXPECT_EQ(light.colour, TVec4(1, 1, 1, 1));
    EXPECT_FALSE(light.castShadows);  // kept
    EXPECT_EQ(light.radius, 12);

    // turned with the view: a quarter turn about Y takes +Z to +X
    TMatrix turn;
    turn.setRotation(90, 0, 1, 0, true);
    // The expected direction comes from turning a unit Z vector with the same matrix, so the check
    // does not depend on the sign of the rotation.
    TPoint3 probe(0, 0, 1);
    probe.transform(turn);
    light.setFromView(TPoint3(10, 0, 0), dir, 100, turn);
    expectPoint(light.position, 10 + 50 * probe.x, 50 * probe.y, 50 * probe.z);
}

// A zero vector has no direction to normalise, and a diagonal of 0 gives a distance of 0; either
// way the position must equal the target instead of becoming NaN.
TEST(LightDef, ZeroDirectionOrEmptyModelPutsTheLightOnTheTarget) {
    const float zero[3] = {0, 0, 0};
    const float dir[3] = {0.5f, 0.5f, 1};
    TLightDef light;
    light.setFromView(TPoint3(1, 2, 3), zero, 100, TMatrix());
    expectPoint(light.position, 1, 2, 3);
    light.setFromView(TPoint3(1, 2, 3), dir, 0, TMatrix());
    expectPoint(light.position, 1, 2, 3);
}

TEST(LightDef, ResetAndInitsKeepWhatTheyDoNotSet) {
    TLightDef light;
    EXPECT_EQ(light.kind, TLightDef::point);
    EXPECT_TRUE(light.enabled && light.castShadows);
    light.initSpot(TPoint3(1, 1, 1), TPoint3(2, 2, 2), 10, 20, TVec4(1, 0, 0, 1));
    light.enabled = false;
    // A point light has no use for target, radius and falloff, yet the spot's values must survive,
    // and so must the disabled state.
    light.initPoint(TPoint3(5, 5, 5), TVec4(0, 1, 0, 1));
    EXPECT_EQ(light.kind, TLightDef::point);
    expectPoint(light.target, 2, 2, 2);
    EXPECT_EQ(light.radius, 10);
    EXPECT_EQ(light.falloff, 20);
    EXPECT_FALSE(light.enabled);
    light.initParallel(TPoint3(), TPoint3(3, 3, 3), TVec4(0, 0, 1, 1));
    EXPECT_EQ(light.radius, 10);
    EXPECT_EQ(light.falloff, 20);
    // Reset is not the same as a new object: a fresh light is a point light, a reset one is
    // parallel. It also restores enabled, which was switched off above.
    light.reset();
    EXPECT_EQ(light.kind, TLightDef::parallel);
    expectPoint(light.position, 0, 0, 0);
    expectPoint(light.target, 0, 0, 0);
    EXPECT_EQ(light.colour, TVec4(1, 1, 1, 1));
    EXPECT_EQ(light.radius, 30);
    EXPECT_EQ(light.falloff, 45);
    EXPECT_TRUE(light.enabled && light.castShadows);
}

}  // namespace
