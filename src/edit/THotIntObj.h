// Interactive objects under the pointer: handles of manipulators, path and spring points,
// markers, snap metas and reference lines. The editing views make the concrete classes through
// the factory they install; the session keeps which object is active (under the pointer) and
// which is current (being dragged), and retires current objects until its next poll.
#pragma once

#include <memory>
#include <vector>

class TEditManagerSession;
class TGuiContextMenu;
class TEditorView;
class TLDLineBase;
struct TGuiInputEvent;
struct TGuiMouseEvent;

// Hot-object kinds as views and lines report them.
enum THotKind : int {
    hkNothing = 0,
    hkNone1 = 1,
    hkRefLine = 2,
    hkPinHandle = 3,
    hkRectHandle = 4,
    hkOverlayItem = 5,
    hkMarker = 6,
    hkPathPoint = 7,
    hkNone8 = 8,
    hkPathCap = 9,
    hkPathAnchor = 10,
    hkPathSkin = 11,
    hkPathDeadSpace = 12,
    hkSpringPoint = 13,
    hkSpringSection = 14,
    hkSpringCap = 15,
    hkSpringAnchor = 16,
    hkSpringHolder = 17,
    hkSnapMeta = 18,
    hkLast = 18,
};

// From the session's subfile down to the target line (its last entry).
using THotPath = std::vector<TLDLineBase*>;

// What a handle kind stands on: the pin, the edit rectangle, an overlay label, a generator
// marker. Their classes derive from it; an owner that goes calls forgetHotTarget.
class THotOwner {
public:
    virtual ~THotOwner() = default;
};

// A hit under the pointer: a line (path kinds), or an owner with the handle id.
struct THotTarget {
    TLDLineBase* line = nullptr;
    THotOwner* owner = nullptr;
    int subId = 0;
};

// Whether the kind is built from a line path.
bool hotKindTakesPath(int kind);
// The kind a line under the pointer reports: reference lines 2, snap metas 18, others 0.
int hotKindOfLine(const TLDLineBase* line);

class THotIntObj {
public:
    explicit THotIntObj(TEditManagerSession* session) : session_(session) {}
    // Clears the session's active and current object while they point here.
    virtual ~THotIntObj();
    THotIntObj(const THotIntObj&) = delete;
    THotIntObj& operator=(const THotIntObj&) = delete;

    virtual int kind() const = 0;
    bool takesPath() const { return hotKindTakesPath(kind()); }
    // A new hit of the same kind: the path for kinds that take one (handed over), else the
    // owner and handle id.
    virtual void retarget(const THotTarget& target, std::unique_ptr<THotPath> path, TEditManagerSession* session,
                          TEditorView* view) = 0;
    // True once after the object's visual state changed.
    virtual bool changed() = 0;
    // Invalidates the views concerned; leaving: the pointer left the object.
    virtual void refresh(bool hotTracking, bool leaving) = 0;
    virtual const THotPath* targetPath() const = 0;
    virtual TLDLineBase* targetLine() const {
        const THotPath* p = targetPath();
        return p && !p->empty() ? p->back() : nullptr;
    }
    virtual THotOwner* targetOwner() const = 0;
    // The handle id (0: the item itself).
    virtual int subId() const { return 0; }
    // True when it handled the request.
    virtual bool editProperties() { return false; }
    // 0: none.
    virtual int pointerImage() const { return 0; }
    // The menu a right click on the object opens; null: the editing window's own.
    virtual TGuiContextMenu* getContextMenu() { return nullptr; }
    // Pointer input while the object is hot (or captured); sets the event's handled flag when
    // it took the event.
    virtual void handleMouse(TGuiMouseEvent& e) { (void)e; }
    // Writes the cursor kind and the hint text into the event.
    virtual void getHintText(TGuiMouseEvent& e) { (void)e; }
    // A key pressed while the object is hot; sets the event's handled flag when it took it.
    virtual void handleKey(TGuiInputEvent& key) { (void)key; }

    TEditManagerSession* session() const { return session_; }
    TEditorView* view() const { return view_; }
    void detachSession() { session_ = nullptr; }
    // A null session keeps the current one.
    void bind(TEditManagerSession* session, TEditorView* view) {
        if (session)
            session_ = session;
        view_ = view;
    }

protected:
    TEditManagerSession* session_;  // not owned
    TEditorView* view_ = nullptr;   // not owned: the view the hover came from
};

// Made by the editing views; null for a kind it does not build.
class THotObjFactory {
public:
    virtual ~THotObjFactory() = default;
    // Path kinds take the path over; the others get the target's owner and handle id.
    virtual std::unique_ptr<THotIntObj> create(int kind, TEditManagerSession* session, const THotTarget& target,
                                               TEditorView* view, std::unique_ptr<THotPath>& path) = 0;
};
THotObjFactory* hotObjFactory();
void setHotObjFactory(THotObjFactory* factory);
