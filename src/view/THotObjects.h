// The hot objects of model lines and generator markers, and the factory the editing views
// install: a reference line under the pointer selects on a press, clears or removes on the
// release of an already selected part, hands a working part on Shift and starts dragging the
// selection once the pointer leaves the 3-pixel square around the press.
#pragma once

#include <functional>
#include <memory>

#include "edit/THotIntObj.h"
#include "view/THotSubId.h"
#include "view/TManipHandle.h"

class TButtonBarItem;
class TMatrix;
class TString;

// Kind 1 and the base of every line-path kind.
class TLineHotObj : public THotIntObj {
public:
    // Press states.
    enum ClickState : int { csIdle = 0, csJustSelected = 1, csWasSelected = 2 };
    // Pixels the pointer may move from the press without starting a drag.
    static constexpr int kDragSlop = 3;

    TLineHotObj(TEditManagerSession* session, TEditorView* view, std::unique_ptr<THotPath> path, int subId);

    int kind() const override { return hkNone1; }
    void retarget(const THotTarget& target, std::unique_ptr<THotPath> path, TEditManagerSession* session,
                  TEditorView* view) override;
    bool changed() override;
    void refresh(bool hotTracking, bool leaving) override;
    const THotPath* targetPath() const override { return path_.get(); }
    THotOwner* targetOwner() const override { return nullptr; }
    int subId() const override { return subId_.id(); }
    void handleMouse(TGuiMouseEvent& e) override;
    void getHintText(TGuiMouseEvent& e) override;
    int pointerImage() const override { return 6; }

    int clickState() const { return clickState_; }
    // The standard description: "Group ..." (with its subfile's caption when that is not the
    // hovered path's first) and the group's position for a part of a group on the active
    // layer, else the part's caption, colour and position. False for the group form.
    bool describeLine(TString& text, bool relative);

protected:
    void resetClickState() { clickState_ = csIdle; }
    // Appends " in " (after any text) and the line's colour, when it has one.
    static void appendColorInfo(const TLDLineBase& line, TString& text);
    // Appends " at " (after any text) and the matrix's position, in the session's frame when
    // relative.
    void appendPosition(const TMatrix& m, TString& text, bool relative) const;

private:
    bool isSelected() const;

    std::unique_ptr<THotPath> path_;
    THotSubId subId_;
    int clickState_ = csIdle;
    int pressX_ = 0, pressY_ = 0;
};

class TRefLineHotObj : public TLineHotObj {
public:
    using TLineHotObj::TLineHotObj;
    int kind() const override { return hkRefLine; }
};

// Kind 18, a snap meta line: its hint names the meta kind before the line's position; a press
// selects the meta line and moving past the drag slop drags it like any selected line.
class TSnapMetaHotObj : public TLineHotObj {
public:
    using TLineHotObj::TLineHotObj;
    int kind() const override { return hkSnapMeta; }
    // Sub-id 0: the meta's own description, then " at " and the position; other ids keep the text.
    void getHintText(TGuiMouseEvent& e) override;
};

// Kinds 12 (a path's dead space) and 17 (a spring's place holder): a hint only.
class TOwnerMarkHotObj : public THotIntObj {
public:
    TOwnerMarkHotObj(int kind, TEditManagerSession* session, TEditorView* view, const THotTarget& target);
    int kind() const override { return kind_; }
    void retarget(const THotTarget& target, std::unique_ptr<THotPath> path, TEditManagerSession* session,
                  TEditorView* view) override;
    bool changed() override;
    void refresh(bool hotTracking, bool leaving) override;
    const THotPath* targetPath() const override { return nullptr; }
    THotOwner* targetOwner() const override { return owner_; }
    int subId() const override { return subId_.id(); }
    void getHintText(TGuiMouseEvent& e) override;

private:
    int kind_;
    THotOwner* owner_;
    THotSubId subId_;
};

// Kinds 3 and 4: a handle of the pin or the edit rectangle (the sub-id is the handle id); the
// handle's own behaviour decides, the object carries out captures and drag starts.
class TManipHotObj : public THotIntObj {
public:
    TManipHotObj(int kind, TEditManagerSession* session, TEditorView* view, const THotTarget& target);
    int kind() const override { return handle_.kind(); }
    void retarget(const THotTarget& target, std::unique_ptr<THotPath> path, TEditManagerSession* session,
                  TEditorView* view) override;
    bool changed() override { return handle_.changed(); }
    void refresh(bool hotTracking, bool leaving) override;
    const THotPath* targetPath() const override { return nullptr; }
    THotOwner* targetOwner() const override { return owner_; }
    int subId() const override { return handle_.id(); }
    void handleMouse(TGuiMouseEvent& e) override;
    void getHintText(TGuiMouseEvent& e) override;
    // The handles' own menu, kept by the menu-bar manager.
    TGuiContextMenu* getContextMenu() override;
    const TManipHandle& handle() const { return handle_; }

private:
    THotOwner* owner_;
    TManipHandle handle_;
};

// Kind 5: an overlay label of a view (part info, selection info); the label gives the hint, the
// click and the menu, the object tells the view when to light it up.
class TBarItemHotObj : public THotIntObj {
public:
    TBarItemHotObj(TEditManagerSession* session, TEditorView* view, const THotTarget& target);
    int kind() const override { return hkOverlayItem; }
    void retarget(const THotTarget& target, std::unique_ptr<THotPath> path, TEditManagerSession* session,
                  TEditorView* view) override;
    bool changed() override;
    void refresh(bool hotTracking, bool leaving) override;
    const THotPath* targetPath() const override { return nullptr; }
    THotOwner* targetOwner() const override;
    // The item's id.
    int subId() const override;
    int pointerImage() const override;
    // Left button down on a label that can be clicked runs its click.
    void handleMouse(TGuiMouseEvent& e) override;
    void getHintText(TGuiMouseEvent& e) override;
    TGuiContextMenu* getContextMenu() override;
    TButtonBarItem* item() const { return item_; }

private:
    TButtonBarItem* item_;  // not owned: the view's bar keeps it
    bool changed_ = true;
};

// Makes the objects of lines and markers; the handle kinds (pin, rectangle, overlay labels,
// meta lines) come from makers registered by their owners.
class TViewHotObjFactory : public THotObjFactory {
public:
    using Maker = std::function<std::unique_ptr<THotIntObj>(TEditManagerSession*, const THotTarget&, TEditorView*,
                                                            std::unique_ptr<THotPath>&)>;
    std::unique_ptr<THotIntObj> create(int kind, TEditManagerSession* session, const THotTarget& target,
                                       TEditorView* view, std::unique_ptr<THotPath>& path) override;
    void setMaker(int kind, Maker maker);

    // The program's factory, installed on first use.
    static TViewHotObjFactory& installed();

private:
    Maker makers_[hkLast + 1];
};
