// A panel over the editing area that shows one or two lines of text in a framed box, anchored
// by its kind (TGuiPanelPlacer). Lines are right-aligned, 5 pixels inside the box, 4 pixels
// apart. Colours "editor_infoPanelBG" (with its alpha), "editor_infoPanelBorder",
// "editor_infoPanelHot" (the hover outline) and "editor_infoPanelText".
//
// GUI thread only.
#pragma once

#include "foundation/TString.h"
#include "gui/TGuiPanelPlacer.h"
#include "render/font/TGLText.h"

class TFontTexture;
class TGuiContextMenu;

// How wide a text is and how far lines are apart; a font face answers this unless another
// measure is given (tests give fixed figures).
class TGuiTextMetrics {
public:
    virtual ~TGuiTextMetrics() = default;
    virtual int lineHeight() const = 0;
    virtual int textWidth(const TString& text) const = 0;
};

class TGuiLabelPanel : public TGuiPanelPlacer {
public:
    static constexpr int maxLines = 2;
    static constexpr int cursorHand = 6;

    // font: null takes the face prepared for the "guiLabel_defCap" slot of the GUI template's
    // font set, when there is one (without a face nothing is written and lines measure 0).
    explicit TGuiLabelPanel(int anchorKind, TFontTexture* font = nullptr, TGuiPanelHost* host = nullptr);

    // Lines laid out, box sized and anchored.
    void place() override;
    void draw(TDrawList& list) override;
    void mouseEvent(TGuiMouseEvent& e) override;
    void mouseLeave() override;
    void refresh() override;

    // At most maxLines are shown.
    virtual int getLineCount() const { return 1; }
    virtual void getLineText(TString& out, int index) const = 0;
    virtual void getHint(TString& out) const { out.clear(); }
    virtual bool acceptsMouse() const { return false; }
    virtual bool hasHint() const { return false; }
    // Answers whether the click was handled.
    virtual bool click(TGuiMouseEvent& e) {
        (void)e;
        return false;
    }
    virtual TGuiContextMenu* contextMenu() { return nullptr; }

    // Not owned; null returns to the font's own measure.
    void setMetrics(const TGuiTextMetrics* metrics) { metrics_ = metrics; }
    int anchorKind() const { return anchorKind_; }
    TFontTexture* font() const { return font_; }
    int lineCount() const { return lineCount_; }
    // The laid-out text of line i (0 or 1).
    const TString& lineText(int i) const { return lines_[i].text(); }
    int lineTop(int i) const { return lineTop_[i]; }
    int lineLeft(int i) const { return lineLeft_[i]; }
    bool hot() const { return hot_; }

private:
    int measureLine(int i);
    int fontLineHeight() const;

    int anchorKind_;
    TFontTexture* font_;
    const TGuiTextMetrics* metrics_ = nullptr;
    TGLText lines_[maxLines];
    int lineTop_[maxLines] = {0, 0};
    int lineLeft_[maxLines] = {0, 0};
    int lineCount_ = 0;
    bool hot_ = false;
};
