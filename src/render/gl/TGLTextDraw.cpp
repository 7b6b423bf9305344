/*
 * Draws a text's current glyphs with its font under a temporarily shifted matrix and returns the
 * advance drawGlyphs reports, or 0 when there is no font or the font has failed.
 */
#include "render/gl/TGLTextDraw.h"

#include <GL/glew.h>

#include "render/font/TFontTexture.h"
#include "render/gl/TGlyphDraw.h"

int drawGLText(TGLText& text, float x, float y, bool setWhite, int first, int last, bool vertical) {
    TFontTexture* font = text.font();
    if (!font)
        return 0;
    const TDynArray<int32_t>& glyphs = text.currentGlyphs();
    glPushMatrix();
    glTranslatef(-0.5f, -0.5f, 0);
    // With y = 20 and a baseline of 12, horizontal glyphs are drawn from y = 31.5, the half pixel
    // included.
    const float baseline = float(font->baseline());
    if (vertical)
        glTranslatef(x + baseline, y, 0);
    else
        glTranslatef(x, y + baseline, 0);
    if (setWhite)
        glColor3f(1, 1, 1);
    int advance = 0;
    if (!font->failed())
        advance = drawGlyphs(*font, glyphs, first, last, vertical);
    glPopMatrix();
    return advance;
}
