/*
 * Shows information about the current document in the bottom right corner, as an icon while
 * collapsed and as a table while expanded. Notifications drive it: those about the session lead to
 * sync(), which decides whether the panel is visible at all, and those about content rebuild a
 * table that is on show. Building and measuring happen together in place(), which asks the source
 * for a new table each time, and draw() paints what place() left. A left click switches between
 * the two forms.
 */
#include "view/TDocInfoPanel.h"

#include "app/TAppNotification.h"
#include "edit/TEditActions.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiTemplateManager.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "render/texture/TResourceManager.h"
#include "render/texture/TTexture.h"
#include "view/TDocInfoRows.h"
#include "view/TPanelSessionSource.h"
#include "edit/TEditNotifications.h"

namespace {

// A function-local static is constructed at its first use, so a source can be set before any panel
// exists. It is empty until then, which iconTexture() checks.
TDocInfoIconSource& iconSource() {
    static TDocInfoIconSource source;
    return source;
}

// Keeps no session of its own and asks for the current one at each call, so it cannot hold on to a
// session that has closed.
class EditManagerDocInfo : public TDocInfoSource {
public:
    // The tables are installed when the source is first used, before buildDocInfo() can ask a
    // session for one.
    EditManagerDocInfo() { installDocInfoTables(); }
    TDocInfoState currentState() override {
        TDocInfoState state;
        TEditManagerSession* session = currentEditSession();
        if (!session)
            return state;
        state.current = true;
        state.docInfoWanted = session->viewOption(svoDocInfo) != 0;
        state.intMode = session->intMode();
        TLDSubFile* subFile = session->subFile();
        // A session that has no subfile yet counts as loading, which keeps the panel hidden.
        if (!subFile) {
            state.loading = true;
            return state;
        }
        state.loading = subFileContentLoading(*subFile);
        state.contentKind = TLDDocKind(session->contentLevel());
        return state;
    }
    std::unique_ptr<TInfoPanelBase> buildDocInfo() override {
        TEditManagerSession* session = currentEditSession();
        if (!session)
            return nullptr;
        // The session picks the table for its kind of document.
        std::unique_ptr<TSessionInfoSource> made;
        session->createInfoSource(made);
        // Ownership moves between two pointer types. If the cast fails, made still owns the object
        // and destroys it on return. If it succeeds, made has to release it before the new pointer
        // takes over, or it would be deleted twice.
        auto* table = dynamic_cast<TInfoPanelBase*>(made.get());
        if (!table)
            return nullptr;
        made.release();
        return std::unique_ptr<TInfoPanelBase>(table);
    }
};

}  // namespace

TDocInfoSource& editManagerDocInfoSource() {
    static EditManagerDocInfo source;
    return source;
}

void setDocInfoIconSource(TDocInfoIconSource source) { iconSource() = std::move(source); }

// A null source selects the one that follows the edit manager.
TDocInfoPanel::TDocInfoPanel(TDocInfoSource* source, TGuiPanelHost* host)
    : TGuiPanelPlacer(host), source_(source ? source : &editManagerDocInfoSource()) {
    for (TNotifyKind kind : {nkInfoUpdate, nkIntMode, nkCurrentSession, nkSessionBusy, nkSessionIdle, nkCurStep,
                             nkChangeListDone, nkGeneratorChanged, nkIdleTick, nkSelectionChanged, nkSelectionChangeReason})
        subscribe(kind);
    // Every edit and its undo and redo: the counts follow the document at once.
    for (int kind = nkChangeLinesAdded; kind <= nkChangeLast; ++kind)
        subscribe(TNotifyKind(kind));
    // Starts hidden, and sync() shows it once the state suits.
    visible_ = false;
}

TDocInfoPanel::~TDocInfoPanel() = default;

// All conditions must hold at once: a loaded path document with the option on is still refused
// while the session is in animation mode.
bool TDocInfoPanel::suits(const TDocInfoState& s) {
    const bool kindShown = s.contentKind == dkModel || s.contentKind == dkPath || s.contentKind == dkSpring;
    return s.current && !s.loading && s.docInfoWanted && kindShown && s.intMode != imAnimation;
}

// Three outcomes: an unsuitable state hides the panel, a hidden one is shown, and a visible
// expanded one rebuilds its table. A visible collapsed panel needs nothing, since its icon does
// not depend on the document.
void TDocInfoPanel::sync() {
    if (!suits(source_->currentState())) {
        // The table may speak of a session that is going; showing again builds a new one.
        setVisible(false, true);
        content_.reset();
    }
    else if (!visible_)
        setVisible(true, true);  // placing measures: an expanded panel builds its table
    else if (expanded_)
        update();
}

