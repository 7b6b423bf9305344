// The entries of the OpenGL-drawn menus. Every entry is a row that a menu window measures,
// draws and activates; an entry with children is a menu of its own that a menu window shows.
// Children are built lazily by fillChildren the first time a reader needs them.
//
// GUI thread only.
#pragma once

#include <vector>

#include "foundation/TRect.h"
#include "foundation/TString.h"
#include "render/TDrawList.h"
#include "render/font/TGLText.h"

class TAction;
class TFontTexture;
class TGuiMenuWindow;
class TGuiTextMetrics;

// Entry kinds (the kind field).
enum TGuiMenuKind : int {
    mkSubMenu = 0,
    mkLabel = 1,
    mkSeparator = 2,
    mkChoice = 4,
    mkActionItem = 6,
    mkRecentFile = 7,
    mkExampleFile = 8,
    mkStepItem = 9,
    mkGroupingLayer = 10,
    mkReloadScript = 11,
    mkOpenScript = 12,
    mkScriptItem = 13,
    mkAnimationItem = 14,
};

// The submenu arrow, drawn when the font has the glyph ("\u25BA"), else ">".
inline constexpr char16_t menuArrowChar = 0x25BA;

// Faces and measures of the menu texts. Faces come from the GUI template's font set; tests
// install fixed metrics, which then answer every width and line height.
namespace menuText {
// The face of a font slot (TGuiFont); null when none is prepared.
TFontTexture* face(int slot);
// "menu_itemS1" or, with the small menu font, "menu_itemS2" (likewise for captions and
// separator captions).
int itemSlot();
int captionSlot();
int separatorSlot();
// Not owned; null returns to the faces' own measures.
void setMetrics(const TGuiTextMetrics* metrics);
const TGuiTextMetrics* metrics();
// Puts the face to the text and answers its width (0 without face and metrics).
int width(TGLText& text, TFontTexture* face);
int lineHeight(TFontTexture* face);
// The baseline below the top of a line.
int baseline(TFontTexture* face);
bool hasGlyph(TFontTexture* face, char16_t unit);
// Records the text with its top-left corner at (x, y).
void draw(TDrawList& list, TGLText& text, TFontTexture* face, int x, int y, TDrawColor color);
}  // namespace menuText

class TGuiMenuBase {
public:
    TGuiMenuBase(TGuiMenuBase* parent, int kind);
    // Deletes the children; windows still showing the menu forget it and close.
    virtual ~TGuiMenuBase();
    TGuiMenuBase(const TGuiMenuBase&) = delete;
    TGuiMenuBase& operator=(const TGuiMenuBase&) = delete;

    // False: children built earlier are stale (asked by refreshWindows(true)).
    virtual bool childrenValid() const { return true; }
    // Appends the entries; runs only while childrenDirty is set.
    virtual void fillChildren() {}
    // Rows a window shows before it scrolls.
    virtual int maxVisibleRows() const { return 20; }
    virtual TDrawColor textColor() const;
    // The row in a rectangle of the window (top-left origin, y down).
    virtual void draw(TDrawList& list, const TRect& rect);
    // Lays out the caption and the right-hand column and answers their widths.
    virtual void measure(int& captionWidth, int& hotKeyWidth);
    virtual bool isEnabled() const { return true; }
    // After a successful activation the window closes unless it is pinned.
    virtual bool closesMenu() const { return false; }
    virtual int getHotKey() const;
    virtual TString getCaption() const = 0;
    // False: no hover and no clicks (labels, separators).
    virtual bool isSelectable() const { return true; }
    // The work of the default activate; returning false also means "nothing to do".
    virtual bool execute(TGuiMenuWindow* window);
    // A new menu window around this menu.
    virtual TGuiMenuWindow* createWindow();
    // Left button; true when something happened.
    virtual bool activate(TGuiMenuWindow* window);
    // Any other button.
    virtual bool activateAlt(TGuiMenuWindow* window);
    virtual TString getDisplayCaption() const { return getCaption(); }
    virtual TString getHint() const { return getCaption(); }

