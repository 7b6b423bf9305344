// The renderer's state cache: OpenGL is called for real changes only, and what it was told to
// forget is set again.
#include "GLDrawFixture.h"

namespace gldraw {
namespace {

using StateCacheTest = GLDrawTest;

TEST_F(StateCacheTest, OnlyChangesReachOpenGL) {
    // A change behind the cache's back shows which calls were skipped.
    r().setCap(TGLCap::blend, true);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    glDisable(GL_BLEND);
    r().setCap(TGLCap::blend, true);  // cached as on: no call
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    r().setCap(TGLCap::blend, false);
    r().setCap(TGLCap::blend, true);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));

    r().setClientArray(TGLClientArray::texCoord, true);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    r().setTwoSideLighting(true);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    r().setWireframe(true);
    GLint mode[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_LINE);

    // Colour: a repeat is skipped until a colour array or forgetColor makes it unknown.
    GLfloat c[4] = {0, 0, 0, 0};
    r().setColor(1, 0, 0, 1);
    glColor4f(0, 1, 0, 1);
    r().setColor(1, 0, 0, 1);
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_EQ(c[1], 1.0f);
    r().forgetColor();
    r().setColor(1, 0, 0, 1);
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_EQ(c[1], 0.0f);

    // Texture binding: noted bindings count, forgotten ones are bound again.
    GLuint tex = 0;
    glGenTextures(1, &tex);
    r().bindTexture2D(tex);
    glBindTexture(GL_TEXTURE_2D, 0);
    r().forgetTextureBinding();
    r().bindTexture2D(tex);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), tex);
    glDeleteTextures(1, &tex);

    // The reset puts OpenGL and the cache back to the starting state.
    r().resetStateCache();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST) && r().capOn(TGLCap::depthTest));
    EXPECT_FALSE(glIsEnabled(GL_BLEND) || r().capOn(TGLCap::blend));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY) || r().clientArrayOn(TGLClientArray::texCoord));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(r().twoSideLightingOn() || r().wireframeOn());
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace gldraw
