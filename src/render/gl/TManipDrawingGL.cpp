/*
 * Draws a manipulator's arrays batch by batch, each with its own texture, colour, stipple and line
 * width. The pointers and the drawing's matrix are set once for the whole drawing, and each batch
 * picks its range of points. State goes through the renderer's cache where it has a setter and
 * directly to GL otherwise, and the end of the function resets what the batches changed.
 */
#include "render/gl/TManipDrawingGL.h"

#include <GL/glew.h>

#include "render/TManipDrawing.h"
#include "render/gl/TGLRenderer.h"
#include "render/gl/TGLTexture.h"
#include "render/texture/TTexture.h"

void drawManipDrawing(TGLRenderer& renderer, const TManipDrawing& drawing, TTexture* const* textures,
                      int textureCount) {
    if (drawing.points.empty())
        return;
    // Both sides of the flat parts show.
    renderer.setTwoSideLighting(true);
    glDisable(GL_CULL_FACE);
    // The view's matrix may scale: normals are made unit length again.
    const bool normalizeWasOn = glIsEnabled(GL_NORMALIZE) == GL_TRUE;
    glEnable(GL_NORMALIZE);
    renderer.setClientArray(TGLClientArray::vertex, true);
    renderer.setClientArray(TGLClientArray::normal, true);
    renderer.setClientArray(TGLClientArray::color, false);
    // The pointers below are addresses in client memory; with a vertex buffer bound, GL would read
    // them as offsets into it.
    renderer.unbindBuffers();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixd(&drawing.matrix.m[0][0]);
    glVertexPointer(3, GL_FLOAT, sizeof(TVec3), drawing.points.data());
    glNormalPointer(GL_FLOAT, sizeof(TVec3), drawing.normals.data());
    // Set even when no batch is textured; it is read only while the texCoord array is enabled,
    // which each batch decides.
    glTexCoordPointer(2, GL_FLOAT, sizeof(TVec2), drawing.uvs.data());
    for (const TManipDrawing::Batch& b : drawing.batches) {
        if (b.count <= 0)
            continue;
        // A missing table, an index out of range or a null entry all lead to an untextured batch.
        TTexture* texture = textures && b.texture >= 0 && b.texture < textureCount ? textures[b.texture] : nullptr;
        // A texture whose upload failed is not tried again; its batch keeps its colour alone.
        const bool textured = texture && !texture->uploadFailed() && bindTexture(*texture, true);
        if (textured)
            renderer.noteTextureBound(texture->glName());
        renderer.setCap(TGLCap::texture2D, textured);
        renderer.setCap(TGLCap::blend, textured || b.colour.w < 1);
        renderer.setClientArray(TGLClientArray::texCoord, textured);
        // The drawing's 0..1 cover the picture, which may use only a part of its texture.
        glMatrixMode(GL_TEXTURE);
        // Clears the scale left by the previous batch. With a uMax of 0.75, a coordinate of 1 then
        // reads at 0.75, the picture's edge.
        glLoadIdentity();
        if (textured)
            glScalef(texture->uMax(), texture->vMax(), 1);
        glMatrixMode(GL_MODELVIEW);
        // Lines and loops are drawn unlit in their plain colour, whatever the batch's lit flag
        // says.
        renderer.setCap(TGLCap::lighting, b.lit && b.prim == TManipDrawing::triangles);
        renderer.setCap(TGLCap::polygonStipple, b.stipple);
        renderer.setColor(b.colour.x, b.colour.y, b.colour.z, b.colour.w);
        GLenum mode = GL_TRIANGLES;
        if (b.prim != TManipDrawing::triangles) {
            glLineWidth(b.lineWidth);
            mode = b.prim == TManipDrawing::lines ? GL_LINES : GL_LINE_LOOP;
        }
        glDrawArrays(mode, b.first, b.count);
        if (b.prim != TManipDrawing::triangles)
            glLineWidth(1);
    }
    glEnable(GL_CULL_FACE);
    if (!normalizeWasOn)
        glDisable(GL_NORMALIZE);
    renderer.setTwoSideLighting(false);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    renderer.setCap(TGLCap::polygonStipple, false);
    renderer.setCap(TGLCap::texture2D, false);
    renderer.setCap(TGLCap::blend, false);
    renderer.setCap(TGLCap::lighting, false);
    renderer.setClientArray(TGLClientArray::vertex, false);
    renderer.setClientArray(TGLClientArray::normal, false);
    renderer.setClientArray(TGLClientArray::texCoord, false);
    // Needs the model-view mode selected above, since the matrix pushed at the start is on that
    // stack.
    glPopMatrix();
}
