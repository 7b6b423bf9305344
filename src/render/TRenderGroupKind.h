// The kinds of a render mesh's draw batches, and the indices per primitive of each.
#pragma once

#include <cstdint>

enum TRenderGroupKind : int32_t { rgTriangles = 0, rgQuads = 1, rgLines = 2, rgConLines = 3 };

inline int indicesPerPrimitive(int32_t kind) { return kind == rgLines ? 2 : kind == rgTriangles ? 3 : 4; }
