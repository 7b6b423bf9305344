// The working part as the render helper of a preview takes it.
#pragma once

#include "edit/TWorkPart.h"
#include "render/TRenderLists.h"

inline TRenderWorkPart toRenderWorkPart(const TWorkPart& part) {
    TRenderWorkPart out;
    out.subFile = part.subFile();
    // Of the template lines only a meta line draws itself.
    out.previewLine = part.subFile() ? nullptr : part.getMetaLine();
    return out;
}