    int kind() const { return kind_; }
    TGuiMenuBase* parent() const { return parent_; }
    bool childrenDirty() const { return childrenDirty_; }
    void setChildrenDirty() { childrenDirty_ = true; }
    // fillChildren when the children are dirty.
    void buildChildren();
    // Built first when dirty.
    const std::vector<TGuiMenuBase*>& children();
    int childCount() { return int(children().size()); }
    TGuiMenuBase* child(int index);
    // Takes ownership.
    void addChild(TGuiMenuBase* entry);
    // Deletes the children from index `from` on; nothing when from is not below the count.
    void clearChildren(int from);
    void deleteChild(int index);
    // Takes the children from index `from` on out of the list without deleting them; the caller
    // owns them then.
    std::vector<TGuiMenuBase*> takeChildren(int from);

    const std::vector<TGuiMenuWindow*>& windows() const { return windows_; }
    void addWindow(TGuiMenuWindow* window);
    void removeWindow(TGuiMenuWindow* window);
    // Closes every window showing this menu, the last opened first.
    void closeWindows();
    // With checkValid and stale children, marks them dirty; every window lays itself out again
    // and redraws.
    void refreshWindows(bool checkValid);

    const TGLText& captionText() const { return captionText_; }
    const TGLText& hotKeyText() const { return hotKeyText_; }

protected:
    // The right-hand column's text for a hot key: "[alt+e]" (lower case, brackets), empty for none.
    static TString hotKeyDisplay(int code);

    TGLText captionText_;
    TGLText hotKeyText_;
    int captionWidth_ = -1;
    int hotKeyWidth_ = -1;

private:
    int kind_;
    bool childrenDirty_ = true;
    TGuiMenuBase* parent_;
    std::vector<TGuiMenuWindow*> windows_;
    std::vector<TGuiMenuBase*> children_;
};

// A menu that stands for one of the 42 menu groups; every menu of the program derives from it.
// An entry that runs something when chosen; its activation always counts as handled.
class TGuiRunMenuEntry : public TGuiMenuBase {
public:
    using TGuiMenuBase::TGuiMenuBase;
    bool activate(TGuiMenuWindow* window) override;

protected:
    virtual void run() = 0;
};

class TGuiSubMenu : public TGuiMenuBase {
public:
    TGuiSubMenu(TGuiMenuBase* parent, int group);

    TString getCaption() const override;
    // The group's hint, then its open action's hot key.
    TString getHint() const override;
    int getHotKey() const override;
    // Opens this menu in place of the window.
    bool activate(TGuiMenuWindow* window) override;
    // Opens this menu's window 10 pixels right of and below the canvas point (y up).
    TGuiMenuWindow* popupAt(int x, int y);

    int group() const { return group_; }

private:
    int group_;
};

// A row of text only: not enabled, not selectable.
class TGuiMenuLabel : public TGuiMenuBase {
public:
    TGuiMenuLabel(TGuiMenuBase* parent, const TString& text, int kind = mkLabel);

    void draw(TDrawList& list, const TRect& rect) override;
    bool isEnabled() const override { return false; }
    bool isSelectable() const override { return false; }
    TString getCaption() const override { return TString(); }
    virtual TFontTexture* labelFont() const;

    const TString& text() const { return labelText_.text(); }

protected:
    TGLText labelText_;
};

// One of several mutually exclusive options of a menu.
class TGuiMenuChoice : public TGuiMenuBase {
public:
    explicit TGuiMenuChoice(TGuiMenuBase* parent) : TGuiMenuBase(parent, mkChoice) {}

    TDrawColor textColor() const override;
    // Selects a choice that is not current; a current one does nothing.
    bool activate(TGuiMenuWindow* window) override;
    virtual bool isCurrent() const = 0;
    virtual void select() = 0;
};

// A choice that shows and runs an action.
class TGuiActionChoice : public TGuiMenuChoice {
public:
    // action: not owned; may be null (the entry then shows "?" disabled).
    TGuiActionChoice(TGuiMenuBase* parent, TAction* action) : TGuiMenuChoice(parent), action_(action) {}

    bool isEnabled() const override;
    int getHotKey() const override;
    TString getCaption() const override;
    TString getHint() const override;
    // Runs the action when it is enabled.
    void select() override;

    TAction* action() const { return action_; }

protected:
    TAction* action_;
};
