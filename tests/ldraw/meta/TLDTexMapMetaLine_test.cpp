#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "MetaTestSupport.h"
#include "ldraw/meta/TLDMetaFactory.h"
#include "ldraw/meta/TLDTexMapMetaLine.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"

using namespace metatest;

namespace {

// The file is optional and only matters for lines that have to locate textures, since it supplies
// their folder.
std::unique_ptr<TLDTexMapMetaLine> texMapMetaLineParse(const char* line, TLogSink* log, TLDFile* file = nullptr) {
    TString rest;
    std::unique_ptr<TLDLineBase> made(parseLDLine(file, nullptr, TString(line), rest));
    made->parseLine(rest, log);
    auto* texmap = dynamic_cast<TLDTexMapMetaLine*>(made.get());
    // Reports the failure but does not end the test, so the null return below is still needed;
    // callers that use the line further can assert on it.
    EXPECT_NE(texmap, nullptr) << line;
    if (!texmap)
        return nullptr;
    // Ownership passes to the pointer returned on the next line; without the release both would
    // delete the same object.
    made.release();
    return std::unique_ptr<TLDTexMapMetaLine>(texmap);
}

// The numbers follow the words: variants START 0, END 1, NEXT 2, FALLBACK 3 and unknown 4;
// projections PLANAR 0, CYLINDRICAL 1, SPHERICAL 2 and unknown 3. Words after the texture name are
// kept as extra text with a warning, whereas words after the GLOSSMAP name or after END are
// dropped silently.
TEST(TLDTexMapMetaLine, ReadsEveryVariantAndWritesItBack) {
    struct Case {
        const char* line;
        int variant, projection, state;
        const char* texture;
        const char* gloss;
        const char* extra;
        const char* rebuilt;
        const char* warning;
    } cases[] = {
        {"0 !TEXMAP START PLANAR -10 0 10 10 0 10 -10 0 -10 logo.png", 0, 0, tsParsed, "logo.png", "", "",
         "0 !TEXMAP START PLANAR -10 0 10 10 0 10 -10 0 -10 logo.png", ""},
        {"0 !texmap next cylindrical 0 0 0 0 -10 0 5 0 0 90.5 \"my logo.png\"", 2, 1, tsParsed, "my logo.png", "", "",
         "0 !TEXMAP NEXT CYLINDRICAL 0 0 0 0 -10 0 5 0 0 90.5 \"my logo.png\"", ""},
        {"0 !TEXMAP START SPHERICAL 0 0 0 0 0 -10 10 0 0 360 180 globe.png GLOSSMAP shine.png ignored", 0, 2, tsParsed,
         "globe.png", "shine.png", "",
         "0 !TEXMAP START SPHERICAL 0 0 0 0 0 -10 10 0 0 360 180 globe.png GLOSSMAP shine.png", ""},
        {"0 !TEXMAP START PLANAR 0 0 0 1 0 0 0 0 1 a.png extra words", 0, 0, tsParsed, "a.png", "", "extra words",
         "0 !TEXMAP START PLANAR 0 0 0 1 0 0 0 0 1 a.png extra words", "Unexpected token \"extra\", ignoring."},
        {"0 !TEXMAP START PLANAR 0 0 0 1 0 0 0 0 1 [x].png", 0, 0, tsParsed, "[x].png", "", "",
         "0 !TEXMAP START PLANAR 0 0 0 1 0 0 0 0 1 \"[x].png\"", ""},
        // Missing numbers read as 0.
        {"0 !TEXMAP START PLANAR 1 2", 0, 0, tsParsed, "", "", "", "0 !TEXMAP START PLANAR 1 2 0 0 0 0 0 0 0 ", ""},
        {"0 !TEXMAP END and more", 1, 0, tsParsed, "", "", "", "0 !TEXMAP END", ""},
        {"0 !TEXMAP fallback", 3, 0, tsParsed, "", "", "", "0 !TEXMAP FALLBACK", ""},
        // Kept as read.
        {"0 !TEXMAP BEGIN PLANAR", 4, 0, tsUnsupported, "", "", "", "0 !TEXMAP BEGIN PLANAR",
         "Unknown TEXMAP meta variant \"BEGIN\", ignoring line."},
        {"0 !TEXMAP", 4, 0, tsUnsupported, "", "", "", "0 !TEXMAP", "Unknown TEXMAP meta variant \"\", ignoring line."},
        {"0 !TEXMAP START CONICAL 0 0 0 x.png", 0, 3, tsUnsupported, "", "", "", "0 !TEXMAP START CONICAL 0 0 0 x.png",
         "Unknown TEXMAP projection kind \"CONICAL\", will use fallback if available."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        zarvo_test::LogCapture log;
        auto line = texMapMetaLineParse(c.line, log.sink());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->variant, c.variant);
        EXPECT_EQ(line->projection, c.projection);
        EXPECT_EQ(line->getTextState(), c.state);
        EXPECT_EQ(u8(line->textureName), c.texture);
        EXPECT_EQ(u8(line->glossName), c.gloss);
        EXPECT_EQ(u8(line->extraText), c.extra);
        // Compares the whole list, so an unexpected additional warning fails a case just as a
        // missing one does.
        EXPECT_EQ(log.messages(logLevelWarning),
                  *c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
        EXPECT_EQ(written(*line), c.line);
        line->markChanged();
        // An unsupported line is written as read even after a change, because its fields do not
        // hold enough to rebuild it.
        EXPECT_EQ(written(*line), c.state == tsParsed ? c.rebuilt : c.line);
        TString forced;
        // The forced text is built without marking the line as changed. For unsupported lines it
        // still equals the source line.
        line->getText(forced, true, true);
        EXPECT_EQ(u8(forced), c.rebuilt);
    }
    // The nine coordinates fill three points in reading order, so 1 2 3 is the first, 4 5 6 the
    // second and 7 8 9 the third; that puts 5 in p2.y and 9 in p3.z. The number after them is the
    // angle.
    auto cyl = texMapMetaLineParse("0 !TEXMAP NEXT CYLINDRICAL 1 2 3 4 5 6 7 8 9 45 t.png", nullptr);
    EXPECT_EQ(cyl->p2.y, 5);
    EXPECT_EQ(cyl->p3.z, 9);
    EXPECT_EQ(cyl->angle1, 45);
    // The spherical form takes two angles, and a negative one keeps its sign.
    auto sph = texMapMetaLineParse("0 !TEXMAP START SPHERICAL 0 0 0 0 0 -10 10 0 0 360 -180 globe.png", nullptr);
    EXPECT_EQ(sph->angle1, 360);
    EXPECT_EQ(sph->angle2, -180);
}

// Rewriting has to choose between a quoted and a bare name so that parsing gives the same name
// again. Quotes protect blanks, tabs and brackets, but a name that itself holds a quote has to
// stay bare.
TEST(TLDTexMapMetaLine, TextureNamesReadBackExactlyAfterARewrite) {
    // name as written in the file, the name read
    const std::pair<const char*, const char*> cases[] = {
        {"a\"[b].png", "a\"[b].png"},  // a quote and brackets: quoting would cut it at the quote
        {"we\"ird.png", "we\"ird.png"},
        {"\"tab\tinside.png\"", "tab\tinside.png"},  // white space other than a blank is quoted too
        {"\"[x] y.png\"", "[x] y.png"},
    };
    for (const auto& c : cases) {
        // The second pass repeats the same name as the gloss texture, which is parsed and quoted
        // separately from the first name.
        for (const char* gloss : {"", " GLOSSMAP "}) {
            std::string text = std::string("0 !TEXMAP START PLANAR 0 0 0 1 0 0 0 0 1 ") + c.first;
            if (*gloss)
                text += gloss + std::string(c.first);
            SCOPED_TRACE(text);
            auto line = texMapMetaLineParse(text.c_str(), nullptr);
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(u8(line->textureName), c.second);
            TString rebuilt;
            // Forces a rebuild from the fields; the saved form of an unchanged line would be the
            // source text and would not exercise the quoting.
            line->getText(rebuilt, true, true);
            auto again = texMapMetaLineParse(rebuilt.toUtf8().c_str(), nullptr);
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(u8(again->textureName), c.second) << u8(rebuilt);
            EXPECT_EQ(u8(again->glossName), *gloss ? c.second : "") << u8(rebuilt);
            // If a name were split while reading back, its remainder would turn up here.
            EXPECT_TRUE(again->extraText.isEmpty()) << u8(rebuilt);
        }
    }
}

// The line is accepted in the part's main subfile and refused in the model's, with an error text
// that names the reason.
TEST(TLDTexMapMetaLine, PartsOnlyRunsAndDefaults) {
    TLDFile model(TString("\\tmp\\model.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDFile part(TString("\\tmp\\part.dat"), TString(), lkPlain, dkPart, true, false);
    part.mainSubFile()->setLevel(3, true);
    auto line = texMapMetaLineParse("0 !TEXMAP END", nullptr);
    TString error;
    EXPECT_TRUE(line->isAllowedInSubFile(part.mainSubFile(), &error));
    EXPECT_FALSE(line->isAllowedInSubFile(model.mainSubFile(), &error));
    EXPECT_EQ(u8(error), "This kind of item is only allowed in parts.");

    RunRecorder runs;
    texMapMetaLineParse("0 !TEXMAP START PLANAR 0 0 0 1 0 0 0 0 1 a.png", nullptr)->writeSourceRuns(runs);
    EXPECT_EQ(runs.text(), "0 !TEXMAP START PLANAR 0 0 0 1 0 0 0 0 1 a.png");
    EXPECT_EQ(runs.styleOf("!TEXMAP"), "LDrawHL_metaKW");
    // What follows the keyword is a single run, so the style has to be asked for with that whole
    // text.
    EXPECT_EQ(runs.styleOf("START PLANAR 0 0 0 1 0 0 0 0 1 a.png"), "LDrawHL_metaValue");

    std::unique_ptr<TLDLineBase> made(newMetaLineOfKind(lkTexMap, nullptr, nullptr));
    ASSERT_NE(made, nullptr);
    // The default new line is END, the variant that needs neither points nor a texture.
    EXPECT_EQ(rebuilt(*made), "0 !TEXMAP END");
    EXPECT_EQ(description(*made), "Texture map meta.");

    // A TEXMAP-only line keeps its prefix once.
    TString rest;
    std::unique_ptr<TLDLineBase> only(parseLDLine(nullptr, nullptr, TString("0 !: 0 !TEXMAP BOGUS"), rest));
    only->parseLine(rest, nullptr);
    TString forced;
    only->getText(forced, true, true);
    EXPECT_EQ(u8(forced), "0 !: 0 !TEXMAP BOGUS");
}

// ---- projections ----

std::vector<TVec2> coords(const TTexmapProjection& p, const std::vector<TVec3>& polygon) {
    // The projection takes an array of pointers to the vertices, which stay owned by the polygon.
    // The polygon goes in as one call because the cylindrical and spherical results for a vertex
    // can depend on the other vertices.
    std::vector<const TVec3*> ptrs;
    for (const TVec3& v : polygon)
        ptrs.push_back(&v);
    std::vector<TVec2> out(polygon.size());
    p.computeTexCoords(ptrs.data(), int(ptrs.size()), out.data());
    return out;
}

void expectUv(const TVec2& uv, double u, double v) {
    // Vertices are stored as floats, so exact equality would be too strict.
    EXPECT_NEAR(uv.u, u, 1e-5);
    EXPECT_NEAR(uv.v, v, 1e-5);
}

// The first point is the texture's origin, u runs towards the second and v towards the third, so
// (5, 0, 5) lies halfway along both. The height 7 of the last vertex has no effect, as it is
// perpendicular to the plane.
TEST(TTexmapProjection, PlanarMapsTheCornersToTheUnitSquare) {
    TTexmapPlanarProjection p({0, 0, 0}, {10, 0, 0}, {0, 0, 10});
    auto uv = coords(p, {{5, 0, 5}, {0, 0, 0}, {10, 0, 0}, {0, 7, 10}});
    expectUv(uv[0], 0.5, 0.5);
    expectUv(uv[1], 0, 0);
    expectUv(uv[2], 1, 0);
    expectUv(uv[3], 0, 1);
    EXPECT_FALSE(p.repeatU());
    // A clone moved by 100 along x maps the moved points the same way.
    TMatrix move;
    // Row 3 of the matrix holds the translation, so this moves points by 100 along x.
    move.m[3][0] = 100;
    auto moved = p.clone(move);
    expectUv(coords(*moved, {{105, 0, 5}})[0], 0.5, 0.5);
    // Coinciding points give no division by zero.
    TTexmapPlanarProjection flat({1, 1, 1}, {1, 1, 1}, {1, 1, 1});
    expectUv(coords(flat, {{5, 5, 5}})[0], 0, 0);
}

// u is 0.5 plus the angle from the reference direction divided by the total angle, and v is the
// height along the axis divided by its length. The vertex (0, -10, 5) is a quarter turn away, so u
// is 0.5 - 90/90 = -0.5, and at the top v is 1.
TEST(TTexmapProjection, CylindricalMeasuresEveryVertexFromTheFirst) {
    // Bottom (0,0,0), top (0,-10,0), the image's middle towards +x, 90 degrees around.
    TTexmapCylindricalProjection p({0, 0, 0}, {0, -10, 0}, {5, 0, 0}, 90);
    expectUv(coords(p, {{5, 0, 0}})[0], 0.5, 0);
    expectUv(coords(p, {{0, -10, 5}})[0], -0.5, 1);
    EXPECT_NEAR(coords(p, {{5, -5, 0}})[0].v, 0.5, 1e-6);
    EXPECT_FALSE(p.repeatU());
    // Only a full turn lets the image meet itself, so U repeats at 360 degrees in either direction
    // but not at 90.
    EXPECT_TRUE(TTexmapCylindricalProjection({0, 0, 0}, {0, -10, 0}, {5, 0, 0}, 360).repeatU());
    EXPECT_TRUE(TTexmapCylindricalProjection({0, 0, 0}, {0, -10, 0}, {5, 0, 0}, -360).repeatU());

    // Two vertices 0.1 radian on either side of the direction opposite the reference: about
    // 2.44 and 2.56, not values at both ends of the range.
    const double pi = 3.141592653589793;
    const double a = pi - 0.1;
    // Both vertices are given in one polygon, so the second is measured from the first and its
    // angle may run past pi. That keeps the image from being squeezed backwards across the face.
    const std::vector<TVec3> seam = {{float(5 * std::cos(a)), -2, float(-5 * std::sin(a))},
                                     {float(5 * std::cos(a)), -2, float(5 * std::sin(a))}};
    auto uv = coords(p, seam);
    EXPECT_NEAR(uv[0].u, 0.5 + a / (pi / 2), 1e-4);          // about 2.44
    EXPECT_NEAR(uv[1].u, 0.5 + (a + 0.2) / (pi / 2), 1e-4);  // about 2.56
    // Alone, the second vertex lies on the other side of the seam.
    EXPECT_NEAR(coords(p, {seam[1]})[0].u, 0.5 - a / (pi / 2), 1e-4);
}

// A clone given a matrix has to agree with moving the vertices by that matrix. The polygon mixes
// the difficult places so that the choice of seam must survive the move as well.
TEST(TTexmapProjection, CylindricalCloneMapsMovedVerticesAsTheOriginalMapsTheOriginals) {
    TTexmapCylindricalProjection p({0, 0, 0}, {0, -10, 0}, {5, 0, 0}, 120);
    TMatrix m;
    // A rotation as well as a shift, so that the axis and the reference direction change and not
    // just the origin.
    m.preRotate(90, 0, 0, 1, true);
    m.translate(3, -7, 11);
    const auto moved = p.clone(m);
    // A polygon across the seam behind the axis, a vertex at the reference and one at the top.
    const double pi = 3.141592653589793;
    const std::vector<TVec3> polygon = {{float(5 * std::cos(pi - 0.1)), -4, float(-5 * std::sin(pi - 0.1))},
                                        {float(5 * std::cos(pi - 0.1)), -4, float(5 * std::sin(pi - 0.1))},
                                        {5, 0, 0},
                                        {0, -10, 5}};
    std::vector<TVec3> placed;
    for (const TVec3& v : polygon) {
        TPoint3 q(v);
        q.transform(m);
        // The transform works on its own point type, and the result is narrowed to float again,
        // which is why the comparison allows 1e-4.
        placed.push_back(TVec3(float(q.x), float(q.y), float(q.z)));
    }
    const auto before = coords(p, polygon);
    const auto after = coords(*moved, placed);
    for (size_t i = 0; i < polygon.size(); ++i) {
        EXPECT_NEAR(after[i].u, before[i].u, 1e-4) << i;
        EXPECT_NEAR(after[i].v, before[i].v, 1e-4) << i;
    }
    // The two vertices are 0.2 radian apart and the image spans 120 degrees, about 2.094 radian,
    // so u may differ by only about 0.095.
    EXPECT_NEAR(before[1].u - before[0].u, 0.2 / (120 * pi / 180), 1e-4);  // no jump across the seam
    EXPECT_FALSE(moved->repeatU());
}

// At a pole the longitude is undefined, so the vertex borrows it from the rest of its polygon. Any
// fixed value would twist the image inside the triangle.
TEST(TTexmapProjection, SphericalPoleTakesItsNeighboursDirection) {
    // Centre at the origin, the image's middle towards -z, equator plane y = 0 (normal along -y).
    TTexmapSphericalProjection p({0, 0, 0}, {0, 0, -10}, {10, 0, 0}, 360, 180);
    auto middle = coords(p, {{0, 0, -10}});
    expectUv(middle[0], 0.5, 0.5);
    // The first angle is a full 360 degrees, so U wraps around as it does for the cylinder.
    EXPECT_TRUE(p.repeatU());
    EXPECT_TRUE(std::isfinite(middle[0].u));
    // A triangle with a vertex on the pole: it gets the u of the midpoint of the two others.
    const TVec3 pole(0, -10, 0);
    auto uv = coords(p, {pole, {1, -9, -4}, {-1, -9, -4}});
    // The midpoint of the two other vertices (1, -9, -4) and (-1, -9, -4) is (0, -9, -4), mapped
    // alone here to get the u expected at the pole.
    auto mid = coords(p, {{0, -9, -4}});
    EXPECT_NEAR(uv[0].u, mid[0].u, 1e-5);
    for (const TVec2& t : uv)
        EXPECT_TRUE(std::isfinite(t.u) && std::isfinite(t.v));
    // Beyond 180 degrees of latitude the roles turn: still finite, the middle still in the middle.
    TTexmapSphericalProjection tall({0, 0, 0}, {0, 0, -10}, {10, 0, 0}, 180, 360);
    expectUv(coords(tall, {{0, 0, -10}})[0], 0.5, 0.5);
}

// The library link of the projection tests: textures by path.
class TextureLink : public TLDLibraryLink {
public:
    // Installs itself as the library for its own lifetime and puts the former one back in the
    // destructor, so links have to be destroyed in the reverse order of their creation.
    TextureLink() : previous_(ldservices::library()) { ldservices::setLibrary(this); }
    ~TextureLink() override { ldservices::setLibrary(previous_); }
    TLDLocationInfo locationInfo(TDirListCache*) override { return {}; }
    // The lookups that a texture test does not need give neutral answers such as null or an empty
    // result.
    TLDSubFile* getSubFile(const TString&, const TString&, TLDSubFile*, TString&, bool, bool) override {
        return nullptr;
    }
    TLDrawColor* getColor(int) override { return nullptr; }
    TLDrawColor* getCurMainColor() override { return nullptr; }
    int colorCode(const TLDrawColor*) override { return 16; }
    void markSubFileChanged(TLDSubFile*) override {}
    void collectDependents(TLDSubFile*, std::vector<TLDSubFile*>&) override {}
    void updateFileWatch(TLDFile*, bool) override {}
    // Joins folder and name without a separator, so the folder has to end in one. The single name
    // "missing.png" yields an empty path, which stands for a texture that cannot be found.
    TString locateTexture(const TString& name, const TString& folder) override {
        located.push_back(u8(folder) + "|" + u8(name));
        return name == TString("missing.png") ? TString() : folder + name;
    }
    // Records the path with " U" or " V" for the repeat flags, so one string comparison checks all
    // three arguments.
    TLDTexture* getTexture(const TString& path, bool repeatU, bool repeatV) override {
        asked.push_back(u8(path) + (repeatU ? " U" : "") + (repeatV ? " V" : ""));
        // The address of slot serves only as a recognisable value that is not null; there is no
        // texture object behind it and nothing may read through it.
        return reinterpret_cast<TLDTexture*>(&slot);
    }
    std::vector<std::string> located, asked;
    char slot = 0;

private:
    // Not owned, only remembered for the destructor.
    TLDLibraryLink* previous_;
};

// The link has to be in place before a projection is created, because that is when the texture is
// looked up. The folder asked for is taken from the path of the part the line belongs to.
TEST(TLDTexMapMetaLine, CreatesProjectionsWithTheirTextures) {
    TextureLink link;
    TLDFile part(TString("\\lib\\parts\\x.dat"), TString(), lkPlain, dkPart, true, false);
    auto planar = texMapMetaLineParse("0 !TEXMAP START PLANAR 0 0 0 10 0 0 0 0 10 a.png GLOSSMAP g.png", nullptr, &part);
    TMatrix move;
    move.m[3][0] = 100;
    std::unique_ptr<TTexmapProjection> p = planar->createProjection(move);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(dynamic_cast<TTexmapPlanarProjection*>(p.get()), nullptr);
    EXPECT_EQ(p->texture(), reinterpret_cast<TLDTexture*>(&link.slot));
    expectUv(coords(*p, {{105, 0, 5}})[0], 0.5, 0.5);  // the points were placed by the matrix
    // Creating the projection locates just the main texture; the gloss name g.png is looked up by
    // locateFiles below.
    EXPECT_EQ(link.located, std::vector<std::string>{"\\lib\\parts\\|a.png"});
    EXPECT_EQ(link.asked, std::vector<std::string>{"\\lib\\parts\\a.png"});
    const TLDTexMapMetaLine::TLocatedFiles files = planar->locateFiles();
    EXPECT_EQ(u8(files.texture), "\\lib\\parts\\a.png");
    EXPECT_EQ(u8(files.gloss), "\\lib\\parts\\g.png");

    // Clears the earlier request so that the next comparison sees only the one for b.png.
    link.asked.clear();
    auto cyl = texMapMetaLineParse("0 !TEXMAP NEXT CYLINDRICAL 0 0 0 0 -10 0 5 0 0 360 b.png", nullptr, &part);
    EXPECT_NE(cyl->createProjection(TMatrix()), nullptr);
    // The full 360 degrees make the projection repeat in U, and that flag has to reach the texture
    // request; the planar one above asked without it.
    EXPECT_EQ(link.asked, std::vector<std::string>{"\\lib\\parts\\b.png U"});

    // No texture, no projection; END and unsupported lines make none either.
    EXPECT_EQ(
        texMapMetaLineParse("0 !TEXMAP START PLANAR 0 0 0 1 0 0 0 0 1 missing.png", nullptr, &part)->createProjection(TMatrix()),
        nullptr);
    EXPECT_EQ(texMapMetaLineParse("0 !TEXMAP END", nullptr, &part)->createProjection(TMatrix()), nullptr);
    EXPECT_EQ(texMapMetaLineParse("0 !TEXMAP START CONICAL", nullptr, &part)->createProjection(TMatrix()), nullptr);
}

}  // namespace
