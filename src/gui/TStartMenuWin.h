// The start page: the window the canvas shows while no edit session is open. It offers a new
// model, opening a file from disk, the example models (a pop-up menu) and the five most
// recently used files. Drawn centred in the canvas, above floating windows and below menus.
//
// TStartMenuInstaller shows it when the program has started without a session and when the
// last session closed, and closes it as soon as a session is current.
//
// GUI thread only.
#pragma once

#include <functional>
#include <vector>

#include "app/TGuiWidget.h"
#include "app/TNotifyHub.h"
#include "foundation/TRect.h"
#include "foundation/TString.h"
#include "render/font/TGLText.h"

class TAction;
class TFontTexture;
class TStringList;

// Menu groups the start page pops up.
inline constexpr int startMenuRecentGroup = 2;   // "fileRecent"
inline constexpr int startMenuExampleGroup = 3;  // "fileExample"

// What the start page asks of the rest of the program. Missing links take the program's
// globals (the window manager's registry and canvas, the GUI template's fonts); tests give fakes.
struct TStartMenuLinks {
    // The recent-file list, most recent first; null: none.
    std::function<const TStringList*()> recentFiles;
    // The action of an id number (60001 "file_newModel", 60002 "file_open").
    std::function<TAction*(int id)> findAction;
    std::function<bool(const TString& path)> openFile;
    // Pops up the file menu's submenu of a menu group at the canvas position.
    std::function<bool(int group, int x, int y)> popupMenu;
    // The renderer's "allowHotTracking".
    std::function<bool()> hotTracking;
    // The face of a GUI font slot (prepared when needed).
    std::function<TFontTexture*(int slot)> font;
    // Fixed figures in place of the faces' own measures.
    std::function<int(int slot)> pixelSize;
    std::function<int(int slot, const TString& text)> textWidth;
    // The free canvas area the page centres in (window pixels, y up): the editing area, or the
    // whole canvas when that has no size yet.
    std::function<TRect()> canvasArea;
};

class TStartMenuWin : public TGuiWindow {
public:
    static constexpr int cursorHand = 6;
    static constexpr int entryTextCount = 9;
    static constexpr int maxRecentShown = 5;
    // "Start a new model", "Open a file from disk", "Open an example model".
    static const char* const startMenuEntryCaptions[3];

    explicit TStartMenuWin(const TStartMenuLinks& links = TStartMenuLinks());

    // ---- TGuiWidget
    void releaseGLObjects() override { layoutDirty_ = true; }
    // Lays out first when needed, so the viewport takes the new size.
    void draw(TDrawList& list) override;
    TDrawColor clearColor() const override;
    void drawContent(TDrawList& list) override;
    void mouseEvent(TGuiMouseEvent& e) override;
    void constrainBounds(TRect& rect) const override;
    void mouseLeave() override;
    int getLayer() const override { return layerStartPage; }
    void screenResized() override;
    void beforeClose() override;

    // Texts and rectangles from the recent files and the fonts; sizes and centres the window.
    void layout();
    // Runs the entry of a code (1..3 fixed entries, -1 "Recent", -2..-6 recent files).
    void runEntry(int code, const TGuiMouseEvent& e);
    // Replaces out with the hint of an entry; leaves it for a recent entry out of range.
    void getEntryHint(int code, TString& out) const;
    // The code of the entry at a local position (y down); 0 for none.
    int entryAt(int x, int y) const;
    // Told once when the window leaves the window manager.
    void setOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }

    bool layoutDirty() const { return layoutDirty_; }
    int entryCount() const { return int(entryRects_.size()); }
    const TRect& entryRect(int index) const { return entryRects_[size_t(index)]; }
    const TString& entryText(int index) const { return entryTexts_[index].text(); }
    const TString& titleText() const { return titleText_.text(); }
    int titleX() const { return titleX_; }
    int topMargin() const { return topMargin_; }
    int hotEntry() const { return hotEntry_; }
    // The full paths of the recent files shown, as laid out.
    const std::vector<TString>& shownRecentPaths() const { return shownPaths_; }

    // The index in the entry list of a code; -1 for none.
    static int indexOfCode(int code);
    static int codeOfIndex(int index) { return index < 3 ? index + 1 : 2 - index; }
    // The text after the last "/" or "\".
    static TString shownFileName(const TString& path);

private:
    TFontTexture* fontOf(int slot) const;
    int pixelSizeOf(int slot) const;
    int widthOf(int slot, TGLText& text) const;
    const TStringList* recentList() const;
    bool hotTrackingAllowed() const;
    TRect canvasArea() const;

    TStartMenuLinks links_;
    bool layoutDirty_ = true;
    TFontTexture* captionFont_ = nullptr;
    TFontTexture* recentCaptionFont_ = nullptr;
    TFontTexture* itemFont_ = nullptr;
    TAction* newModelAction_ = nullptr;
    TAction* openAction_ = nullptr;
    TGLText titleText_;
    int topMargin_ = 6;
    int titleX_ = 0;
    TGLText entryTexts_[entryTextCount];
    std::vector<TRect> entryRects_;
    std::vector<TString> shownPaths_;
    int hotEntry_ = 0;
    std::function<void()> onClosed_;
};

// Shows the start page while no session is current (from the program's start on) and closes
// it when one becomes current.
class TStartMenuInstaller : public TNotifyClient {
public:
    // hasSession: whether a session is current (kind 60) or any is left (kind 62); null asks
    // the window manager's editing link. links go to every start page made.
    explicit TStartMenuInstaller(std::function<bool()> hasSession = nullptr, TStartMenuLinks links = TStartMenuLinks());
    ~TStartMenuInstaller() override;

    void onNotify(TAppNotification* msg) override;
    // Makes the page and gives it to the window manager, or closes it.
    void showStartMenu(bool show);
    TStartMenuWin* window() const { return window_; }

private:
    bool sessionPresent() const;

    std::function<bool()> hasSession_;
    TStartMenuLinks links_;
    TStartMenuWin* window_ = nullptr;  // owned by the window manager
};
