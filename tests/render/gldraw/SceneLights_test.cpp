// An animation's lights set up as OpenGL lights: positions carried into eye space, spot
// directions and cones, disabled lights skipped, and the head light back afterwards.
#include "GLDrawFixture.h"

#include <GL/glew.h>

#include "render/gl/TGLRenderer.h"
#include "render/gl/TModelPainter.h"

using gldraw::GLDrawTest;

namespace {

// Checks how scene lights become fixed-function OpenGL lights by reading the state back with glGet
// calls rather than drawing. One test hands single lights to setupGLLight; the other sets a list
// on the renderer and lets loadProjection apply it. The modelview matrix starts as identity,
// because OpenGL transforms a light's position by it when the position is set, and the expected
// values assume no extra movement.
class SceneLights : public GLDrawTest {
protected:
    void SetUp() override {
        GLDrawTest::SetUp();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    static void position(int n, GLfloat out[4]) { glGetLightfv(GLenum(GL_LIGHT0 + n), GL_POSITION, out); }
};

TEST_F(SceneLights, KindsSetTheirPositionDirectionAndCone) {
    TSceneLight directional;
    directional.kind = TSceneLight::directional;
    directional.position = {0, -10, 0};
    ASSERT_TRUE(setupGLLight(0, directional, TMatrix()));
    GLfloat p[4];
    position(0, p);
    EXPECT_FLOAT_EQ(p[0], 0);
    EXPECT_FLOAT_EQ(p[1], -10);
    EXPECT_FLOAT_EQ(p[2], 0);
    // A w of 0 marks a directional light; the spot light below must read back 1.
    EXPECT_FLOAT_EQ(p[3], 0);

    // A spot light moved by the matrix, aimed down, its cone kept within OpenGL's range.
    TSceneLight spot;
    spot.kind = TSceneLight::spot;
    spot.position = {0, 50, 0};
    spot.target = {0, -99, 0};
    // OpenGL accepts only 0 to 90, or 180, so 120 is expected to arrive as 90.
    spot.cutoff = 120;
    spot.color[0] = 0.5f;
    TMatrix shift;
    shift.setPos({10, 0, 0});
    ASSERT_TRUE(setupGLLight(1, spot, shift));
    position(1, p);
    EXPECT_FLOAT_EQ(p[0], 10);
    EXPECT_FLOAT_EQ(p[1], 50);
    EXPECT_FLOAT_EQ(p[3], 1);
    GLfloat d[3], cutoff = 0, diffuse[4];
    glGetLightfv(GL_LIGHT1, GL_SPOT_DIRECTION, d);
    glGetLightfv(GL_LIGHT1, GL_SPOT_CUTOFF, &cutoff);
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    // OpenGL does not normalize a spot direction, so -1 shows that setup did.
    EXPECT_NEAR(d[1], -1, 1e-6);
    EXPECT_FLOAT_EQ(cutoff, 90);
    EXPECT_FLOAT_EQ(diffuse[0], 0.5f);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));

    // A disabled light touches nothing.
    TSceneLight off;
    off.enabled = false;
    off.position = {1, 2, 3};
    // Cleared first, so a light left on earlier can't fail the check below.
    glDisable(GL_LIGHT2);
    EXPECT_FALSE(setupGLLight(2, off, TMatrix()));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
    glDisable(GL_LIGHT1);
}

TEST_F(SceneLights, AViewPassTakesTheSceneLightsThenGivesTheHeadLightBack) {
    TGLRenderer& renderer = r();
    TViewMatrices view;
    TSceneLight red, disabled, blue;
    red.color[1] = red.color[2] = 0;
    disabled.enabled = false;
    blue.color[0] = blue.color[1] = 0;
    // Red takes GL_LIGHT0 and blue GL_LIGHT1, the disabled light between them leaving no gap.
    renderer.setSceneLights({red, disabled, blue});
    loadProjection(renderer, view);
    GLfloat diffuse[4];
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[1], 0);
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[2], 1) << "the disabled light takes no number";
    EXPECT_FLOAT_EQ(diffuse[0], 0);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));

    // Only disabled lights: the scene is dark.
    renderer.setSceneLights({disabled});
    // GL_LIGHT1 is still on from the previous pass, so this pass must switch it off.
    loadProjection(renderer, view);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));

    // An empty list, unlike one holding only disabled lights, brings back the head light.
    renderer.setSceneLights({});
    loadProjection(renderer, view);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    // Red left green at 0 in GL_LIGHT0, so 1 proves the colour was reset.
    EXPECT_FLOAT_EQ(diffuse[1], 1);
    GLfloat p[4];
    position(0, p);
    EXPECT_FLOAT_EQ(p[0], view.light[0]);
    EXPECT_FLOAT_EQ(p[3], 0);
}

}  // namespace
