// A small lit scene drawn into the current 3D rectangle: a drawing of plain arrays (its matrix is
// the model-view) under its own projection, lit by one directional light from above and in
// front of the viewer. GUI thread, context current (a 3D painter's paint3D).
#pragma once

class TMatrix;
struct TManipDrawing;

void drawLitScene(const TManipDrawing& drawing, const TMatrix& projection);
