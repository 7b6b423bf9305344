// The styled text runs of a source window: every line writes its text into this writer as
// coloured pieces at a moving pen; the writer keeps the runs of the visible rows and emits
// them in one batch of glyph quads into a draw list.
//
// Pen coordinates are the text area's own (top-left origin, y down; pen y is the row's top).
// GUI thread only.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "foundation/TDynArray.h"
#include "foundation/TString.h"
#include "ldraw/model/TLDServices.h"
#include "render/TDrawList.h"
#include "render/font/TGuiQuadBuilder.h"

class TFontTexture;

// The pen, the width limit, the current colour and the quads of one window's text.
struct TSrcWinTextBatch {
    float penX = 0;
    float penY = 0;
    float lineStart = 0;
    float widthLimit = -1;  // negative: no limit
    TDrawColor currentColour;
    bool hasColour = false;  // false: no current colour
    TGuiQuadBuilder quads;
    std::vector<TDrawColor> quadColours;  // one per quad of quads' vertex buffer
    bool ready = false;                   // flushed and ready to be drawn

    // Clears the glyph counts and the colour; pen y 0, pen x at the line start.
    void reset();
    // Draws the flushed quads.
    void draw(TDrawList& list) const;
};

class TSrcWinRunWriter : public TTextRunWriter {
public:
    struct Run {
        TString text;
        TFontTexture* font = nullptr;
        TDynArray<int32_t> glyphs;
        int width = 0;
        int height = 0;
        TDrawColor colour;
        float x = 0;
        float y = 0;
    };

    TSrcWinRunWriter(TSrcWinTextBatch* batch, TFontTexture* font);
    ~TSrcWinRunWriter() override;

    // The line classes' contract: styles are GUI colour keys.
    bool addRun(const TString& text, const char* style) override;
    bool advance(int n) override;
    // The same with a resolved colour and font (null: the writer's font).
    bool addRun(const TString& text, const TDrawColor& colour, TFontTexture* font);
    bool advance(int n, TFontTexture* font);

    // Drops every run and resets the batch; true.
    bool begin();
    // Emits every run into the batch's quads; false when they could not be placed.
    bool flush();

    void setFont(TFontTexture* font) { font_ = font; }
    TFontTexture* font() const { return font_; }
    TSrcWinTextBatch* batch() const { return batch_; }
    const std::vector<std::unique_ptr<Run>>& runs() const { return runs_; }
    // Character width and line height of a font (null: the writer's), at least 1.
    int charWidth(TFontTexture* font = nullptr) const;
    int lineHeight(TFontTexture* font = nullptr) const;

    bool useRunColours = true;

private:
    bool roomLeft() const;
    // Walks a run's glyphs from its position as the width limit and the left edge allow;
    // counts (moving the pen) or writes their quads. True when the limit cut the run.
    bool walkGlyphs(const Run& run, bool countOnly);
    // The colour of a style key, looked up once per frame.
    const TDrawColor& styleColour(const char* style);

    TSrcWinTextBatch* batch_;
    TFontTexture* font_;
    std::vector<std::unique_ptr<Run>> runs_;
    std::vector<std::pair<const char*, TDrawColor>> styleCache_;
};
