// Textured quads of GUI text, gathered in two passes and drawn one batch per glyph page.
//
// The counting pass (countOnly) starts a batch for every page a text uses and counts its
// quads; finishCounting gives every batch its place in one vertex buffer; the writing pass
// then writes each quad at its batch's write position. Several texts may go through both
// passes one after the other: a page keeps one batch however often it comes back, so a
// frame binds each page once.
#pragma once

#include <vector>

#include "render/font/TGlyphAtlas.h"

class TGuiQuadBuilder {
public:
    struct Batch {
        TGlyphAtlas* page = nullptr;
        int first = 0;    // first quad in vertices
        int count = 0;    // quads counted
        int written = 0;  // quads written so far
    };

    // Forgets everything: back to counting.
    void reset();
    bool writing() const { return writing_; }

    // Quads written, four vertices each.
    int quadCount() const { return quadCount_; }
    const std::vector<TGlyphVertex>& vertices() const { return vertices_; }
    const std::vector<Batch>& batches() const { return batches_; }
    TGlyphAtlas* currentPage() const { return currentPage_; }
    int currentBatch() const { return currentBatch_; }

    float penX() const { return penX_; }
    float penY() const { return penY_; }
    void setPen(float x, float y) {
        penX_ = x;
        penY_ = y;
    }
    void setPenX(float x) { penX_ = x; }
    void setPenY(float y) { penY_ = y; }
    void advancePen(float dx) { penX_ += dx; }
    float rightLimit() const { return rightLimit_; }  // -1: none
    void setRightLimit(float limit) { rightLimit_ = limit; }

    // Makes the page current: its batch is found, or started while counting.
    void startBatch(TGlyphAtlas* page);
    // Counting: one more quad in the current batch.
    void countQuad();
    // Writing: the next four vertices of the current batch; null when the counting pass made
    // no room for it (the texts changed between the passes).
    TGlyphVertex* nextQuad();
    // Ends the counting pass: places the batches and sizes the vertex buffer.
    void finishCounting();

private:
    int quadCount_ = 0;
    std::vector<TGlyphVertex> vertices_;
    float penX_ = 0;
    float penY_ = 0;
    float rightLimit_ = -1;
    TGlyphAtlas* currentPage_ = nullptr;
    int currentBatch_ = -1;
    std::vector<Batch> batches_;
    bool writing_ = false;
};
