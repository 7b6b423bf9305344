// The panel at the editing area's bottom-right corner that shows facts about the current
// session's document: collapsed, only its icon "editor_docInfo.png"; expanded, the table the
// session builds for its kind of document (TDocInfoRows.h) in a framed box. It hides itself
// while no session suits it: none current, one still loading, its "docInfoWanted" option off,
// a document that is no plain model, path or spring, or the animation mode.
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include "foundation/TEditModes.h"
#include "foundation/image/TImageData.h"
#include "gui/TGuiPanelPlacer.h"
#include "ldraw/model/TLDDocKind.h"

class TInfoPanelBase;
class TTexture;

// What the panel reads of the current session.
struct TDocInfoState {
    bool current = false;
    bool loading = false;
    bool docInfoWanted = true;
    TLDDocKind contentKind = dkUnknown;
    int intMode = imNormal;
};

class TDocInfoSource {
public:
    virtual ~TDocInfoSource() = default;
    virtual TDocInfoState currentState() = 0;
    // The table for the current session's kind of document; null when there is none.
    virtual std::unique_ptr<TInfoPanelBase> buildDocInfo() = 0;
};

// The editing manager's current session.
TDocInfoSource& editManagerDocInfoSource();

// The icon's texture; the program's renderer hands out its own (with its placeholder for a
// missing picture). Null: the panel makes one from the resource manager.
using TDocInfoIconSource = std::function<TTexture*()>;
void setDocInfoIconSource(TDocInfoIconSource source);

class TDocInfoPanel : public TGuiPanelPlacer {
public:
    // Side of the placeholder shown for a missing icon picture.
    static constexpr int placeholderSize = 32;

    // source: null takes the editing manager's. Made hidden.
    explicit TDocInfoPanel(TDocInfoSource* source = nullptr, TGuiPanelHost* host = nullptr);
    ~TDocInfoPanel() override;

    void onNotify(TAppNotification* msg) override;
    void sync() override;
    void place() override;
    void draw(TDrawList& list) override;
    void mouseEvent(TGuiMouseEvent& e) override;
    void refresh() override;

    void expand();
    void collapse();
    // Reads the table again (for its own changes).
    void refreshContent();

    // The visibility rule.
    static bool suits(const TDocInfoState& state);
    bool expanded() const { return expanded_; }
    TInfoPanelBase* content() const { return content_.get(); }
    TTexture* iconTexture();

private:
    void update();
    // The panel is expanded and showing a table.
    bool tableShown() const { return expanded_ && content_ && visible_; }

    TDocInfoSource* source_;
    bool expanded_ = false;
    std::unique_ptr<TInfoPanelBase> content_;
    TTexture* icon_ = nullptr;
    // The icon when no icon source is installed.
    TImageData ownPicture_;
    std::unique_ptr<TTexture> ownIcon_;
};
