#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "foundation/TString.h"
#include "ldraw/model/TLDLineKinds.h"

TEST(TLDLineKinds, TablesAreCompleteAndUnique) {
    EXPECT_EQ(std::size(lineKindNames), 56u);
    std::set<std::string_view> keys(std::begin(lineKindNames), std::end(lineKindNames));
    EXPECT_EQ(keys.size(), 56u);
    EXPECT_EQ(lineKindNames[lkUnknownZarvoMeta], "unkownZarvoMeta");  // spelled "unkown" as stored
    EXPECT_EQ(lineKindNames[lkSpringAnchor], "springAnchor");

    EXPECT_EQ(lineKindOfName(TString("QUAD")), lkQuad);
    EXPECT_EQ(lineKindOfName(TString("unkownLPubMeta")), lkUnknownLPubMeta);
    EXPECT_EQ(lineKindOfName(TString("unknownLPubMeta")), lkCount);
    EXPECT_EQ(lineKindOfName(TString()), lkCount);

    // Tables of one enumeration have one entry per value.
    EXPECT_EQ(std::size(docKindKeys), std::size(docKindCaptions));
    EXPECT_EQ(std::size(docKindKeys), std::size(docKindHints));
    EXPECT_EQ(std::size(interactionModeKeys), std::size(interactionModeHints));
    EXPECT_EQ(std::size(interactionModeKeys), std::size(interactionModeLongCaptions));
    EXPECT_EQ(std::size(editPlaneKeys), std::size(editPlaneHints));
    EXPECT_EQ(std::size(animationButtonKeys), 14u);
    EXPECT_EQ(zoomModeCaptions[0], zoomModeKeys[0]);
    EXPECT_EQ(zoomModeCaptions[1], zoomModeKeys[1]);
}
