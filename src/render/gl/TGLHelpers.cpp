/*
 * Draws small fixed-function pieces and works out a view that shows a whole volume. Colours come
 * from renderColor(), which asks the table installed by setRenderColorSource(). A placeholder
 * reads its own colour once, in its constructor, while highlight and axis colours are looked up at
 * each use, so a later change of the table reaches only those. Drawing needs a current OpenGL
 * context; the view fitting makes no OpenGL call itself.
 */
#include "render/gl/TGLHelpers.h"

#include <GL/glew.h>

#include <cmath>

void setRenderColorSource(const TRenderColorSource* source) { renderColors().setSource(source); }

TVec4 renderColor(const char* key) { return renderColors().color(key); }

// ---------------------------------------------------------------- TPlaceholderObject

TPlaceholderObject::TPlaceholderObject(int k) : kind_(k) {
    // The box matches the ends of the lines that buildList() records; change both together.
    bounds_.setBox(TVec3(-4, -4, -4), TVec3(4, 4, 4));
    static const char* const keys[5] = {"LDraw_altRenObjLoading", "LDraw_altRenObjPrepping",
                                        "LDraw_altRenObjMissing", "LDraw_altRenObjLoadFail",
                                        "LDraw_altRenObjPrepFail"};
    if (kind_ >= 0 && kind_ < 5) {
        const TVec4 c = renderColor(keys[kind_]);
        color_[0] = c.x;
        color_[1] = c.y;
        color_[2] = c.z;
        color_[3] = c.w;
    }
}

// When glGenLists fails the name stays 0, so listDirty() remains true and the next draw() tries
// again. An existing name is reused, since glNewList replaces its contents.
void TPlaceholderObject::buildList() {
    if (displayList_ == 0)
        displayList_ = glGenLists(1);
    if (displayList_ == 0)
        return;
    glNewList(displayList_, GL_COMPILE);
    glLineWidth(2);
    glBegin(GL_LINES);
    glVertex3f(4, 0, 0);
    glVertex3f(-4, 0, 0);
    glVertex3f(0, 4, 0);
    glVertex3f(0, -4, 0);
    glVertex3f(0, 0, 4);
    glVertex3f(0, 0, -4);
    glEnd();
    // The reset is recorded too, so calling the list leaves the line width at 1, whatever it was
    // before.
    glLineWidth(1);
    glEndList();
    listDirty_ = false;
}

void TPlaceholderObject::applyColor(int highlight) const {
    if (highlight == 0)
        glColor3fv(color_);
    else
        glColor3fv(getHighlightColor(highlight));
}

void TPlaceholderObject::draw(int highlight) {
    if (listDirty())
        buildList();
    if (displayList_ == 0)
        return;
    applyColor(highlight);
    glCallList(displayList_);
}

void TPlaceholderObject::releaseList() {
    if (displayList_ != 0)
        glDeleteLists(displayList_, 1);
    displayList_ = 0;
    listDirty_ = true;
}

// ---------------------------------------------------------------- highlight colours

const float* getHighlightColor(int highlight) {
    if (highlight == 0)
        return nullptr;
    // Per thread (tiles draw at once); opaque, for callers that read four components.
    thread_local float rgba[4];
    const TVec4 c = renderColor(highlight > 0 ? "editor_partSel" : "editor_partHot");
    rgba[0] = c.x;
    rgba[1] = c.y;
    rgba[2] = c.z;
    rgba[3] = 1;
    return rgba;
}

bool applyHighlightColor(int highlight) {
    const float* c = getHighlightColor(highlight);
    if (!c)
        return false;
    glColor3fv(c);
    return true;
}

// ---------------------------------------------------------------- axis cross

void drawAxisCross(float a, float headStart, float intensity, std::vector<TQuad3>* pickQuads, const TMatrix* matrix) {
    // With a = 10 and headStart = 0.8, h is 8 and d is 2: each barb starts 2 behind the tip and 2
    // to the side, a 45 degree head.
    const float h = a * headStart;
    const float d = a - a * headStart;
    auto axisColor = [intensity](const char* key) {
        const TVec4 c = renderColor(key);
        glColor4f(c.x * intensity, c.y * intensity, c.z * intensity, c.w);
    };
    auto line = [](float x1, float y1, float z1, float x2, float y2, float z2) {
        glVertex3f(x1, y1, z1);
        glVertex3f(x2, y2, z2);
    };
    // The matrix moves only the pick rectangle, not the drawn lines. No drawing call is made here,
    // so it may run between glBegin and glEnd.
    auto addPick = [&](int axis, int across) {
        if (!pickQuads)
            return;
        TQuad3 q;
        q.setRect(axis, across, -a, -d, a, d);
        if (matrix)
            q.transform(*matrix);
        pickQuads->push_back(q);
    };
    glBegin(GL_LINES);
    axisColor("xAxis");
    line(-a, 0, 0, a, 0, 0);
    line(h, -d, 0, a, 0, 0);
    line(h, d, 0, a, 0, 0);
    line(h, 0, -d, a, 0, 0);
    line(h, 0, d, a, 0, 0);
    addPick(0, 1);
    addPick(0, 2);
    axisColor("yAxis");
    line(0, -a, 0, 0, a, 0);
    line(0, h, -d, 0, a, 0);
    line(0, h, d, 0, a, 0);
    line(-d, h, 0, 0, a, 0);
    line(d, h, 0, 0, a, 0);
    addPick(1, 0);
    addPick(1, 2);
    axisColor("zAxis");
    line(0, 0, -a, 0, 0, a);
    line(-d, 0, h, 0, 0, a);
    line(d, 0, h, 0, 0, a);
    line(0, -d, h, 0, 0, a);
    line(0, d, h, 0, 0, a);
    addPick(2, 0);
    addPick(2, 1);
    glEnd();
}

// ---------------------------------------------------------------- fitting a volume into a view

TMatrix perspectiveMatrix(const TFrustum& f) {
    TMatrix p;
    f.getPerspectiveMatrix(p);
    return p;
}

void fitPerspectiveToVolume(const TBoundVolume& volume, TMatrix& projection, TMatrix& view, double aspect,
                            const TMatrix& rotation) {
    // Written as a negation so that NaN falls back to 1 as well, like zero and negative values.
    if (!(aspect > 0))
        aspect = 1;
    const TVec3 c = volume.extCentre();
    TMatrix toCentre;
    toCentre.translate(-c.x, -c.y, -c.z);
    // Moving the centre to the origin first makes the rotation turn the volume about its own
    // centre.
    view.mul(toCentre, rotation);
    TBoundVolume turned;
    turned.setTransformed(volume, view);
    const double halfAngle = 0.39269908169872414;  // pi / 8
    // The constant is tan(pi / 8). An aspect of 2 gives atan(0.2071), about 11.7 degrees, as half
    // the vertical field of view.
    const double vertical = std::atan(0.41421356237309503 / aspect);
    TFrustum frustum;
    TVec3 eye;
    turned.fitView(halfAngle, vertical, nullptr, &frustum, &eye, aspect, 1.1);
    // The eye was found in the turned space, so its shift can only be added once setTransformed()
    // has used the view.
    view.translate(-eye.x, -eye.y, -eye.z);
    projection = perspectiveMatrix(frustum);
}
