// Small immediate-mode and display-list pieces shared by the drawing code: placeholders drawn
// in place of subfiles that cannot be drawn as meshes, highlight
// colours and the axis cross of the compass. Colours come from the GUI colour table.
#pragma once

#include <vector>

#include "foundation/TBoundVolume.h"
#include "foundation/TMatrix.h"
#include "foundation/TVector.h"
#include "render/TRenderColors.h"

// The GUI colour table as the drawing helpers read it (renderColors(), render/TRenderColors.h);
// the GUI template installs it.
void setRenderColorSource(const TRenderColorSource* source);
// The colour of the key: the table's, else its default ((0, 0, 0, 1) for a key of neither).
TVec4 renderColor(const char* key);

// A placeholder drawn for a subfile not drawable as a mesh; kind is a TPlaceholderKind of
// render/TRenderLists.h.
class TPlaceholderObject {
public:
    explicit TPlaceholderObject(int kind);

    int kind() const { return kind_; }
    const TBoundBox& bounds() const { return bounds_; }
    // Red, green, blue and alpha of its kind.
    const float* color() const { return color_; }
    unsigned displayList() const { return displayList_; }
    bool listDirty() const { return listDirty_ || displayList_ == 0; }

    // Records the three axis lines (no colour) into the display list.
    void buildList();
    // 0: own colour; above 0: selected; below 0: hot.
    void applyColor(int highlight) const;
    // Builds the list when needed, applies the colour and calls the list.
    void draw(int highlight);
    void releaseList();

private:
    int kind_;
    TBoundBox bounds_;
    float color_[4] = {0, 0, 0, 1};
    unsigned displayList_ = 0;
    bool listDirty_ = true;
};

// "editor_partSel" above 0, "editor_partHot" below 0, as red, green, blue and an alpha of 1;
// null for 0. The pointer stays valid until the thread's next call.
const float* getHighlightColor(int highlight);
bool applyHighlightColor(int highlight);

// Axis cross of length a with arrowheads from a * headStart, colours scaled by intensity.
// With a pick list, two rectangles per axis are appended (transformed by the matrix if given).
void drawAxisCross(float length, float headStart, float intensity, std::vector<TQuad3>* pickQuads,
                   const TMatrix* matrix);

// The projection of a frustum (glFrustum's matrix in the row-vector convention).
TMatrix perspectiveMatrix(const TFrustum& f);

// Projection and view that show the whole volume, turned by rotation, with a 45 degree
// horizontal field of view at that aspect (width / height). Loaded with glLoadMatrixd.
void fitPerspectiveToVolume(const TBoundVolume& volume, TMatrix& projection, TMatrix& view, double aspect,
                            const TMatrix& rotation);
