/*
 * Sorts glyph quads by page into one vertex buffer, using a counting pass to size each page's
 * range and a writing pass to fill it. The order is reset, counting, finishCounting, writing; both
 * passes select a page with startBatch before its quads.
 */
#include "render/font/TGuiQuadBuilder.h"

void TGuiQuadBuilder::reset() {
    quadCount_ = 0;
    vertices_.clear();
    penX_ = penY_ = 0;
    rightLimit_ = -1;
    currentPage_ = nullptr;
    currentBatch_ = -1;
    batches_.clear();
    writing_ = false;
}

void TGuiQuadBuilder::startBatch(TGlyphAtlas* page) {
    currentPage_ = page;
    currentBatch_ = -1;
    for (size_t i = 0; i < batches_.size(); ++i)
        if (batches_[i].page == page) {
            currentBatch_ = int(i);
            return;
        }
    // A page that was not counted has no room, so currentBatch_ stays -1 and nextQuad answers
    // null.
    if (writing_)
        return;
    Batch b;
    b.page = page;
    batches_.push_back(b);
    currentBatch_ = int(batches_.size()) - 1;
}

void TGuiQuadBuilder::countQuad() {
    if (!writing_ && currentBatch_ >= 0)
        ++batches_[size_t(currentBatch_)].count;
}

TGlyphVertex* TGuiQuadBuilder::nextQuad() {
    if (!writing_ || currentBatch_ < 0)
        return nullptr;
    Batch& b = batches_[size_t(currentBatch_)];
    if (b.written >= b.count)
        return nullptr;
    TGlyphVertex* at = vertices_.data() + size_t(b.first + b.written) * 4;
    ++b.written;
    ++quadCount_;
    return at;
}

void TGuiQuadBuilder::finishCounting() {
    // Counts of 3, 5 and 2 place the batches at quads 0, 3 and 8, with 40 vertices in all.
    int first = 0;
    for (Batch& b : batches_) {
        b.first = first;
        b.written = 0;
        first += b.count;
    }
    vertices_.assign(size_t(first) * 4, TGlyphVertex());
    quadCount_ = 0;
    currentPage_ = nullptr;
    currentBatch_ = -1;
    writing_ = true;
}
