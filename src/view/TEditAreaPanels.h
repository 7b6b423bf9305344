// The panels that float over the editing area, owned by the window manager (as its editing
// area overlay): the stepping panel, the session toolbar, the document info panel, the loading
// notice and the tool-mode hint, in creation order, which is also the drawing and hit-test
// order. Panels are made hidden and show themselves on their notifications.
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/TEditAreaOverlay.h"
#include "app/TNotifyHub.h"
#include "gui/TGuiPanelPlacer.h"

class TDocInfoSource;
class TFontTexture;
class TPanelSessionSource;
class TSessionToolbarSource;

class TEditAreaPanels : public TEditAreaOverlay {
public:
    // Null arguments take the editing manager, the GUI template's label font and the window
    // manager. Builds the panels, places them and lets them read their state once.
    explicit TEditAreaPanels(TPanelSessionSource* source = nullptr, TFontTexture* font = nullptr,
                             TGuiPanelHost* host = nullptr, TDocInfoSource* docInfo = nullptr,
                             TSessionToolbarSource* toolbar = nullptr);
    ~TEditAreaPanels() override;

    // Appends a panel (taken over) after the others.
    void addPanel(std::unique_ptr<TGuiPanelPlacer> panel);
    void clear();
    // Flags the panels whose screenRect overlaps the canvas rectangle (and asks for their
    // redraw when shown).
    void invalidateRect(const TRect& rect);
    // Flags every panel; unless noRedraw, a shown one asks for its redraw.
    void placePanels(bool noRedraw);
    void refreshAll();
    // x, y: editing-area pixels (origin top-left). The first shown panel containing the point
    // gets the event, which is then handled; the hover moves to it.
    void mouseInput(TGuiMouseEvent& e, int x, int y);
    // The shown, flagged panels, in the editing area's pixels.
    void draw(TDrawList& list, const TRect& editArea, int canvasWidth, int canvasHeight);
    void placeAll();

    const std::vector<std::unique_ptr<TGuiPanelPlacer>>& panels() const { return panels_; }
    TGuiPanelPlacer* hotPanel() const { return hotPanel_; }

    // ---- TEditAreaOverlay
    void drawOverlay(TDrawList& list, const TRect& editArea, int canvasWidth, int canvasHeight) override {
        draw(list, editArea, canvasWidth, canvasHeight);
    }
    void overlayMouse(TGuiMouseEvent& e, int x, int y, bool over) override;
    void invalidateOverlay(const TRect& canvasRect) override { invalidateRect(canvasRect); }
    void flagOverlay(bool noRedraw) override { placePanels(noRedraw); }
    void refreshOverlay() override { refreshAll(); }
    void coveredRects(std::vector<TRect>& out) const override;

private:
    void setHot(TGuiPanelPlacer* panel);

    std::vector<std::unique_ptr<TGuiPanelPlacer>> panels_;
    TGuiPanelPlacer* hotPanel_ = nullptr;
};

// Gives the window manager its editing-area panels when a session first becomes current
// (kind 60); they stay until the window manager goes.
class TEditAreaPanelsInstaller : public TNotifyClient {
public:
    // Asked for the panels' font when they are made (the program's font faces are prepared
    // only once the fonts and the GUI template are loaded); null: the label font as it is.
    using FontSource = std::function<TFontTexture*()>;

    explicit TEditAreaPanelsInstaller(TPanelSessionSource* source = nullptr, TFontTexture* font = nullptr);
    TEditAreaPanelsInstaller(TPanelSessionSource* source, FontSource fontSource);
    void onNotify(TAppNotification* msg) override;

private:
    TPanelSessionSource* source_;
    TFontTexture* font_;
    FontSource fontSource_;
};
