// The working part as the render helper of a preview takes it.
#pragma once

#include "edit/TWorkPart.h"
#include "render/TRenderLists.h"

inline TRenderWorkPart toRenderWorkPart(const TWorkPart& part) {
    TRenderWorkPart out;
    out.subFile = part.subFile();
    out.previewLine = part.subFile() ? nullptr : part.line();
    return out;
}
