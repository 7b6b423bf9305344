/*
 * Measures the subclass's lines, sizes a box around them and draws it with a hover outline.
 * place() fills the line texts and offsets that draw() later uses, so it must run before drawing
 * and again when text or font changes. Mouse events switch the hot state, which marks the panel
 * dirty and, if it is visible, applies the placement again.
 */
#include "gui/TGuiLabelPanel.h"

#include <algorithm>

#include "app/TEnvironmentManager.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiFontSet.h"
#include "gui/TGuiTemplateManager.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "render/font/TFontTexture.h"

namespace {

// Null without a template manager; the panel then still draws its box but no text.
TFontTexture* defaultLabelFont() {
    TGuiTemplateManager* templates = guiTemplateManager();
    return templates ? templates->fonts()[gfGuiLabelDefCap].face() : nullptr;
}

}  // namespace

TGuiLabelPanel::TGuiLabelPanel(int anchorKind, TFontTexture* font, TGuiPanelHost* host)
    : TGuiPanelPlacer(host), anchorKind_(anchorKind), font_(font ? font : defaultLabelFont()) {}

int TGuiLabelPanel::fontLineHeight() const {
    // Given metrics replace only the measuring; draw() still writes with font_.
    if (metrics_)
        return metrics_->lineHeight();
    return font_ ? font_->lineHeight() : 0;
}

int TGuiLabelPanel::measureLine(int i) {
    if (metrics_)
        return metrics_->textWidth(lines_[i].text());
    if (!font_)
        return 0;
    lines_[i].getSize();
    return std::max(lines_[i].width(), 0);
}

void TGuiLabelPanel::place() {
    // Capped because the line arrays hold maxLines entries, whatever a subclass answers.
    lineCount_ = std::min(getLineCount(), maxLines);
    if (lineCount_ <= 0) {
        setLocalSize(10, 10);
    } else {
        int widths[maxLines] = {0, 0};
        int widest = 0, y = 0;
        const int lineHeight = fontLineHeight();
        for (int i = 0; i < lineCount_; ++i) {
            lineTop_[i] = y;
            TString text;
            getLineText(text, i);
            lines_[i].updateText(text, font_);
            widths[i] = measureLine(i);
            widest = std::max(widest, widths[i]);
            y += lineHeight;
            if (i + 1 < lineCount_)
                y += 4;
        }
        // A second pass, as the widest line is known only after all are measured. Widths 60 and
        // 100 give left offsets 40 and 0.
        for (int i = 0; i < lineCount_; ++i)
            lineLeft_[i] = widest - widths[i];
        // Adds the 5 pixel margin on both sides: two lines of height 20 give y = 20 + 4 + 20 = 44
        // and a box 54 high.
        setLocalSize(widest + 10, y + 10);
    }
    placeByKind(anchorKind_);
}

void TGuiLabelPanel::draw(TDrawList& list) {
    const TRect& r = localRect_;
    list.addRect(r, guiDrawColor("editor_infoPanelBG", true));
    list.addFrame(r, guiDrawColor("editor_infoPanelBorder"), 1);
    if (hot_)
        list.addFrame(TRect(r.x + 2, r.y + 2, r.w - 4, r.h - 4), guiDrawColor("editor_infoPanelHot"), 1);
    if (!font_)
        return;
    const TDrawColor text = guiDrawColor("editor_infoPanelText");
    // The text position is the baseline, so the font's baseline is added to the line's top and the
    // margin.
    for (int i = 0; i < std::max(lineCount_, 0); ++i)
        list.addText(*font_, lines_[i].currentGlyphs(), float(r.x + lineLeft_[i] + 5),
                     float(r.y + lineTop_[i] + 5 + font_->baseline()), text);
}

void TGuiLabelPanel::mouseEvent(TGuiMouseEvent& e) {
    if (acceptsMouse()) {
        if (e.kind == mouseLeftDown) {
            e.handled = click(e);
        } else if (e.kind == mouseMove) {
            // Only the first move over the panel marks it dirty; later moves just set the cursor.
            if (!hot_ && host().hoverHighlight()) {
                hot_ = true;
                dirty_ = true;
                if (visible_)
                    applyPlacement();
            }
            e.cursor = cursorHand;
        }
    }
    // Outside the acceptsMouse() test, so a panel that ignores clicks can still open a context
    // menu.
    if (e.kind == mouseRightDown && !e.handled) {
        if (TGuiContextMenu* menu = contextMenu()) {
            if (TEnvironmentManager* env = environmentManager())
                e.handled = env->openMenuAt(menu, e.x, e.y);
        }
    }
    if (hasHint())
        getHint(e.hint);
}

void TGuiLabelPanel::mouseLeave() {
    if (!hot_)
        return;
    hot_ = false;
    // A panel that is already dirty needs no second request; hot_ is cleared either way, so the
    // next draw leaves the outline out.
    if (!dirty_) {
        dirty_ = true;
        if (visible_)
            applyPlacement();
    }
}

void TGuiLabelPanel::refresh() {
    // Colours are read at each draw; the lines are measured again for a reloaded font.
    if (visible_) {
        // Hidden panels skip the measuring and are only marked dirty.
        place();
        updateScreenRect();
    }
    dirty_ = true;
}