void TDocInfoPanel::onNotify(TAppNotification* msg) {
    if (!msg)
        return;
    // Kinds handled here do not reach the base class; only the default branch passes a message on.
    switch (msg->kind()) {
        case nkSessionBusy:
        case nkSessionIdle:
        case nkCurrentSession:
        case nkIntMode: sync(); break;
        case nkCurStep:
            // A table that does not depend on the step is left alone, which saves a rebuild at
            // each step.
            if (tableShown() && content_->changesWithStep())
                update();
            break;
        // An edit of the document, a table that waited for its part to be prepared, or the
        // selection's rows and counts.
        case nkChangeListDone:
        case nkGeneratorChanged:
        case nkSelectionChanged:
        case nkSelectionChangeReason:
            if (tableShown())
                update();
            break;
        case nkIdleTick:
            // Idle ticks keep coming, so only a table still waiting for data is built again.
            if (tableShown() && content_->waitsForData())
                update();
            break;
        case nkInfoUpdate: {
            // Other view options than "docInfoWanted" do not concern the panel.
            const auto* info = notificationCast<TSessionNotification>(msg);
            // A message that does not cast to a session notification yields 0 and syncs as well.
            // Codes 1 to 11 are ignored; 12 and above sync.
            const int code = info ? info->payload().values[0] : 0;
            if (code == 0 || code > 11)
                sync();
            break;
        }
        default:
            if (msg->kind() >= nkChangeLinesAdded && msg->kind() <= nkChangeLast) {
                if (tableShown())
                    update();
                break;
            }
            TGuiPanelPlacer::onNotify(msg);
            break;
    }
}

// While hidden, only the dirty flag is set and no table is built, so edits cost little when the
// panel is not on show.
void TDocInfoPanel::update() {
    if (!visible_) {
        dirty_ = true;
        return;
    }
    // A smaller box leaves the area it covered to be drawn again.
    const TRect before = screenRect_;
    replace();
    if (before != screenRect_ && before.w > 0 && before.h > 0)
        host().redrawRect(before);
}

void TDocInfoPanel::expand() {
    if (expanded_)
        return;
    // Must change before update(), because place() reads it to choose between table and icon.
    expanded_ = true;
    update();
}

void TDocInfoPanel::collapse() {
    if (!expanded_)
        return;
    expanded_ = false;
    update();
}

void TDocInfoPanel::refreshContent() {
    if (expanded_)
        update();
}

// While hidden nothing is measured, and only the dirty flag records the refresh.
void TDocInfoPanel::refresh() {
    // Colours are read at each draw; the table is measured again for reloaded fonts.
    if (visible_) {
        place();
        updateScreenRect();
    }
    dirty_ = true;
}

// The first icon found is kept, so a source set later has no effect on this panel. An icon from
// the source is held as a plain pointer and has to outlive the panel's use of it, while one built
// here belongs to ownIcon_.
TTexture* TDocInfoPanel::iconTexture() {
    if (icon_)
        return icon_;
    if (iconSource()) {
        icon_ = iconSource()();
        if (icon_)
            return icon_;
    }
    // The template's picture, else the placeholder for a missing one: a white diagonal cross
    // on a transparent square.
    const TImageData* image = nullptr;
    TResourceManager* resources = resourceManager();
    TGuiTemplateManager* templates = guiTemplateManager();
    if (resources) {
        const TString path = templates ? templates->imagePath(giEditorDocInfo) : TString();
        if (!path.isEmpty())
            image = resources->loadImage(path, true);
        // Reached with a null image both when the template names no picture and when loading it
        // fails.
        if (!image) {
            TString key;
            image = resources->getBlankImage(placeholderSize, placeholderSize, true, TImageData::fillCross, key);
        }
    }
    // Still null when there is no resource manager: the panel then draws the cross into a picture
    // of its own, so there is always an image for the texture.
    if (!image) {
        ownPicture_.create(placeholderSize, placeholderSize, true);
        ownPicture_.fillPattern(TImageData::fillCross);
        image = &ownPicture_;
    }
    ownIcon_ = std::make_unique<TTexture>(image, false, false);
    icon_ = ownIcon_.get();
    return icon_;
}

void TDocInfoPanel::place() {
    if (expanded_) {
        // The old table is replaced even if it still fits, so its contents and size come from the
        // document as it is now.
        content_ = source_->buildDocInfo();
        if (content_) {
            int w = 0, h = 0;
            content_->layout(w, h);
            // Leaves a margin of 5 on each side, matching the offset in draw(): a table of 120 by
            // 60 makes a panel of 130 by 70.
            setLocalSize(w + 10, h + 10);
            placeByKind(paBottomRight);
            return;
        }
    } else {
        content_.reset();
    }
    // Collapsed, or a document without a table: the icon.
    TTexture* icon = iconTexture();
    setLocalSize(icon ? icon->imageWidth() : placeholderSize, icon ? icon->imageHeight() : placeholderSize);
    placeByKind(paBottomRight);
}

void TDocInfoPanel::draw(TDrawList& list) {
    const TRect& r = localRect_;
    // The same choice as in place(): an expanded panel whose source gave no table was measured for
    // the icon and must draw the icon too.
    if (expanded_ && content_) {
        list.addRect(r, guiDrawColor("editor_infoPanelBG", true));
        list.addFrame(r, guiDrawColor("editor_infoPanelBorder"), 1);
        content_->draw(list, r.x + 5, r.y + 5, guiDrawColor("editor_infoPanelText"));
        return;
    }
    if (TTexture* icon = iconTexture()) {
        TDrawTexture texture;
        texture.picture = icon;
        list.addTexturedQuad(r, 0, 0, icon->uMax(), icon->vMax(), texture);
    }
}

// A left press anywhere on the panel toggles it and is marked as handled. The cursor is set for
// every event, not just for clicks.
void TDocInfoPanel::mouseEvent(TGuiMouseEvent& e) {
    if (e.kind == mouseLeftDown) {
        if (expanded_)
            collapse();
        else
            expand();
        e.handled = true;
    }
    e.cursor = 6;  // hand
}
