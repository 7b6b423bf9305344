// The table the document info panel shows: rows of a caption and a value (right-aligned) or a
// centred heading alone, laid out as two columns. TInfoPanelBase keeps and draws the rows;
// each kind of document fills them (TModelInfoPanel for models).
//
// GUI thread only.
#pragma once

#include <vector>

#include "edit/TSessionInfoSource.h"
#include "foundation/TString.h"
#include "render/TDrawList.h"
#include "render/font/TGLText.h"

class TEditManagerSession;
class TFontTexture;

class TInfoPanelBase : public TSessionInfoSource {
public:
    TInfoPanelBase() = default;
    virtual ~TInfoPanelBase() = default;
    TInfoPanelBase(const TInfoPanelBase&) = delete;
    TInfoPanelBase& operator=(const TInfoPanelBase&) = delete;

    // Rebuilds the rows and places both columns; answers the table's size.
    virtual void layout(int& width, int& height);
    // The rows with their top left at (x, y), in the given colour.
    virtual void draw(TDrawList& list, int x, int y, TDrawColor color);
    // Whether the table follows the session's current step.
    virtual bool changesWithStep() const { return false; }
    // "docInfoPanel_cap" and "docInfoPanel_text" of the GUI font set, unless faces were set.
    virtual void prepareFonts();

    // Not owned; both null returns to the GUI font set.
    void setFonts(TFontTexture* heading, TFontTexture* text);

    int rowCount() const { return int(rows_.size()); }
    const TString& caption(int row) const { return rows_[size_t(row)].caption.text(); }
    const TString& value(int row) const { return rows_[size_t(row)].value.text(); }
    bool hasValue(int row) const { return rows_[size_t(row)].hasValue; }
    int captionLeft(int row) const { return rows_[size_t(row)].captionLeft; }
    int valueLeft(int row) const { return rows_[size_t(row)].valueLeft; }
    int rowTop(int row) const { return rows_[size_t(row)].top; }
    // Widths as measured by the last layout.
    int captionWidth(int row) const { return rows_[size_t(row)].captionWidth; }
    int valueWidth(int row) const { return rows_[size_t(row)].valueWidth; }

protected:
    // Appends rows at height, advancing it by each row's line height (plus any gaps).
    virtual void fillRows(int& height) = 0;
    // A heading row at top; answers the heading font's line height.
    int addRow(int top, const TString& caption);
    // A caption and value row at top; answers the text font's line height.
    int addRow2(int top, const TString& caption, const TString& value);
    int headingLineHeight() const;
    int textLineHeight() const;

private:
    struct Row {
        TGLText caption, value;
        bool hasValue = false;
        int captionLeft = 0, valueLeft = 0, top = 0;
        int captionWidth = 0, valueWidth = 0;
    };

    std::vector<Row> rows_;
    TFontTexture* headingFont_ = nullptr;
    TFontTexture* textFont_ = nullptr;
    bool fontsGiven_ = false;
};

// The statistics of the session's subfile up to its current step: parts, sub models and
// colours of the selection, the step and the whole model, and the model's size.
class TModelInfoPanel : public TInfoPanelBase {
public:
    // session: not owned, outlives the panel.
    explicit TModelInfoPanel(TEditManagerSession* session) : session_(session) {}
    bool changesWithStep() const override { return true; }

protected:
    void fillRows(int& height) override;

private:
    TEditManagerSession* session_;
};

// Installs the sessions' makers of the tables above (TEditManagerSession::createInfoSource);
// repeating it changes nothing.
void installDocInfoTables();

// The lengths, windings, caps and size of the spring part the session edits.
class TSpringInfoPanel : public TInfoPanelBase {
public:
    // session: not owned, outlives the panel.
    explicit TSpringInfoPanel(TEditManagerSession* session) : session_(session) {}

    // Two decimals, trailing zeros dropped, the locale's decimal separator.
    static TString numText(double value);
    // Whole bricks of a length: a half (plates: a third) or more counts as one more.
    static int bricks(double length, double unit, double roundUpFrom);

protected:
    void fillRows(int& height) override;

private:
    TEditManagerSession* session_;
};
