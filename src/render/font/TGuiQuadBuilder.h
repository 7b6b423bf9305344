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

    int quadCount = 0;  // quads written
    std::vector<TGlyphVertex> vertices;  // four per quad
    float penX = 0;
    float penY = 0;
    float rightLimit = -1;  // -1: none
    TGlyphAtlas* currentPage = nullptr;
    int currentBatch = -1;
    std::vector<Batch> batches;

    // Forgets everything: back to counting.
    void reset();
    bool writing() const { return writing_; }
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
    bool writing_ = false;
};
