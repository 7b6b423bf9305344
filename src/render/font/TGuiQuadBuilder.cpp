#include "render/font/TGuiQuadBuilder.h"

void TGuiQuadBuilder::reset() {
    quadCount = 0;
    vertices.clear();
    penX = penY = 0;
    rightLimit = -1;
    currentPage = nullptr;
    currentBatch = -1;
    batches.clear();
    writing_ = false;
}

void TGuiQuadBuilder::startBatch(TGlyphAtlas* page) {
    currentPage = page;
    currentBatch = -1;
    for (size_t i = 0; i < batches.size(); ++i)
        if (batches[i].page == page) {
            currentBatch = int(i);
            return;
        }
    if (writing_)
        return;
    Batch b;
    b.page = page;
    batches.push_back(b);
    currentBatch = int(batches.size()) - 1;
}

void TGuiQuadBuilder::countQuad() {
    if (!writing_ && currentBatch >= 0)
        ++batches[size_t(currentBatch)].count;
}

TGlyphVertex* TGuiQuadBuilder::nextQuad() {
    if (!writing_ || currentBatch < 0)
        return nullptr;
    Batch& b = batches[size_t(currentBatch)];
    if (b.written >= b.count)
        return nullptr;
    TGlyphVertex* at = vertices.data() + size_t(b.first + b.written) * 4;
    ++b.written;
    ++quadCount;
    return at;
}

void TGuiQuadBuilder::finishCounting() {
    int first = 0;
    for (Batch& b : batches) {
        b.first = first;
        b.written = 0;
        first += b.count;
    }
    vertices.assign(size_t(first) * 4, TGlyphVertex());
    quadCount = 0;
    currentPage = nullptr;
    currentBatch = -1;
    writing_ = true;
}
