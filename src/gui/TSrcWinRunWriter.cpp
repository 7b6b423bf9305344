/*
 * Lays out coloured text runs into glyph quads in two passes. Between begin() and flush(),
 * addRun() stores runs, counts their quads and moves the batch's pen; flush() then allocates the
 * storage, lays the stored runs out again to write the quads, and colours them. Both passes go
 * through walkGlyphs() and must see the same glyphs, start and width limit. The batch can be drawn
 * once flush() has succeeded.
 */
#include "gui/TSrcWinRunWriter.h"

#include <cstring>
#include <new>

#include "gui/TGuiDrawHelpers.h"
#include "render/font/TFontTexture.h"

void TSrcWinTextBatch::reset() {
    quads.reset();
    quadColours.clear();
    hasColour = false;
    currentColour = TDrawColor();
    penY = 0;
    // lineStart and widthLimit survive a reset.
    penX = lineStart;
    ready = false;
}

void TSrcWinTextBatch::draw(TDrawList& list) const {
    if (ready)
        list.addGlyphQuads(quads, quadColours.data(), int(quadColours.size()));
}

TSrcWinRunWriter::TSrcWinRunWriter(TSrcWinTextBatch* batch, TFontTexture* font) : batch_(batch), font_(font) {
    runs_.reserve(64);
}

TSrcWinRunWriter::~TSrcWinRunWriter() = default;

int TSrcWinRunWriter::charWidth(TFontTexture* font) const {
    TFontTexture* f = font ? font : font_;
    if (!f)
        return 1;
    // The digit 0 sets the column width, with the space advance as fallback. The result is at
    // least 1, so it can serve as a divisor.
    const int slot = f->glyphSlot('0');
    int cell = 0;
    const TGlyphAtlas* page = slot >= 0 ? f->pageOfSlot(slot, cell) : nullptr;
    const int w = page ? page->metrics(cell).advance : f->spaceAdvance();
    return w > 0 ? w : 1;
}

int TSrcWinRunWriter::lineHeight(TFontTexture* font) const {
    const TFontTexture* f = font ? font : font_;
    return f && f->lineHeight() > 0 ? f->lineHeight() : 1;
}

// The reference points into the cache, which begin() empties, so use it at once.
const TDrawColor& TSrcWinRunWriter::styleColour(const char* style) {
    for (const auto& c : styleCache_)
        if (c.first == style)
            return c.second;
    styleCache_.emplace_back(style, guiDrawColor(style ? style : "LDrawHL_default"));
    return styleCache_.back().second;
}

// A negative widthLimit means no limit.
bool TSrcWinRunWriter::roomLeft() const { return batch_->widthLimit < 0 || batch_->penX < batch_->widthLimit; }

bool TSrcWinRunWriter::addRun(const TString& text, const char* style) {
    if (!roomLeft())
        return false;
    return addRun(text, styleColour(style), nullptr);
}

bool TSrcWinRunWriter::advance(int n) { return advance(n, nullptr); }

bool TSrcWinRunWriter::advance(int n, TFontTexture* font) {
    batch_->penX += float(n * charWidth(font));
    return roomLeft();
}

bool TSrcWinRunWriter::addRun(const TString& text, const TDrawColor& colour, TFontTexture* font) {
    TSrcWinTextBatch& b = *batch_;
    if (!roomLeft())
        return false;
    auto run = std::make_unique<Run>();
    run->text = text;
    run->font = font ? font : font_;
    run->colour = useRunColours ? colour : b.currentColour;
    run->x = b.penX;
    run->y = b.penY;
    if (run->font) {
        run->font->toGlyphs(text, run->glyphs);
        run->font->measure(run->glyphs, run->width, run->height);
    }
    // A run ending left of 0 is neither stored nor counted, but the pen still moves on. Pen -32
    // and width 24 give -8; the next such run ends at 16 and is kept.
    if (b.penX + float(run->width) < 0) {
        b.penX += float(run->width);
        return true;
    }
    if (useRunColours) {
        b.currentColour = run->colour;
        b.hasColour = true;
    }
    const bool cut = walkGlyphs(*run, true);
    runs_.push_back(std::move(run));
    if (cut && b.widthLimit >= 0 && b.penX < b.widthLimit)
        b.penX = b.widthLimit;  // nothing after a cut glyph shows
    return roomLeft();
}

bool TSrcWinRunWriter::walkGlyphs(const Run& run, bool countOnly) {
    TSrcWinTextBatch& b = *batch_;
    if (!run.font)
        return false;
    TGuiQuadBuilder& q = b.quads;
    q.setRightLimit(b.widthLimit);
    q.setPen(run.x, run.y + float(run.font->baseline()));
    run.font->layoutQuads(countOnly, run.glyphs, q);
    const float end = run.x + float(run.width);
    // The builder's pen stopping short of the measured end shows that the right limit cut the run.
    const bool cut = q.penX() < end;
    if (countOnly)
        b.penX = q.penX();
    return cut;
}

bool TSrcWinRunWriter::begin() {
    runs_.clear();
    styleCache_.clear();
    batch_->reset();
    return true;
}

bool TSrcWinRunWriter::flush() {
    TSrcWinTextBatch& b = *batch_;
    try {
        b.quads.finishCounting();
        b.quadColours.assign(b.quads.vertices().size() / 4, TDrawColor());
    } catch (const std::bad_alloc&) {
        // ready stays false after begin(), so draw() adds nothing.
        b.quads.reset();
        b.quadColours.clear();
        return false;
    }
    std::vector<int> before;
    for (const auto& run : runs_) {
        if (!b.hasColour || run->colour != b.currentColour) {
            b.currentColour = run->colour;
            b.hasColour = true;
        }
        const auto& batches = b.quads.batches();
        // A run's glyphs can land in several batches, so the written count of each is noted first.
        // The quads added since then belong to this run: first 10 and a count going from 3 to 7
        // colour quads 13 to 16.
        before.resize(batches.size());
        for (size_t i = 0; i < batches.size(); ++i)
            before[i] = batches[i].written;
        const float penX = b.penX;
        walkGlyphs(*run, false);
        b.penX = penX;
        for (size_t i = 0; i < batches.size(); ++i)
            for (int k = before[i]; k < batches[i].written; ++k)
                b.quadColours[size_t(batches[i].first + k)] = run->colour;
    }
    b.ready = true;
    return true;
}
