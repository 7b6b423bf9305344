// A geometry line (an edge line, triangle or quad) drawn on its own in immediate mode under a
// given camera: a face filled in the colour of code 16 and outlined in its edge colour, an edge
// line in the edge colour. The part bin's tool cells show their prototypes with it.
#pragma once

class TGLRenderer;
class TLDLineBase;
class TLDrawColor;
class TMatrix;

// Loads the projection and model-view, then draws the line (its points as they are, without a
// placement of their own). Other lines draw nothing. Null colour: light grey faces, dark edges.
void drawLinePreview(TGLRenderer& renderer, const TLDLineBase& line, const TLDrawColor* color,
                     const TMatrix& projection, const TMatrix& modelView);
