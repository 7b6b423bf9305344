// The GL side of a prepared render mesh (GUI thread, context current): its polygon arrays in
// buffer objects, its line data in the layout of the conditional-line method (uploaded when
// buffer objects are in use), the arrays bound for drawing, a group's texture, and the release
// of all of it. The mesh's own arrays stay, so a released mesh can be uploaded again.
#pragma once

#include <array>
#include <cstdint>

#include "render/gl/TLineBufferLayout.h"

class TGLRenderer;
class TLDrawColor;
class TLogSink;
class TRenderMesh;
struct TRenderMeshGroup;

// Uploads positions, normals, texture coordinates (when there are any) and polygon indices
// when useBuffers; a failed upload deletes the buffers made so far and the client arrays are
// drawn. The polygon state becomes ready in every case.
void prepPolygonBuffers(TRenderMesh& mesh, bool useBuffers);

// Builds the line data for the method once (a different method than the last build rebuilds
// it), then uploads it when upload is set. False, with the state failed, when the data cannot
// be built: the mesh's lines are then not drawn. Without upload the state is client-only and a
// later call with upload uploads.
bool prepLineBuffers(TRenderMesh& mesh, int conLineMethod, bool upload, TLogSink* log);

// Deletes the polygon buffer objects; the polygon state returns to none.
void releaseBuffers(TRenderMesh& mesh);
// Frees the line copies and deletes the line buffer objects; the line state returns to none.
void releaseVbo(TRenderMesh& mesh);

// Deletes the buffer objects of meshes that were destroyed or reset off the GUI thread.
void deleteOrphanedBuffers();

// Binds the polygon arrays of a mesh whose polygon state is ready (vertex and normal pointers,
// texture coordinates when asked and present, the element buffer) and answers the base that
// group ranges are added to: offset 0 in the element buffer or the client index array.
const int32_t* bindPolygonArrays(const TRenderMesh& mesh, bool texCoords);
// The same for the line data of a mesh whose line state is client or ready; null when the
// mesh has no line data to draw.
const int32_t* bindLineArrays(const TRenderMesh& mesh);
// After bindLineArrays of line data laid out for the vertex method: the vertex pointer and the
// shader's attributes (locations in conLineAttributeNames' order, -1 left out) on the
// conditional line points.
void bindConLineAttributes(const TRenderMesh& mesh, const std::array<int, conLineAttributes>& locations);

// Draws the mesh's group of that index: a polygon group (kind 0 or 1) or a line group (kind 2
// or 3, in the prepared buffer range) from the base bindPolygonArrays or bindLineArrays
// answered, limited to the vertex range the group uses.
void drawPolygonGroup(const TRenderMesh& mesh, int group, const int32_t* indexBase);
// The polygon groups [from, to) (adjacent, of one colour and state): one draw call from the
// element buffer, else (client arrays) one each. Answers the calls made.
int drawPolygonGroups(const TRenderMesh& mesh, int from, int to, const int32_t* indexBase);
void drawLineGroup(const TRenderMesh& mesh, int group, const int32_t* indexBase, unsigned primitiveMode);

// Binds the group's texture when it differs from current (uploading it on first use unless its
// upload failed) and, for a picture without alpha, sets its border colour to the colour, so
// the polygon shows its own colour outside the picture. False when the group has no usable
// texture (it is then drawn untextured).
bool bindGroupTexture(const TRenderMeshGroup& group, uint32_t& currentTexture, const TLDrawColor* color);
